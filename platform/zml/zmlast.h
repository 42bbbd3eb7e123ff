// The syntax tree of a ZML document.
//
// The parser builds it from text and the compiled-unit reader builds it from a unit;
// both give the same tree, which the engine then instantiates. The tree is plain
// data: it knows nothing of objects or values. Nodes are owned by their parents
// through unique pointers. Once built, a tree is never changed: engines may share
// it. Each expression node carries a slot number, which the engine uses to keep its
// own resolution caches beside the tree (one table per loaded document).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zml {

struct Location {
    std::uint32_t line = 0;    // 1-based; 0 when unknown
    std::uint32_t column = 0;  // 1-based byte column
};

// ---------------------------------------------------------------------------
// Expressions

enum class ExprKind : std::uint8_t {
    Undefined,
    Null,
    True,
    False,
    Number,       // number
    String,       // text
    Identifier,   // text
    This,         // reserved; not produced by the parser
    Member,       // a[0] . text   (optional: a?.text)
    Index,        // a[0] [ a[1] ] (optional: a?.[x])
    Call,         // a[0] ( a[1..] ) (optional: a?.(x))
    Unary,        // op a[0]
    Binary,       // a[0] op a[1]
    Logical,      // a[0] (&& || ??) a[1], short-circuit
    Conditional,  // a[0] ? a[1] : a[2]
    As,           // a[0] as text   (text: a possibly qualified type name)
    Array,        // [ a... ]
    Assign,       // a[0] op= a[1]
    Chain,        // a[0] holds a chain containing ?. : short-circuits to undefined
};

enum class Op : std::uint8_t {
    None,
    // unary
    Neg, Plus, Not, BitNot, TypeOf,
    // binary
    Add, Sub, Mul, Div, Mod,
    Lt, Gt, Le, Ge, Eq, Ne, StrictEq, StrictNe,
    BitAnd, BitOr, BitXor, Shl, Shr, UShr,
    // logical
    And, Or, Coalesce,
    // assignment (Assign uses None for plain '=', else the arithmetic operator)
};

struct Expr {
    ExprKind kind = ExprKind::Undefined;
    Op op = Op::None;
    bool optional = false;  // ?. on this member / index / call
    Location loc;
    double number = 0;
    std::string text;
    std::vector<std::unique_ptr<Expr>> args;
    // Nesting levels of the subtree as written, parentheses included: set by the parser
    // for its depth check, not part of the tree's value.
    std::uint16_t height = 1;

    // The node's number among the expression nodes of its document, in document
    // order (numberScripts sets it; NoSlot for an expression parsed on its own). Not
    // part of the tree's value.
    static constexpr std::uint32_t NoSlot = 0xFFFFFFFFu;
    std::uint32_t slot = NoSlot;
};

// ---------------------------------------------------------------------------
// Statements (block bodies of bindings and handlers)

enum class StmtKind : std::uint8_t { Expression, Var, If, Return, Block, Empty };
enum class VarKind : std::uint8_t { Var, Let, Const };

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    VarKind varKind = VarKind::Var;
    Location loc;
    std::string name;              // Var: the variable
    std::unique_ptr<Expr> expr;    // Expression, Var (initialiser, may be null), If (condition), Return (may be null)
    std::unique_ptr<Stmt> then;    // If
    std::unique_ptr<Stmt> otherwise;  // If (may be null)
    std::vector<std::unique_ptr<Stmt>> body;  // Block
};

// A script: the right-hand side of a binding or a handler. Either one expression or
// a block body of statements (whose `return` gives the binding's value).
struct Script {
    Location loc;
    int functionIndex = -1;  // index among the document's scripts, in document order
    std::unique_ptr<Expr> expr;   // set for an expression
    std::unique_ptr<Stmt> block;  // set for a block body
};

// ---------------------------------------------------------------------------
// Documents

struct ObjectDef;

enum class MemberKind : std::uint8_t {
    Property,    // [default] [required] [readonly] property <type> <name> [: value]
    Assignment,  // a.b.c: value   (property, group member or attached member)
    Handler,     // a.onSomething: script
    Child,       // an object declared in the body: goes to the default property
    ValueSource, // <Type> on a.b { ... }   (Behavior on opacity)
    Component,   // component Name: Type { ... }
    Id,          // id: name   (name in `path[0]`)
};

enum class ValueKind : std::uint8_t { None, Script, Object, ObjectList };

struct Member {
    MemberKind kind = MemberKind::Assignment;
    Location loc;
    std::vector<std::string> path;  // name path; for Property the declared name alone
    // Property declarations
    std::string typeName;           // "bool", "real", "list", "T.Button", "Component", ...
    std::string elementType;        // for list<T>
    bool isReadonly = false;
    bool isRequired = false;
    bool isDefault = false;
    // The value
    ValueKind valueKind = ValueKind::None;
    std::unique_ptr<Script> script;
    std::unique_ptr<ObjectDef> object;               // Object, Child, ValueSource, Component
    std::vector<std::unique_ptr<ObjectDef>> objects; // ObjectList
};

struct ObjectDef {
    std::string typeName;  // possibly qualified: "T.Button"
    Location loc;
    std::string id;        // empty when none
    std::vector<Member> members;  // in document order
};

enum class ImportKind : std::uint8_t { Module, Directory };

struct Import {
    ImportKind kind = ImportKind::Module;
    Location loc;
    std::string uri;        // "ZuVireo.Templates" or a directory path as written
    int versionMajor = -1;  // -1: no version given (the latest)
    int versionMinor = -1;
    std::string qualifier;  // "T" for `as T`
};

struct Pragma {
    Location loc;
    std::string name;
    std::vector<std::string> values;
};

struct Document {
    std::string fileName;  // for messages
    std::vector<Import> imports;
    std::vector<Pragma> pragmas;
    std::unique_ptr<ObjectDef> root;
    int scriptCount = 0;   // scripts numbered 0..scriptCount-1 by functionIndex
    std::uint32_t exprCount = 0;  // expression nodes numbered 0..exprCount-1 by slot
    std::uint64_t sourceHash = 0;

    bool hasPragma(const std::string &name, const std::string &value) const
    {
        for (const Pragma &p : pragmas)
            if (p.name == name)
                for (const std::string &v : p.values)
                    if (v == value)
                        return true;
        return false;
    }
};

// FNV-1a, 64 bits: the hash of a document's source text kept in its compiled unit.
inline std::uint64_t sourceHash(const char *data, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Deep structural comparison (locations and function indexes included; caches not).
bool equal(const Expr &a, const Expr &b);
bool equal(const Stmt &a, const Stmt &b);
bool equal(const Script &a, const Script &b);
bool equal(const ObjectDef &a, const ObjectDef &b);
bool equal(const Document &a, const Document &b);

// Numbers the scripts of a document in document order (depth first, members in
// order), and its expression nodes likewise. The parser and the unit reader call it.
void numberScripts(Document &doc);

}  // namespace zml
