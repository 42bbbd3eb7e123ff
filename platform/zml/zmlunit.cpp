/*
 * Converts a Document tree into a flat binary unit and back. Writer walks the tree depth first
 * into a body while collecting distinct strings, then puts the header and the string table in
 * front. Reader takes the table first, then the body in the same order, building its nodes in the
 * Document's arena. The body carries no field names, so each write function and its read
 * counterpart must agree call for call, and both sides carry a running line number that depends on
 * that order. Damage found behind the header is thrown as Bad, which readUnit turns into a null
 * result and an error text.
 */
#include "zmlunit.h"

#include "zmlparser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace zml {

namespace {

// Which fields an expression kind carries.
bool exprHasOp(ExprKind k)
{
    return k == ExprKind::Unary || k == ExprKind::Binary || k == ExprKind::Logical || k == ExprKind::Assign;
}
// Member and As carry both a text and one operand; the text comes first in the stream.
bool exprHasText(ExprKind k)
{
    return k == ExprKind::Identifier || k == ExprKind::String || k == ExprKind::Member || k == ExprKind::As;
}
// The number of operands, or -1 when it varies (and is written).
int exprArity(ExprKind k)
{
    // Writer leaves the operand count out when it is fixed, so a node's args must hold exactly
    // this many entries or Reader loses its place. A Binary is followed by two operands with no
    // count, while an Array with two elements is preceded by a 2.
    switch (k) {
    case ExprKind::Member: case ExprKind::Unary: case ExprKind::As: case ExprKind::Chain: return 1;
    case ExprKind::Index: case ExprKind::Binary: case ExprKind::Logical: case ExprKind::Assign: return 2;
    case ExprKind::Conditional: return 3;
    case ExprKind::Call: case ExprKind::Array: return -1;
    default: return 0;
    }
}

// ------------------------------------------------------------------ writing

class Writer {
public:
    // Appends to m_body and the string list without clearing them, so one Writer serves one
    // document; writeUnit makes a new one for each call.
    std::string finish(const Document &doc)
    {
        // Two passes: the tree first (collecting strings), then the string table in front.
        document(doc);
        std::string table;
        // The table holds its count, then each string as a length and its bytes. It must precede
        // the body because the body refers to strings only by index.
        varint(table, m_strings.size());
        for (const std::string *s : m_strings) {
            varint(table, s->size());
            table += *s;
        }
        std::string out;
        out.resize(UnitHeaderSize);
        std::memcpy(&out[0], "ZMLU", 4);
        put16(out, 4, UnitFormatVersion);
        put16(out, 6, 0);
        // The total covers header, table and body. readUnit compares it with the caller's size,
        // and Reader takes it as the end of the data.
        std::size_t total = UnitHeaderSize + table.size() + m_body.size();
        put32(out, 8, static_cast<std::uint32_t>(total));
        put32(out, 12, static_cast<std::uint32_t>(doc.scriptCount));
        // The hash fills bytes 16 to 23 with the low byte first, which is the order readUnitInfo
        // puts it together in.
        for (int i = 0; i < 8; ++i)
            out[16 + i] = static_cast<char>((doc.sourceHash >> (8 * i)) & 0xFF);
        out += table;
        out += m_body;
        return out;
    }

private:
    static void put16(std::string &s, std::size_t at, std::uint16_t v)
    {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>(v >> 8);
    }
    static void put32(std::string &s, std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // Writes seven bits per byte, lowest group first, with the top bit set while more bytes
    // follow. 300 becomes AC 02: the low seven bits are 2C, marked with 80, and the rest is 2. The
    // loop tests at the end so that zero still produces one byte, which the count checks in Reader
    // rely on.
    static void varint(std::string &s, std::uint64_t v)
    {
        do {
            unsigned char b = v & 0x7F;
            v >>= 7;
            if (v)
                b |= 0x80;
            s += static_cast<char>(b);
        } while (v);
    }
    void u(std::uint64_t v) { varint(m_body, v); }
    // Gives each distinct string one index, in order of first use, and writes that index. A
    // repeated type name or identifier costs only another index.
    void str(const std::string &s)
    {
        auto it = m_index.find(s);
        if (it == m_index.end()) {
            it = m_index.emplace(s, m_strings.size()).first;
            // The list points at the map's own keys. An unordered_map keeps its elements in place
            // when it rehashes, so these pointers stay valid as more strings come in; a container
            // that moves its elements would break them.
            m_strings.push_back(&it->first);
        }
        u(it->second);
    }
    // Locations are written relative to the previous one: the line as a signed
    // difference, the column as it is.
    void loc(const Location &l)
    {
        std::int64_t d = static_cast<std::int64_t>(l.line) - static_cast<std::int64_t>(m_line);
        // Folds the sign into the lowest bit so that small steps in either direction stay short: 3
        // becomes 6 and -3 becomes 5. Without this, a step backwards would take ten bytes.
        u(static_cast<std::uint64_t>((d << 1) ^ (d >> 63)));
        u(l.column);
        // Reader updates its own line at the same point, so adding, dropping or moving a loc call
        // on one side shifts the lines that follow.
        m_line = l.line;
    }
    // Whole numbers from 0 to 2^53 as (n << 1); anything else as 1 and 8 raw bytes.
    void number(double d)
    {
        // The range tests come before the cast, so NaN, infinities and negative values never reach
        // the conversion to an integer. Negative zero equals zero and would lose its sign as an
        // integer, hence the signbit test. 5 is written as 10, while 0.5 takes the raw form.
        if (d >= 0 && d <= 9007199254740992.0 && d == static_cast<double>(static_cast<std::uint64_t>(d)) &&
            !(d == 0 && std::signbit(d))) {
            u(static_cast<std::uint64_t>(d) << 1);
            return;
        }
        u(1);
        char b[8];
        std::memcpy(b, &d, 8);
        m_body.append(b, 8);
    }

    void expr(const Expr *e)
    {
        if (!e) {
            u(0);
            return;
        }
        // The low five bits hold the kind plus one, leaving zero to mean an absent expression, and
        // bit 5 holds the optional flag. A kind with value 4 that is optional gives 5 | 0x20 =
        // 0x25.
        u((static_cast<unsigned>(e->kind) + 1) | (e->optional ? 0x20u : 0u));
        loc(e->loc);
        if (exprHasOp(e->kind))
            u(static_cast<unsigned>(e->op));
        if (e->kind == ExprKind::Number)
            number(e->number);
        if (exprHasText(e->kind))
            str(e->text);
        if (exprArity(e->kind) < 0)
            u(e->args.size());
        // A null entry is written as 0, which Reader refuses as a missing operand.
        for (const auto &a : e->args)
            expr(a.get());
    }
    void stmt(const Stmt *s)
    {
        if (!s) {
            u(0);
            return;
        }
        // The low three bits hold the kind plus one and the bits above hold varKind, which is
        // written for every statement kind. Kind value 3 with varKind 1 gives 4 | 8 = 12; Reader
        // gets them back as 12 & 7 = 4 and 12 >> 3 = 1.
        u((static_cast<unsigned>(s->kind) + 1) | (static_cast<unsigned>(s->varKind) << 3));
        loc(s->loc);
        switch (s->kind) {
        // The expression of a Var or a Return may be null, and so may the otherwise branch of an
        // If; each then takes a single zero byte.
        case StmtKind::Var: str(s->name); expr(s->expr.get()); break;
        case StmtKind::Expression: case StmtKind::Return: expr(s->expr.get()); break;
        case StmtKind::If: expr(s->expr.get()); stmt(s->then.get()); stmt(s->otherwise.get()); break;
        case StmtKind::Block:
            u(s->body.size());
            for (const auto &b : s->body)
                stmt(b.get());
            break;
        case StmtKind::Empty: break;
        }
    }
    void script(const Script *s)
    {
        if (!s) {
            u(0);
            return;
        }
        // The marker tells Reader which of the two forms follows: 2 for a block, 1 for an
        // expression. A script with a block has its expr left out.
        u(s->block ? 2 : 1);
        loc(s->loc);
        if (s->block)
            stmt(s->block.get());
        else
            expr(s->expr.get());
    }
    void object(const ObjectDef *o)
    {
        if (!o) {
            u(0);
            return;
        }
        u(1);
        str(o->typeName);
        loc(o->loc);
        str(o->id);
        u(o->members.size());
        for (const Member &m : o->members) {
            // The kind is stored without the added one used for expressions and statements,
            // because members are held by value and cannot be absent.
            u(static_cast<unsigned>(m.kind) | (static_cast<unsigned>(m.valueKind) << 3));
            loc(m.loc);
            u(m.path.size());
            for (const auto &p : m.path)
                str(p);
            if (m.kind == MemberKind::Property) {
                str(m.typeName);
                str(m.elementType);
                u((m.isReadonly ? 1 : 0) | (m.isRequired ? 2 : 0) | (m.isDefault ? 4 : 0));
            }
            switch (m.valueKind) {
            case ValueKind::None: break;
            case ValueKind::Script: script(m.script.get()); break;
            case ValueKind::Object: object(m.object.get()); break;
            case ValueKind::ObjectList:
                u(m.objects.size());
                for (const auto &x : m.objects)
                    object(x.get());
                break;
            }
        }
    }
    void document(const Document &d)
    {
        str(d.fileName);
        u(d.imports.size());
        for (const Import &i : d.imports) {
            u(static_cast<unsigned>(i.kind));
            loc(i.loc);
            str(i.uri);
            // The added one maps -1 to 0, so that value takes one byte instead of ten. Reader
            // subtracts it again and accepts stored values up to 255, which are versions from -1
            // to 254.
            u(static_cast<std::uint64_t>(i.versionMajor + 1));
            u(static_cast<std::uint64_t>(i.versionMinor + 1));
            str(i.qualifier);
        }
        u(d.pragmas.size());
        for (const Pragma &p : d.pragmas) {
            loc(p.loc);
            str(p.name);
            u(p.values.size());
            for (const auto &v : p.values)
                str(v);
        }
        object(d.root.get());
    }

    std::string m_body;
    std::uint32_t m_line = 0;
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<const std::string *> m_strings;
};

// ------------------------------------------------------------------ reading

struct Bad {
    // The bare reason; readUnit puts the general part of the message in front of it.
    std::string message;
};

// Reads one unit front to back in a single run call. m_pos never passes m_n, so m_n - m_pos is the
// number of bytes left and cannot wrap; this needs a size of at least UnitHeaderSize, which
// readUnit checks beforehand.
class Reader {
public:
    Reader(const unsigned char *p, std::size_t n) : m_p(p), m_n(n) {}

