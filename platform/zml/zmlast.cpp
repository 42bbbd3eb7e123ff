#include "zmlast.h"

#include <cstring>

namespace zml {

namespace {

bool sameLoc(const Location &a, const Location &b) { return a.line == b.line && a.column == b.column; }

template <class T>
bool equalPtr(const std::unique_ptr<T> &a, const std::unique_ptr<T> &b)
{
    if (!a || !b)
        return !a && !b;
    return equal(*a, *b);
}

void numberObject(ObjectDef &obj, int &next);

void numberMember(Member &m, int &next)
{
    if (m.script)
        m.script->functionIndex = next++;
    if (m.object)
        numberObject(*m.object, next);
    for (auto &o : m.objects)
        numberObject(*o, next);
}

void numberObject(ObjectDef &obj, int &next)
{
    for (Member &m : obj.members)
        numberMember(m, next);
}

}  // namespace

bool equal(const Expr &a, const Expr &b)
{
    if (a.kind != b.kind || a.op != b.op || a.optional != b.optional || !sameLoc(a.loc, b.loc) || a.text != b.text ||
        a.args.size() != b.args.size())
        return false;
    // Numbers compare bitwise so that -0 and NaN survive a round trip exactly.
    if (std::memcmp(&a.number, &b.number, sizeof(double)) != 0)
        return false;
    for (std::size_t i = 0; i < a.args.size(); ++i)
        if (!equalPtr(a.args[i], b.args[i]))
            return false;
    return true;
}

bool equal(const Stmt &a, const Stmt &b)
{
    if (a.kind != b.kind || a.varKind != b.varKind || !sameLoc(a.loc, b.loc) || a.name != b.name ||
        !equalPtr(a.expr, b.expr) || !equalPtr(a.then, b.then) || !equalPtr(a.otherwise, b.otherwise) ||
        a.body.size() != b.body.size())
        return false;
    for (std::size_t i = 0; i < a.body.size(); ++i)
        if (!equalPtr(a.body[i], b.body[i]))
            return false;
    return true;
}

bool equal(const Script &a, const Script &b)
{
    return sameLoc(a.loc, b.loc) && a.functionIndex == b.functionIndex && equalPtr(a.expr, b.expr) &&
           equalPtr(a.block, b.block);
}

static bool equalMember(const Member &a, const Member &b)
{
    if (a.kind != b.kind || !sameLoc(a.loc, b.loc) || a.path != b.path || a.typeName != b.typeName ||
        a.elementType != b.elementType || a.isReadonly != b.isReadonly || a.isRequired != b.isRequired ||
        a.isDefault != b.isDefault || a.valueKind != b.valueKind || !equalPtr(a.script, b.script) ||
        !equalPtr(a.object, b.object) || a.objects.size() != b.objects.size())
        return false;
    for (std::size_t i = 0; i < a.objects.size(); ++i)
        if (!equalPtr(a.objects[i], b.objects[i]))
            return false;
    return true;
}

bool equal(const ObjectDef &a, const ObjectDef &b)
{
    if (a.typeName != b.typeName || !sameLoc(a.loc, b.loc) || a.id != b.id || a.members.size() != b.members.size())
        return false;
    for (std::size_t i = 0; i < a.members.size(); ++i)
        if (!equalMember(a.members[i], b.members[i]))
            return false;
    return true;
}

bool equal(const Document &a, const Document &b)
{
    if (a.fileName != b.fileName || a.scriptCount != b.scriptCount || a.sourceHash != b.sourceHash ||
        a.imports.size() != b.imports.size() || a.pragmas.size() != b.pragmas.size())
        return false;
    for (std::size_t i = 0; i < a.imports.size(); ++i) {
        const Import &x = a.imports[i], &y = b.imports[i];
        if (x.kind != y.kind || !sameLoc(x.loc, y.loc) || x.uri != y.uri || x.versionMajor != y.versionMajor ||
            x.versionMinor != y.versionMinor || x.qualifier != y.qualifier)
            return false;
    }
    for (std::size_t i = 0; i < a.pragmas.size(); ++i) {
        const Pragma &x = a.pragmas[i], &y = b.pragmas[i];
        if (!sameLoc(x.loc, y.loc) || x.name != y.name || x.values != y.values)
            return false;
    }
    return equalPtr(a.root, b.root);
}

void numberScripts(Document &doc)
{
    int next = 0;
    if (doc.root)
        numberObject(*doc.root, next);
    doc.scriptCount = next;
}

}  // namespace zml
