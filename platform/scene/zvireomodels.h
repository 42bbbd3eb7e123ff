// Models of the views (Repeater, ListView): what entries there are and the item that
// shows each.
//
// A model value is one of
//  - a number n: n entries, entry i has modelData i;
//  - a list: one entry per element (modelData the element);
//  - a ZVireoInstanceModel: a model that provides the items itself (an object model
//    whose entries are items, or a delegate model that creates them);
//  - any other object: one entry, that object.
// Delegates declare what they need as properties `model`, `index` and `modelData`
// (usually required): the view gives each instance those it declares; the same names
// are also visible by bare name inside the delegate. `model` is the entry's data
// object: the element itself when it is an object or a map, else a map with `index`
// and `modelData`.
#pragma once

#include "zvireoitem.h"

#include <zmlengine.h>

#include <memory>
#include <vector>

class ZVireoInstanceModel : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { CountChanged, ModelReset };
    ZVIREO_SIGNALS
    explicit ZVireoInstanceModel(ZObject *parent = nullptr) : ZObject(parent) {}
    virtual int count() const = 0;
    // The object of entry `index`, created if need be for a view that shows it in
    // `parent` (the new object's parent item and owner; null: the model owns it).
    virtual ZObject *object(int index, ZVireoItem *parent) = 0;
    // The view no longer shows the object.
    virtual void release(ZObject *object);
};

// Items shown as they are (a control's content model).
class ZVireoObjectModel : public ZVireoInstanceModel {
    Z_OBJECT
public:
    explicit ZVireoObjectModel(ZObject *parent = nullptr) : ZVireoInstanceModel(parent) {}
    int count() const override { return static_cast<int>(m_objects.size()); }
    ZObject *object(int index, ZVireoItem *parent) override;
    ZObject *get(int index) const;
    int indexOf(const ZObject *o) const;
    void append(ZObject *o);
    void insert(int index, ZObject *o);
    void move(int from, int to);
    void remove(int index, int n = 1);
    void clear();

private:
    void changed();
    std::vector<ZPointer<ZObject>> m_objects;
};

// Entries of a model value shown through a delegate component.
class ZVireoDelegateModel : public ZVireoInstanceModel {
    Z_OBJECT
public:
    enum Signal : int { ModelChanged, DelegateChanged };
    ZVIREO_SIGNALS
    explicit ZVireoDelegateModel(ZObject *parent = nullptr);
    ~ZVireoDelegateModel() override;
    ZVariant model() const { return m_model; }
    void setModel(const ZVariant &m);
    ZZmlComponent *delegate() const { return m_delegate.data(); }
    void setDelegate(ZZmlComponent *c);

    int count() const override;
    ZObject *object(int index, ZVireoItem *parent) override;
    void release(ZObject *object) override;
    // The entry's data: `modelData` and `model` as the delegate sees them.
    ZVariant modelData(int index) const;
    ZVariant modelObject(int index) const;
    // Drops every instance (the model or the delegate changed).
    void reset();

    // Creates an instance of `delegate` for an entry: `index`, `model` and `modelData`
    // as initial properties when the delegate declares them and by bare name; an item
    // gets `visualParent` as its parent before its bindings first run.
    static ZObject *createDelegate(ZZmlComponent *delegate, ZObject *owner, int index, const ZVariant &model,
                                   const ZVariant &modelData, ZVireoItem *visualParent = nullptr);
    // A name that instances of `delegate` made from now on also find by bare name, with
    // its first value (per-instance state a template keeps, a page indicator's `pressed`).
    static void addContextProperty(ZZmlComponent *delegate, const std::string &name, const ZVariant &initial);
    // The object that holds an instance's bare names (`index`, `modelData`, `model` and
    // the added ones); writing its properties updates the bindings that read them.
    static ZObject *contextObjectOf(const ZObject *instance);

private:
    ZVariant m_model;
    ZPointer<ZZmlComponent> m_delegate;
    std::vector<ZPointer<ZObject>> m_instances;
    ZConnection m_modelConnection;
};

// The entries of any model value, for views: an instance model as it is, anything
// else through a delegate model.
class ZVireoModelAdaptor {
public:
    explicit ZVireoModelAdaptor(ZObject *owner);
    ~ZVireoModelAdaptor();
    void setModel(const ZVariant &m);
    void setDelegate(ZZmlComponent *c);
    ZVariant model() const { return m_model; }
    ZZmlComponent *delegate() const;
    ZVireoInstanceModel *instanceModel() const;
    int count() const;
    // Connects `changed` to every change of the entries (count, reset).
    void onChanged(std::function<void()> changed);

private:
    void connectModel();
    ZObject *m_owner;
    ZVariant m_model;
    ZVireoDelegateModel *m_own;
    ZPointer<ZVireoInstanceModel> m_external;
    std::vector<ZConnection> m_connections;
    std::function<void()> m_changed;
};