    std::unique_ptr<Document> run(std::uint64_t hash, std::uint32_t scriptCount)
    {
        m_pos = UnitHeaderSize;
        std::uint64_t count = u();
        // Each string takes at least its length byte, so a count above the bytes left cannot be
        // right. Checking it here also bounds the reserve that follows.
        if (count > m_n - m_pos)
            throw Bad{"string table count exceeds the unit"};
        m_strings.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t len = u();
            // Compares with the bytes left instead of adding len to m_pos, since a length near
            // 2^64 would make that sum wrap and pass.
            if (len > m_n - m_pos)
                throw Bad{"string exceeds the unit"};
            // Only a view into the input is kept, so the input must stay in place until run
            // returns. The finished document does not depend on it, because str hands out copies.
            m_strings.emplace_back(reinterpret_cast<const char *>(m_p + m_pos), len);
            m_pos += len;
        }
        auto doc = std::make_unique<Document>();
        // The arena must exist before the first node or array is made. The Document owns it, and
        // m_arena is only a borrowed pointer for the duration of the read.
        doc->arena = std::make_unique<NodeArena>(firstBlock(m_n));
        m_arena = doc->arena.get();
        doc->fileName = str();
        std::uint64_t ni = count_("imports");
        doc->imports.reserve(reservation(ni));
        for (std::uint64_t i = 0; i < ni; ++i) {
            Import imp;
            imp.kind = static_cast<ImportKind>(ranged(1, "import kind"));
            imp.loc = loc();
            imp.uri = str();
            imp.versionMajor = static_cast<int>(ranged(255, "version")) - 1;
            imp.versionMinor = static_cast<int>(ranged(255, "version")) - 1;
            imp.qualifier = str();
            doc->imports.push_back(std::move(imp));
        }
        std::uint64_t np = count_("pragmas");
        doc->pragmas.reserve(reservation(np));
        for (std::uint64_t i = 0; i < np; ++i) {
            Pragma p;
            p.loc = loc();
            p.name = str();
            std::uint64_t nv = count_("pragma values");
            for (std::uint64_t k = 0; k < nv; ++k)
                p.values.push_back(str());
            doc->pragmas.push_back(std::move(p));
        }
        doc->root = object();
        if (!doc->root)
            throw Bad{"the unit has no root object"};
        // The body has to end exactly at the size given in the header; bytes left over mean that
        // the stream was not read as it was written.
        if (m_pos != m_n)
            throw Bad{"trailing data after the document"};
        doc->sourceHash = hash;
        // The body holds no script count, so it is worked out from the finished tree and then
        // compared with the header as a last check.
        numberScripts(*doc);
        if (static_cast<std::uint32_t>(doc->scriptCount) != scriptCount)
            throw Bad{"script count does not match the header"};
        return doc;
    }

private:
    // The arena's first block: enough for the tree of a unit of `size` bytes as the
    // units of documents run (their trees take from 3 to 18 times the unit's size, 12
    // as a rule), so that most trees live in one block and the others in two.
    static std::size_t firstBlock(std::size_t size) { return std::max<std::size_t>(1024, size * 16); }
    // How much of a count's array to reserve before reading its items: the count, up to
    // a bound, so that a damaged count claims no more memory than the items read.
    static std::size_t reservation(std::uint64_t count) { return static_cast<std::size_t>(std::min<std::uint64_t>(count, 64)); }
    template <class T> NodePtr<T> node() { return NodePtr<T>(m_arena->make<T>()); }
    // Makes an empty vector whose storage comes from the arena. Items are still added with
    // push_back or emplace_back, so a count above 64 simply makes it grow.
    template <class T> NodeVector<T> array(std::uint64_t count)
    {
        NodeVector<T> v{NodeAllocator<T>(m_arena)};
        v.reserve(reservation(count));
        return v;
    }

