/*
 * Compares syntax trees and numbers their nodes, both by depth-first recursion from the document
 * down. Comparison passes child pointers through equalPtr, which returns to the overload for the
 * node's type, and stops at the first difference. Numbering hands one pair of counters through the
 * whole walk, so numbers run on across members and nested objects. Script indexes take part in
 * comparison, so both trees should be numbered before they are compared.
 */
#include "zmlast.h"

#include <cstring>

namespace zml {

namespace {

bool sameLoc(const Location &a, const Location &b) { return a.line == b.line && a.column == b.column; }

template <class T>
bool equalPtr(const NodePtr<T> &a, const NodePtr<T> &b)
{
    // Two null pointers are equal, a null and a node are not; past this test both can be
    // dereferenced.
    if (!a || !b)
        return !a && !b;
    return equal(*a, *b);
}

struct Numbering {
    int scripts = 0;
    std::uint32_t exprs = 0;
};

// Recursion follows the tree, whose depth the parser and the unit reader bound.
void numberExpr(Expr &e, Numbering &n)
{
    // A parent takes its slot before its operands. Starting at 0, a + b * c gives + 0, a 1, * 2, b
    // 3 and c 4.
    e.slot = n.exprs++;
    for (auto &a : e.args)
        numberExpr(*a, n);
}

void numberStmt(Stmt &s, Numbering &n)
{
    // This order fixes the slots: an If numbers its condition, then its first branch, then the
    // other.
    if (s.expr)
        numberExpr(*s.expr, n);
    if (s.then)
        numberStmt(*s.then, n);
    if (s.otherwise)
        numberStmt(*s.otherwise, n);
    for (auto &b : s.body)
        numberStmt(*b, n);
}

void numberObject(ObjectDef &obj, Numbering &n);

void numberMember(Member &m, Numbering &n)
{
    // Follows whichever pointers are set, without consulting valueKind. A script takes its index
    // before later objects are visited, so a script in the next child object gets the following
    // one.
    if (m.script) {
        m.script->functionIndex = n.scripts++;
        if (m.script->expr)
            numberExpr(*m.script->expr, n);
        if (m.script->block)
            numberStmt(*m.script->block, n);
    }
    if (m.object)
        numberObject(*m.object, n);
    for (auto &o : m.objects)
        numberObject(*o, n);
}

void numberObject(ObjectDef &obj, Numbering &n)
{
    for (Member &m : obj.members)
        numberMember(m, n);
}

}  // namespace

bool equal(const Expr &a, const Expr &b)
{
    // Slot, height and inArena are left out, so a heap tree can equal an arena tree. Checking the
    // sizes here keeps b.args[i] in range below.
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
    // An unnumbered script has index -1 and so differs from a numbered one with the same content.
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
    // The file name and source hash count too: identical trees from differently named files are
    // unequal. exprCount is not compared.
    if (a.fileName != b.fileName || a.scriptCount != b.scriptCount || a.sourceHash != b.sourceHash ||
        a.imports.size() != b.imports.size() || a.pragmas.size() != b.pragmas.size())
        return false;
    // Imports are matched by position, so the same ones in another order make the documents
    // unequal.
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
    // Counters start afresh, so numbering an unchanged tree again gives the same result; a null
    // root leaves both counts at 0.
    Numbering n;
    if (doc.root)
        numberObject(*doc.root, n);
    doc.scriptCount = n.scripts;
    doc.exprCount = n.exprs;
}

}  // namespace zml
