// The syntax tree of a ZML document.
//
// The parser builds it from text and the compiled-unit reader builds it from a unit;
// both give the same tree, which the engine then instantiates. The tree is plain
// data: it knows nothing of objects or values. Nodes are owned by their parents
// through unique pointers (NodePtr); a tree read from a compiled unit keeps its nodes
// and their child arrays in blocks of its document's arena instead of one heap
// allocation each. Once built, a tree is never changed: engines may share it. Each
// expression node carries a slot number, which the engine uses to keep its own
// resolution caches beside the tree (one table per loaded document).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace zml {

// Memory for the nodes of one tree and their child arrays, handed out from large
// blocks and freed all at once with the arena (after the tree: see Document).
class NodeArena {
public:
    explicit NodeArena(std::size_t firstBlock = 4096) : m_next(firstBlock) {}
    NodeArena(const NodeArena &) = delete;
    NodeArena &operator=(const NodeArena &) = delete;
    // `align` is a power of two no larger than a fundamental type's (a block starts
    // aligned for any of them).
    void *allocate(std::size_t size, std::size_t align)
    {
        std::size_t at = (m_used + align - 1) & ~(align - 1);
        if (m_blocks.empty() || at + size > m_size) {
            m_size = std::max(m_next, size);
            m_next = m_size * 2;
            m_blocks.emplace_back(new unsigned char[m_size]);  // not zeroed: every node is constructed
            at = 0;
        }
        m_used = at + size;
        return m_blocks.back().get() + at;
    }
    // A node of type T, constructed in the arena and marked as living there.
    template <class T> T *make()
    {
        T *p = new (allocate(sizeof(T), alignof(T))) T();
        p->inArena = true;
        return p;
    }

private:
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    std::size_t m_size = 0;  // of the current block
    std::size_t m_used = 0;  // bytes used of it
    std::size_t m_next;      // size of the next block
};

// The owner of a node: a node of an arena is destroyed in place (its memory goes with
// the arena), any other one deleted. Converts from std::default_delete so that a node
// made with std::make_unique can be handed to its parent.
struct NodeDelete {
    NodeDelete() = default;
    template <class T> NodeDelete(std::default_delete<T>) {}
    template <class T> void operator()(T *p) const
    {
        if (p->inArena)
            p->~T();
        else
            delete p;
    }
};
template <class T> using NodePtr = std::unique_ptr<T, NodeDelete>;

// The allocator of child arrays: from an arena when it has one, else the heap.
template <class T> struct NodeAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    NodeArena *arena = nullptr;
    NodeAllocator() = default;
    explicit NodeAllocator(NodeArena *a) : arena(a) {}
    template <class U> NodeAllocator(const NodeAllocator<U> &o) : arena(o.arena) {}
    T *allocate(std::size_t n)
    {
        return arena ? static_cast<T *>(arena->allocate(n * sizeof(T), alignof(T))) : std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, std::size_t n)
    {
        if (!arena)
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const NodeAllocator<U> &o) const { return arena == o.arena; }
    template <class U> bool operator!=(const NodeAllocator<U> &o) const { return arena != o.arena; }
};
template <class T> using NodeVector = std::vector<T, NodeAllocator<T>>;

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
    bool inArena = false;   // allocated in its document's arena
    Location loc;
    double number = 0;
    std::string text;
    NodeVector<NodePtr<Expr>> args;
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
    bool inArena = false;
    Location loc;
    std::string name;              // Var: the variable
    NodePtr<Expr> expr;    // Expression, Var (initialiser, may be null), If (condition), Return (may be null)
    NodePtr<Stmt> then;    // If
    NodePtr<Stmt> otherwise;  // If (may be null)
    NodeVector<NodePtr<Stmt>> body;  // Block
};

// A script: the right-hand side of a binding or a handler. Either one expression or
// a block body of statements (whose `return` gives the binding's value).
struct Script {
    Location loc;
    int functionIndex = -1;  // index among the document's scripts, in document order
    bool inArena = false;
    NodePtr<Expr> expr;   // set for an expression
    NodePtr<Stmt> block;  // set for a block body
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
    NodePtr<Script> script;
    NodePtr<ObjectDef> object;               // Object, Child, ValueSource, Component
    NodeVector<NodePtr<ObjectDef>> objects;  // ObjectList
};

struct ObjectDef {
    std::string typeName;  // possibly qualified: "T.Button"
    Location loc;
    bool inArena = false;
    std::string id;        // empty when none
    NodeVector<Member> members;  // in document order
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
    // Holds the tree's nodes when the tree lives in an arena; declared before the
    // root so that it is freed after the tree.
    std::unique_ptr<NodeArena> arena;
    NodePtr<ObjectDef> root;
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