    // Counts objects, statements and expression nodes as the parser does, so that every
    // parsed document's unit reads back and no unit is read deeper than a document may be.
    struct Depth {
        Reader &r;
        explicit Depth(Reader &reader) : r(reader)
        {
            // Throwing from the constructor skips the destructor, leaving the count one too high.
            // That has no effect, since Bad ends the whole read.
            if (++r.m_depth > MaxNesting)
                throw Bad{"nesting too deep"};
        }
        ~Depth() { --r.m_depth; }
    };

    std::uint64_t u()
    {
        std::uint64_t v = 0;
        // Ten rounds, with shifts 0 to 63, are enough for 64 bits. A tenth byte that still
        // announces another one ends in the malformed number error.
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_pos >= m_n)
                throw Bad{"unexpected end of the unit"};
            unsigned char b = m_p[m_pos++];
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw Bad{"malformed number"};
    }
    std::uint64_t ranged(std::uint64_t max, const char *what)
    {
        std::uint64_t v = u();
        if (v > max)
            throw Bad{std::string("invalid ") + what};
        return v;
    }
    // A count of items that each take at least one byte.
    std::uint64_t count_(const char *what)
    {
        std::uint64_t v = u();
        // One byte per item is the least possible, so this stops an impossible count before its
        // loop starts. Items that turn out longer run into the end check in u.
        if (v > m_n - m_pos)
            throw Bad{std::string("count of ") + what + " exceeds the unit"};
        return v;
    }
    std::string str()
    {
        std::uint64_t i = u();
        if (i >= m_strings.size())
            throw Bad{"string index out of range"};
        return std::string(m_strings[i]);
    }
    Location loc()
    {
        std::uint64_t z = u();
        // Undoes the folding done by the writer: 5 gives 2 ^ -1 = -3, and 6 gives 3 ^ 0 = 3.
        std::int64_t d = static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
        std::int64_t line = static_cast<std::int64_t>(m_line) + d;
        // Checked in 64 bits, before the cast to 32 bits could cut the value down to a plausible
        // line.
        if (line < 0 || line > 0xFFFFFFFFll)
            throw Bad{"invalid line"};
        Location l;
        l.line = static_cast<std::uint32_t>(line);
        l.column = static_cast<std::uint32_t>(ranged(0xFFFFFFFFu, "column"));
        m_line = l.line;
        return l;
    }
    double number()
    {
        std::uint64_t tag = u();
        // An even tag is a whole number times two, and 1 announces eight raw bytes. The writer
        // produces no other odd tag, so one is refused, as is a whole number above 2^53.
        if (tag != 1) {
            if ((tag & 1) || (tag >> 1) > 9007199254740992ull)
                throw Bad{"malformed number"};
            return static_cast<double>(tag >> 1);
        }
        if (m_n - m_pos < 8)
            throw Bad{"unexpected end of the unit"};
        double d;
        std::memcpy(&d, m_p + m_pos, 8);
        m_pos += 8;
        return d;
    }

