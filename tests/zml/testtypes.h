// Native types the engine tests instantiate: a plain item, a rectangle deriving
// from it, a value group object, an attached style type, an interceptor and a type
// that logs its parser-status calls. Module "Test.Items" 1.0.
#pragma once

#include <zmlengine.h>
#include <zobject.h>

#include <string>
#include <vector>

// Properties kept as variants; each has a change signal of the same local index.
template <class C, int I>
ZVariant bagRead(const ZObject *o)
{
    return static_cast<const C *>(o)->vals[I];
}
template <class C, int I>
bool bagWrite(ZObject *o, const ZVariant &v)
{
    auto *c = static_cast<C *>(o);
    if (c->vals[I].typeId() == v.typeId() && c->vals[I] == v)
        return true;
    c->vals[I] = v;
    ++c->writes[I];
    ZMetaObject::activate(c, &C::staticMetaObject, I);
    return true;
}
template <class C, int I>
void bagReset(ZObject *o)
{
    bagWrite<C, I>(o, C::defaultValue(I));
}

class TBorder : public ZObject {
    Z_OBJECT
public:
    explicit TBorder(ZObject *parent = nullptr);
    static ZVariant defaultValue(int i);
    std::vector<ZVariant> vals;
    std::vector<int> writes;
};

class TItem : public ZObject {
    Z_OBJECT
public:
    enum Prop {
        Width, Height, X, Opacity, Color, Text, Count, Enabled, Child, Data, Font, Mode, ConstantValue, Border,
        ImplicitWidth, Model, Delegate, Span, PropCount
    };
    TItem();
    static ZVariant defaultValue(int i);
    std::vector<ZVariant> vals;
    std::vector<int> writes;
    static int created;
};

class TRect : public TItem {
    Z_OBJECT
public:
    TRect();
    static ZVariant defaultValue(int i);
    std::vector<ZVariant> vals;
    std::vector<int> writes;
};

class TStyle : public ZObject {
    Z_OBJECT
public:
    explicit TStyle(ZObject *carrier);
    static ZVariant defaultValue(int i);
    static ZObject *attach(ZObject *carrier);
    std::vector<ZVariant> vals;
    std::vector<int> writes;
    static int created;
};

class TBehavior : public ZObject, public ZZmlPropertyValueInterceptor {
    Z_OBJECT
public:
    TBehavior();
    static ZVariant defaultValue(int i);
    void setTarget(const ZZmlProperty &property) override { target = property; }
    void write(const ZVariant &value) override
    {
        intercepted.push_back(value);
        target.write(value);
    }
    std::vector<ZVariant> vals;
    std::vector<int> writes;
    ZZmlProperty target;
    std::vector<ZVariant> intercepted;
};

class TStatus : public ZObject, public ZZmlParserStatus {
    Z_OBJECT
public:
    TStatus();
    static ZVariant defaultValue(int i);
    void classBegin() override;
    void componentComplete() override;
    std::vector<ZVariant> vals;
    std::vector<int> writes;
    static std::vector<std::string> log;
};

// Takes assignments of names it does not have (class information ZML.CustomAssignments).
class TChanges : public ZObject {
    Z_OBJECT
public:
    TChanges();
    static ZVariant defaultValue(int i);
    std::vector<ZVariant> vals;
    std::vector<int> writes;
};

// Registers the module (once).
void registerTestTypes();