    NodePtr<Expr> expr()
    {
        std::uint64_t h = u();
        if (h == 0)
            return nullptr;
        // Placed after the null test, so an absent expression adds no level. The guard lasts until
        // the node's operands have been read.
        Depth g(*this);
        std::uint64_t k = h & 0x1F;
        // Refuses bits above the six in use and kinds past Chain, so the cast below yields a known
        // kind. Chain serves as the last enumerator here; a kind added after it needs this bound
        // moved, and the kind plus one must still fit in five bits.
        if ((h & ~0x3Full) || k == 0 || k > static_cast<unsigned>(ExprKind::Chain) + 1)
            throw Bad{"invalid expression kind"};
        auto e = node<Expr>();
        e->kind = static_cast<ExprKind>(k - 1);
        e->optional = (h & 0x20) != 0;
        e->loc = loc();
        // These fields follow in the order the writer used: operator, number, text, then the
        // operands. Coalesce stands for the highest operator accepted.
        if (exprHasOp(e->kind))
            e->op = static_cast<Op>(ranged(static_cast<unsigned>(Op::Coalesce), "operator"));
        if (e->kind == ExprKind::Number)
            e->number = number();
        if (exprHasText(e->kind))
            e->text = str();
        int arity = exprArity(e->kind);
        std::uint64_t n = arity >= 0 ? static_cast<std::uint64_t>(arity) : count_("arguments");
        // The callee is one of the counted arguments, so a call without parameters still has a
        // count of 1.
        if (e->kind == ExprKind::Call && n == 0)
            throw Bad{"a call without callee"};
        if (n)
            e->args = array<NodePtr<Expr>>(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            auto a = expr();
            if (!a)
                throw Bad{"missing operand"};
            e->args.push_back(std::move(a));
        }
        return e;
    }
    NodePtr<Stmt> stmt()
    {
        std::uint64_t h = u();
        if (h == 0)
            return nullptr;
        Depth g(*this);
        std::uint64_t k = h & 7;
        std::uint64_t vk = h >> 3;
        // The lower three bits can hold 7 although the highest kind accepted is Empty, so the
        // range is tested before the cast, together with varKind.
        if (k == 0 || k > static_cast<unsigned>(StmtKind::Empty) + 1 || vk > 2)
            throw Bad{"invalid statement kind"};
        auto s = node<Stmt>();
        s->kind = static_cast<StmtKind>(k - 1);
        s->varKind = static_cast<VarKind>(vk);
        s->loc = loc();
        switch (s->kind) {
        case StmtKind::Var: s->name = str(); s->expr = expr(); break;
        case StmtKind::Expression:
            s->expr = expr();
            if (!s->expr)
                throw Bad{"malformed statement"};
            break;
        case StmtKind::Return: s->expr = expr(); break;
        case StmtKind::If:
            s->expr = expr();
            s->then = stmt();
            s->otherwise = stmt();
            // Only the else branch may be missing; the condition and the then branch are required.
            if (!s->expr || !s->then)
                throw Bad{"malformed statement"};
            break;
        case StmtKind::Block: {
            std::uint64_t n = count_("statements");
            s->body = array<NodePtr<Stmt>>(n);
            for (std::uint64_t i = 0; i < n; ++i) {
                auto b = stmt();
                if (!b)
                    throw Bad{"missing statement"};
                s->body.push_back(std::move(b));
            }
            break;
        }
        case StmtKind::Empty: break;
        }
        return s;
    }
    NodePtr<Script> script()
    {
        std::uint64_t k = ranged(2, "script kind");
        // The writer uses 0 for a null script, but a member whose value is a script must have one.
        if (k == 0)
            throw Bad{"missing script"};
        auto s = node<Script>();
        s->loc = loc();
        if (k == 2) {
            s->block = stmt();
            // stmt accepts any statement kind, so the block form is checked separately here.
            if (!s->block || s->block->kind != StmtKind::Block)
                throw Bad{"malformed block"};
        } else {
            s->expr = expr();
            if (!s->expr)
                throw Bad{"missing expression"};
        }
        return s;
    }
    NodePtr<ObjectDef> object()
    {
        // A null result is left to the caller to judge: run refuses it as the root, and the member
        // loop refuses it as a value or list entry.
        if (ranged(1, "object marker") == 0)
            return nullptr;
        Depth g(*this);
        auto o = node<ObjectDef>();
        o->typeName = str();
        if (o->typeName.empty())
            throw Bad{"object without a type"};
        o->loc = loc();
        o->id = str();
        std::uint64_t nm = count_("members");
        o->members = array<Member>(nm);
        for (std::uint64_t i = 0; i < nm; ++i) {
            // The reference stays valid through the recursive calls below, because nested objects
            // fill their own member arrays and this one grows only at the start of the next round.
            Member &m = o->members.emplace_back();
            std::uint64_t h = u();
            std::uint64_t kind = h & 7, vk = h >> 3;
            if (kind > static_cast<unsigned>(MemberKind::Id) || vk > static_cast<unsigned>(ValueKind::ObjectList))
                throw Bad{"invalid member kind"};
            m.kind = static_cast<MemberKind>(kind);
            m.valueKind = static_cast<ValueKind>(vk);
            m.loc = loc();
            std::uint64_t np = count_("path");
            m.path.reserve(reservation(np));
            for (std::uint64_t k = 0; k < np; ++k)
                m.path.push_back(str());
            if (m.kind == MemberKind::Property) {
                m.typeName = str();
                m.elementType = str();
                std::uint64_t flags = ranged(7, "member flags");
                m.isReadonly = flags & 1;
                m.isRequired = flags & 2;
                m.isDefault = flags & 4;
            }
            switch (m.valueKind) {
            case ValueKind::None: break;
            case ValueKind::Script: m.script = script(); break;
            case ValueKind::Object:
                m.object = object();
                if (!m.object)
                    throw Bad{"missing object"};
                break;
            case ValueKind::ObjectList: {
                std::uint64_t no = count_("objects");
                m.objects = array<NodePtr<ObjectDef>>(no);
                for (std::uint64_t k = 0; k < no; ++k) {
                    auto x = object();
                    if (!x)
                        throw Bad{"missing object"};
                    m.objects.push_back(std::move(x));
                }
                break;
            }
            }
            // Checks that kind, path and value fit together, since each was only range checked so
            // far. Every kind but Child needs a path, and a Property needs exactly one name, so a
            // Property with two is refused. Child, ValueSource and Component need an object, a
            // Handler needs a script, and an Id has no value.
            bool ok = true;
            if (m.kind != MemberKind::Child && m.path.empty())
                ok = false;
            if (m.kind == MemberKind::Property && m.path.size() != 1)
                ok = false;
            if ((m.kind == MemberKind::Child || m.kind == MemberKind::ValueSource || m.kind == MemberKind::Component) &&
                m.valueKind != ValueKind::Object)
                ok = false;
            if (m.kind == MemberKind::Handler && m.valueKind != ValueKind::Script)
                ok = false;
            if (m.kind == MemberKind::Id && m.valueKind != ValueKind::None)
                ok = false;
            if (!ok)
                throw Bad{"malformed member"};
        }
        return o;
    }

    const unsigned char *m_p;
    std::size_t m_n;
    std::size_t m_pos = 0;
    int m_depth = 0;
    std::uint32_t m_line = 0;
    std::vector<std::string_view> m_strings;
    NodeArena *m_arena = nullptr;
};

// The top byte is widened first, because shifting it as a plain int could run into the sign bit.
std::uint32_t get32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }

}  // namespace

std::string writeUnit(const Document &doc)
{
    Writer w;
    return w.finish(doc);
}

bool readUnitInfo(const void *data, std::size_t size, UnitInfo *info)
{
    // A size of 0 means that the caller gives no size, and the length test is skipped. The pointer
    // must then lead to at least a whole header.
    if (!data || (size != 0 && size < UnitHeaderSize))
        return false;
    const auto *p = static_cast<const unsigned char *>(data);
    if (std::memcmp(p, "ZMLU", 4) != 0)
        return false;
    UnitInfo i;
    i.version = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
    i.size = get32(p + 8);
    i.scriptCount = get32(p + 12);
    for (int k = 0; k < 8; ++k)
        i.sourceHash |= static_cast<std::uint64_t>(p[16 + k]) << (8 * k);
    // Written only on success, so a failed call leaves the caller's info as it was. A null info
    // turns the call into a plain test for the unit's magic bytes.
    if (info)
        *info = i;
    return true;
}

std::unique_ptr<Document> readUnit(const void *data, std::size_t size, std::string *error)
{
    UnitInfo info;
    if (!readUnitInfo(data, size, &info)) {
        if (error)
            *error = "not a compiled unit";
        return nullptr;
    }
    // Tested before anything behind the header is read, since the layout of the body is tied to
    // the version.
    if (info.version != UnitFormatVersion) {
        if (error)
            *error = "unsupported compiled unit version " + std::to_string(info.version);
        return nullptr;
    }
    // A given size must match the header exactly, so a cut-off or padded unit is refused. With a
    // size of 0 the header's own value is used, and that many bytes must be readable at data.
    if (info.size < UnitHeaderSize || (size != 0 && info.size != size)) {
        if (error)
            *error = "compiled unit size does not match its header";
        return nullptr;
    }
    try {
        Reader r(static_cast<const unsigned char *>(data), info.size);
        return r.run(info.sourceHash, info.scriptCount);
    } catch (const Bad &b) {
        // Only Bad is turned into an error text. The partly built document has already been
        // released while the exception left run.
        if (error)
            *error = "damaged compiled unit: " + b.message;
        return nullptr;
    }
}

}  // namespace zml
