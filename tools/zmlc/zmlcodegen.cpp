// The binding compiler: a binding's expression becomes straight-line C++ over the
// run-time support (the engine's zmlruntime.h). Values whose kind the expression fixes (numbers
// from arithmetic, truth values from comparisons, texts, whole numbers from bit
// operations and enumerations) are native C++ values; everything read from objects
// is a ZVariant, converted at run time exactly as the interpreter converts it.
// Evaluation order, short-circuits and the first failure are the interpreter's.
#include "zmlcodegen.h"


#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace zmlc {

namespace {

using zml::Expr;
using zml::ExprKind;
using zml::Op;

// The check after every step that can fail (a failure is rare: the path after it is
// kept out of the way).
const std::string kFailedCheck = "if (f.failed) [[unlikely]]";

bool isCapital(const std::string &s) { return !s.empty() && s[0] >= 'A' && s[0] <= 'Z'; }

// A bare name a member can be read of in one step: an id or a property, not a type,
// a number or `console`.
bool plainName(const Expr &e)
{
    return e.kind == ExprKind::Identifier && !e.optional && !isCapital(e.text) && e.text != "NaN" &&
           e.text != "Infinity" && e.text != "console";
}

// Whether an expression calls anything (an invokable may do anything to the objects
// around; reads do not).
bool callsAnything(const Expr &e)
{
    if (e.kind == ExprKind::Call)
        return true;
    for (const auto &a : e.args)
        if (a && callsAnything(*a))
            return true;
    return false;
}

// C++ text of a byte string (octal escapes, so no escape runs into the next byte).
std::string cppString(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string cppDouble(double d)
{
    if (std::isnan(d))
        return "std::numeric_limits<double>::quiet_NaN()";
    if (std::isinf(d))
        return d > 0 ? "std::numeric_limits<double>::infinity()" : "(-std::numeric_limits<double>::infinity())";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", d);  // exact
    return d < 0 ? std::string("(") + buf + ")" : std::string(buf);
}

std::string locText(const zml::Location &l)
{
    return "zmlcrt::Loc{" + std::to_string(l.line) + "u, " + std::to_string(l.column) + "u}";
}

// Why a binding is left to the interpreter.
struct Unsupported {
    zml::Location loc;
    std::string reason;
};

// The static kind of a compiled value and its C++ representation.
enum class Ty { Undefined, Null, Bool, Int, Double, String, Var };

const char *cppType(Ty t)
{
    switch (t) {
    case Ty::Bool: return "bool";
    case Ty::Int: return "int";
    case Ty::Double: return "double";
    case Ty::String: return "ZString";
    default: return "ZVariant";
    }
}

const char *cppInit(Ty t)
{
    switch (t) {
    case Ty::Bool: return " = false";
    case Ty::Int: return " = 0";
    case Ty::Double: return " = 0";
    default: return "";
    }
}

bool numeric(Ty t) { return t == Ty::Double || t == Ty::Int; }
// Kinds that `+` treats as numbers (never text).
bool plainNumberish(Ty t) { return numeric(t) || t == Ty::Bool || t == Ty::Undefined || t == Ty::Null; }
bool notText(Ty t) { return t != Ty::String && t != Ty::Var; }

struct Val {
    Val() = default;
    Val(Ty t, std::string c, std::string o = {}) : ty(t), code(std::move(c)), owner(std::move(o)) {}
    static Val plainVar(std::string c)
    {
        Val v(Ty::Var, std::move(c));
        v.plain = true;
        return v;
    }
    Ty ty = Ty::Var;
    bool plain = false;  // a ZVariant known to be no value-type value (a colour, a text)
    std::string code;   // a side-effect free C++ expression
    std::string owner;  // for values read from a property: the object
};

// A temporary holds the value of one expression and has one consumer: a value held
// there is moved on instead of copied when the consumer takes it last.
bool isTemp(const std::string &code)
{
    if (code.size() < 2 || code[0] != 't')
        return false;
    return std::all_of(code.begin() + 1, code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class Function {
public:
    Function(const CodegenOptions &o, const std::set<std::string> &ids, const std::map<std::string, int> &qualifiers,
             bool versionedImports, std::string prefix)
        : m_o(o), m_ids(ids), m_qualifiers(qualifiers), m_versionedImports(versionedImports),
          m_prefix(std::move(prefix))
    {
    }

    std::string sites;  // namespace-scope declarations of this function's use sites
    std::string body;   // statements

    Val compile(const Expr &e, bool asBase = false);

    std::string temp(Ty t, const std::string &init)
    {
        std::string n = "t" + std::to_string(m_temps++);
        line(std::string(cppType(t)) + " " + n + " = " + init + ";");
        return n;
    }
    std::string fresh() { return "t" + std::to_string(m_temps++); }
    std::string declare(Ty t)
    {
        std::string n = fresh();
        line(std::string(cppType(t)) + " " + n + cppInit(t) + ";");
        return n;
    }
    void line(const std::string &s) { body += std::string(static_cast<std::size_t>(m_indent) * 4, ' ') + s + "\n"; }
    // A value from an operation that may fail (the generated code then returns).
    std::string result(Ty t, const std::string &call)
    {
        std::string n = fresh();
        line(std::string(cppType(t)) + " " + n + " = " + call + ";");
        line(kFailedCheck);
        line("    return;");
        return n;
    }

    std::string asVar(const Val &v)
    {
        switch (v.ty) {
        case Ty::Var:
        case Ty::Undefined:
        case Ty::Null: return v.code;
        default: return "ZVariant(" + v.code + ")";
        }
    }
    std::string num(const Val &v)
    {
        switch (v.ty) {
        case Ty::Double: return v.code;
        case Ty::Int: return "static_cast<double>(" + v.code + ")";
        case Ty::Bool: return "(" + v.code + " ? 1.0 : 0.0)";
        case Ty::Undefined: return "std::numeric_limits<double>::quiet_NaN()";
        default: return "zmlcrt::toNumber(" + v.code + ")";
        }
    }
    std::string truth(const Val &v)
    {
        switch (v.ty) {
        case Ty::Undefined:
        case Ty::Null: return "false";
        case Ty::Bool: return v.code;
        default: return "zmlcrt::truthy(" + v.code + ")";
        }
    }
    std::string nullish(const Val &v)
    {
        switch (v.ty) {
        case Ty::Undefined:
        case Ty::Null: return "true";
        case Ty::Var: return v.code + ".isNullish()";
        default: return "false";
        }
    }
    // A value held in a temporary (used more than once).
    Val held(const Val &v)
    {
        if (v.code.find('(') == std::string::npos)
            return v;  // a temporary or a plain literal already
        Val h = v;
        h.code = temp(v.ty, v.code);
        return h;
    }

    std::string site(const std::string &type, const std::string &init)
    {
        std::string n = m_prefix + "_" + std::to_string(m_sites++);
        sites += "zmlcrt::" + type + " " + n + init + ";\n";
        return n;
    }

    int m_indent = 1;

private:
    const CodegenOptions &m_o;
    const std::set<std::string> &m_ids;
    const std::map<std::string, int> &m_qualifiers;
    bool m_versionedImports;  // members of higher revisions are then hidden from `Type.member`
    std::string m_prefix;
    int m_temps = 0;
    int m_sites = 0;
    // The slots of a binding's run memo this function's sites use: one for each id it
    // names and one for each carrier expression and attached type (`control.Verdant`,
    // the scope object's `Verdant`), as many as the memo has (ZZmlRunMemo::kIds and
    // kAttached); the others are kept by their sites alone.
    static constexpr std::size_t kMemoSlots = 2;
    std::map<std::string, int> m_idSlots;
    std::map<std::string, int> m_attachedSlots;
    static int slotFor(std::map<std::string, int> &slots, const std::string &key)
    {
        if (auto it = slots.find(key); it != slots.end())
            return it->second;
        if (slots.size() >= kMemoSlots)
            return -1;
        const int slot = static_cast<int>(slots.size());
        slots.emplace(key, slot);
        return slot;
    }
    // A NameSite's initialiser.
    std::string nameSite(const std::string &n)
    {
        const bool id = m_ids.count(n) != 0;
        return "{" + cppString(n) + ", " + (id ? "true, " + std::to_string(slotFor(m_idSlots, n)) : "false") + "}";
    }
    // The memo slot of the attached object of type `type` for the object `carrier` (a
    // name, or "" for the scope object) gives.
    std::string attachedSlot(const std::string &carrier, const std::string &type)
    {
        return std::to_string(slotFor(m_attachedSlots, carrier + "." + type));
    }

    [[noreturn]] void unsupported(const Expr &e, const std::string &why) { throw Unsupported{e.loc, why}; }

    bool isQualifier(const std::string &n) const { return m_qualifiers.count(n) != 0; }
    // `a && b` or `a || b`: where only its truth is used, condition() tests it.
    static bool isTruthTest(const Expr &e)
    {
        return e.kind == ExprKind::Logical && (e.op == Op::And || e.op == Op::Or);
    }
    bool isAttachedType(const std::string &n) const
    {
        for (const std::string &a : m_o.attachedTypes)
            if (a == n)
                return true;
        return false;
    }

    Val identifier(const Expr &e, bool asBase);
    Val member(const Expr &e, bool asBase);
    Val call(const Expr &e);
    Val unary(const Expr &e);
    Val binary(const Expr &e);
    Val logical(const Expr &e);
    Val conditional(const Expr &e);
    std::string condition(const Expr &e);

    // Runs `emit` into a block of its own; returns the statements it wrote (indented
    // one level deeper).
    template <class Emit>
    std::string nested(Emit emit)
    {
        std::string saved = std::move(body);
        body.clear();
        ++m_indent;
        emit();
        --m_indent;
        std::string inner = std::move(body);
        body = std::move(saved);
        return inner;
    }
    // Compiles `e` into a block of its own; returns its statements and leaves the
    // value's code in `v`.
    std::string block(const Expr &e, Val &v)
    {
        return nested([&] { v = held(compile(e)); });
    }
    // A branch whose value is a temporary of the result's type declared in the branch
    // itself (the result of a nested ?: or && || ??, assigned on each of its paths and
    // read by nothing but this branch's end) is made straight in `r`: the branch's
    // statements name `r` instead, and the temporary's declaration goes. False (the
    // branch as it was) otherwise.
    bool intoResult(std::string &inner, const Val &v, Ty t, const std::string &r) const
    {
        if (v.ty != t || !isTemp(v.code))
            return false;
        const std::string indent(static_cast<std::size_t>(m_indent + 1) * 4, ' ');
        const std::string decl = indent + cppType(t) + " " + v.code + cppInit(t) + ";\n";
        std::size_t at = inner.compare(0, decl.size(), decl) == 0 ? 0 : inner.find("\n" + decl);
        if (at == std::string::npos)
            return false;
        inner.erase(at == 0 ? 0 : at + 1, decl.size());
        std::string out;
        out.reserve(inner.size());
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        bool quoted = false;
        for (std::size_t i = 0; i < inner.size(); ++i) {
            const char c = inner[i];
            if (quoted) {
                out += c;
                if (c == '\\' && i + 1 < inner.size())
                    out += inner[++i];
                else if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"') {
                quoted = true;
                out += c;
                continue;
            }
            if (inner.compare(i, v.code.size(), v.code) == 0 && (i == 0 || !word(inner[i - 1])) &&
                (i + v.code.size() == inner.size() || !word(inner[i + v.code.size()]))) {
                out += r;
                i += v.code.size() - 1;
                continue;
            }
            out += c;
        }
        inner = std::move(out);
        return true;
    }
    // A branch whose value is a variant temporary made by a statement of the branch
    // itself (a call's or a read's result) makes it in `r` instead. False (the branch as
    // it was) otherwise.
    bool madeInResult(std::string &inner, const Val &v, Ty t, const std::string &r) const
    {
        if (t != Ty::Var || v.ty != Ty::Var || !isTemp(v.code))
            return false;
        const std::string indent(static_cast<std::size_t>(m_indent + 1) * 4, ' ');
        std::size_t from = 0, end = 0;
        std::string init;
        if (!findMade(inner, v.code, indent, from, end, init))
            return false;
        // Nothing after the statement but the failure check may name the temporary.
        const std::string rest = inner.substr(end + 2);
        if (rest != indent + kFailedCheck + "\n" + indent + "    return;\n" && !rest.empty())
            return false;
        inner.replace(from, end + 1 - from, indent + r + ".assignMade([&] { return " + init + "; });");
        return true;
    }
    // The statement `ZVariant <temp> = <init>;` at `indent` in `code` (a temporary is
    // declared once): where its line starts, where its `;` is, and its init. False when
    // `code` has none.
    static bool findMade(const std::string &code, const std::string &temp, const std::string &indent,
                         std::size_t &from, std::size_t &end, std::string &init)
    {
        const std::string made = indent + "ZVariant " + temp + " = ";
        const std::size_t start = code.compare(0, made.size(), made) == 0 ? 0 : code.find("\n" + made);
        if (start == std::string::npos)
            return false;
        from = start == 0 ? 0 : start + 1;
        end = code.find(";\n", from);
        if (end == std::string::npos)
            return false;
        init = code.substr(from + made.size(), end - from - made.size());
        return true;
    }
    std::string convert(const Val &v, Ty to) { return to == Ty::Var && v.ty != Ty::Var ? asVar(v) : v.code; }
    std::string taken(const Val &v, Ty to)
    {
        if (to == Ty::Var && v.ty == Ty::Var && isTemp(v.code))
            return "std::move(" + v.code + ")";
        return convert(v, to);
    }
    static Ty join(Ty a, Ty b)
    {
        if (a == b)
            return a;
        return Ty::Var;
    }
    std::vector<Val> arguments(const Expr &call)
    {
        std::vector<Val> args;
        for (std::size_t i = 1; i < call.args.size(); ++i)
            args.push_back(held(compile(*call.args[i])));
        return args;
    }
    // The arguments of a call, each used there only, made in an array on the stack
    // the call converts in place: a value a call or a read gives is made in its
    // element (its temporary becomes a name of the element), any other is moved or
    // converted there.
    std::string argumentsInPlace(const Expr &call)
    {
        const std::size_t n = call.args.size() - 1;
        if (n == 0)
            return "zmlcrt::Args{}";
        std::string a = fresh();
        line("ZVariant " + a + "[" + std::to_string(n) + "];");
        for (std::size_t i = 0; i < n; ++i) {
            Val v = held(compile(*call.args[i + 1]));
            const std::string element = a + "[" + std::to_string(i) + "]";
            const std::string indent(static_cast<std::size_t>(m_indent) * 4, ' ');
            std::size_t from = 0, end = 0;
            std::string init;
            if (v.ty == Ty::Var && isTemp(v.code) && findMade(body, v.code, indent, from, end, init)) {
                body.replace(from, end + 1 - from,
                             indent + "ZVariant &" + v.code + " = " + element + ";\n" + indent + v.code +
                                 ".assignMade([&] { return " + init + "; });");
                continue;
            }
            line(element + " = " + (v.ty == Ty::Var && isTemp(v.code) ? "std::move(" + v.code + ")" : asVar(v)) +
                 ";");
        }
        return "zmlcrt::Args{" + a + ", " + std::to_string(n) + "u}";
    }
};

Val Function::compile(const Expr &e, bool asBase)
{
    if (e.optional)
        unsupported(e, "optional chaining");
    switch (e.kind) {
    case ExprKind::Undefined: return {Ty::Undefined, "ZVariant()"};
    case ExprKind::Null: return {Ty::Null, "ZVariant::null()"};
    case ExprKind::True: return {Ty::Bool, "true"};
    case ExprKind::False: return {Ty::Bool, "false"};
    case ExprKind::Number: return {Ty::Double, cppDouble(e.number)};
    case ExprKind::String:
        return {Ty::String, "ZString(" + cppString(e.text) + ", " + std::to_string(e.text.size()) + "u)"};
    case ExprKind::Identifier: return identifier(e, asBase);
    case ExprKind::Member: return member(e, asBase);
    case ExprKind::Call: return call(e);
    case ExprKind::Unary: return unary(e);
    case ExprKind::Binary: return binary(e);
    case ExprKind::Logical: return logical(e);
    case ExprKind::Conditional: return conditional(e);
    case ExprKind::Index: {
        Val base = held(compile(*e.args[0], true));
        if (base.ty == Ty::Var && base.owner.empty() && !base.plain)
            unsupported(e, "an index of a computed value");
        // By a number or a literal name only: a computed name may be an attached type's
        // or a qualifier's, which only the engine can tell.
        const Expr &k = *e.args[1];
        Val key = held(compile(k));
        if (!numeric(key.ty) && !(k.kind == ExprKind::String && !isCapital(k.text)))
            unsupported(e, "an index by a computed name");
        std::string extra = base.owner.empty() ? std::string() : ", " + base.owner;
        std::string t =
            result(Ty::Var, "f.index(" + asVar(base) + ", " + asVar(key) + ", " + locText(e.loc) + extra + ")");
        return {Ty::Var, t};
    }
    case ExprKind::Array: {
        std::string list = fresh();
        line("ZVariantList " + list + ";");
        for (const auto &a : e.args) {
            Val v = compile(*a);
            line(list + ".push_back(" + asVar(v) + ");");
        }
        return {Ty::Var, "ZVariant(" + list + ")"};
    }
    case ExprKind::This: unsupported(e, "this");
    case ExprKind::As: unsupported(e, "a type test ('as')");
    case ExprKind::Assign: unsupported(e, "an assignment");
    case ExprKind::Chain: unsupported(e, "optional chaining");
    }
    unsupported(e, "an unknown expression");
}

Val Function::identifier(const Expr &e, bool asBase)
{
    const std::string &n = e.text;
    if (n == "NaN")
        return {Ty::Double, "std::numeric_limits<double>::quiet_NaN()"};
    if (n == "Infinity")
        return {Ty::Double, "std::numeric_limits<double>::infinity()"};
    if (isCapital(n))
        unsupported(e, "the type, namespace or built-in " + n + " as a value");
    if (n == "console")
        unsupported(e, "console");
    std::string s = site("NameSite", nameSite(n));
    if (!asBase)
        return {Ty::Var, result(Ty::Var, "f.name(" + s + ", " + locText(e.loc) + ")")};
    std::string o = fresh();
    line("ZObject *" + o + "o = nullptr;");
    std::string t = result(Ty::Var, "f.name(" + s + ", " + locText(e.loc) + ", &" + o + "o)");
    return {Ty::Var, t, o + "o"};
}

Val Function::member(const Expr &e, bool asBase)
{
    const Expr &b = *e.args[0];
    const std::string &name = e.text;
    const bool capital = isCapital(name);
    if (b.kind == ExprKind::Identifier && isCapital(b.text) && !b.optional) {
        const std::string &tn = b.text;
        if (tn == "Math") {
            if (name == "PI") return {Ty::Double, "M_PI"};
            if (name == "E") return {Ty::Double, "M_E"};
            if (name == "SQRT2") return {Ty::Double, "M_SQRT2"};
            return {Ty::Undefined, "ZVariant()"};
        }
        if (tn == "Number") {
            if (name == "EPSILON") return {Ty::Double, "std::numeric_limits<double>::epsilon()"};
            if (name == "MAX_VALUE") return {Ty::Double, "std::numeric_limits<double>::max()"};
            if (name == "MIN_VALUE") return {Ty::Double, "std::numeric_limits<double>::denorm_min()"};
            if (name == "POSITIVE_INFINITY") return {Ty::Double, "std::numeric_limits<double>::infinity()"};
            if (name == "NEGATIVE_INFINITY") return {Ty::Double, "(-std::numeric_limits<double>::infinity())"};
            if (name == "NaN") return {Ty::Double, "std::numeric_limits<double>::quiet_NaN()"};
            return {Ty::Undefined, "ZVariant()"};
        }
        if (tn == "NaN" || tn == "Infinity")
            unsupported(e, "a member of " + tn);
        if (isQualifier(tn))
            unsupported(e, "the type " + tn + "." + name + " as a value");
        if (capital) {
            std::string es = site("EnumSite", "{" + cppString(tn) + ", " + cppString(name) + "}");
            return {Ty::Int, result(Ty::Int, "f.enumValue(" + es + ", " + locText(e.loc) + ")")};
        }
        if (tn == "Zu" || !isAttachedType(tn))
            unsupported(e, tn + "." + name + " (not a member of an attached object)");
        if (m_versionedImports)
            unsupported(e, tn + "." + name + " through a versioned import");
        std::string as = site("AttachedSite", "{" + cppString(tn) + ", " + attachedSlot("", tn) + "}");
        std::string a = fresh();
        line("ZObject *" + a + " = f.attachedOfScope(" + as + ", " + cppString(name) + ", " + locText(e.loc) + ");");
        line("if (!" + a + ") [[unlikely]]");
        line("    return;");
        std::string s = site("PropertySite", "{" + cppString(name) + "}");
        std::string t = result(Ty::Var, "f.objectMember(" + a + ", " + s + ", false, " + locText(e.loc) + ")");
        return {Ty::Var, t, a};
    }
    if (b.kind == ExprKind::Member && b.args[0]->kind == ExprKind::Identifier && isQualifier(b.args[0]->text) &&
        !b.optional && !b.args[0]->optional) {
        // Q.Type.Key
        const std::string &q = b.args[0]->text;
        if (!capital || !isCapital(b.text))
            unsupported(e, q + "." + b.text + "." + name);
        if (m_qualifiers.at(q) != 1)
            unsupported(e, "a qualifier shared by several imports");
        std::string es = site("EnumSite", "{" + cppString(q + "." + b.text) + ", " + cppString(name) + "}");
        return {Ty::Int, result(Ty::Int, "f.enumValue(" + es + ", " + locText(e.loc) + ")")};
    }
    if (capital && !asBase)
        unsupported(e, "an attached object (." + name + ") as a value");
    if (b.kind == ExprKind::Member && isQualifier(b.text) && !b.optional) {
        // object.Q.Type: the attached object of the qualified type for the object.
        if (!capital)
            unsupported(e, b.text + "." + name + " of an object");
        if (m_qualifiers.at(b.text) != 1)
            unsupported(e, "a qualifier shared by several imports");
        Val carrier = held(compile(*b.args[0], true));
        if (carrier.ty == Ty::Var && carrier.owner.empty() && !carrier.plain)
            unsupported(e, "a member of a computed value (." + b.text + ")");
        std::string qs = site("PropertySite", "{" + cppString(b.text) + "}");
        std::string ts = site("AttachedSite", "{" + cppString(b.text + "." + name) + "}");
        std::string t = result(Ty::Var, "f.qualifiedAttached(" + asVar(carrier) + ", " + qs + ", " + ts + ", " +
                                            locText(b.loc) + ", " + locText(e.loc) + ")");
        return Val::plainVar(t);
    }
    if (isQualifier(name))
        unsupported(e, "the qualifier " + name + " read on a value");
    if (plainName(b)) {
        // name.member in one step: an id found before is used as the object it is.
        std::string ns = site("NameSite", nameSite(b.text));
        std::string s = site("PropertySite", "{" + cppString(name) +
                                                 (capital ? ", " + attachedSlot(b.text, name) : std::string()) + "}");
        std::string owner = fresh();
        line("ZObject *" + owner + " = nullptr;");
        std::string t = result(Ty::Var, "f.nameMember(" + ns + ", " + s + ", " + (capital ? "true" : "false") + ", " +
                                            locText(b.loc) + ", " + locText(e.loc) + ", &" + owner + ")");
        if (!asBase)
            return {Ty::Var, t};
        return {Ty::Var, t, owner};
    }
    if (!asBase && b.kind == ExprKind::Member && isCapital(b.text) && !b.optional && !isQualifier(b.text)) {
        const Expr &n = *b.args[0];
        if (plainName(n)) {
            // name.Type.member in one step: an attached object is used as the object it is.
            std::string ns = site("NameSite", nameSite(n.text));
            std::string ts =
                site("PropertySite", "{" + cppString(b.text) + ", " + attachedSlot(n.text, b.text) + "}");
            std::string s = site("PropertySite", "{" + cppString(name) + "}");
            return {Ty::Var, result(Ty::Var, "f.nameAttachedMember(" + ns + ", " + ts + ", " + s + ", " +
                                                 (capital ? "true" : "false") + ", " + locText(n.loc) + ", " +
                                                 locText(b.loc) + ", " + locText(e.loc) + ")")};
        }
    }
    Val base = held(compile(b, true));
    std::string s = site("PropertySite", "{" + cppString(name) + "}");
    const std::string flags = capital ? "true" : "false";
    if (base.ty == Ty::String && name == "length")
        return {Ty::Int, "static_cast<int>(ZText::length(" + base.code + ".view()))"};
    if (base.ty == Ty::Var && base.owner.empty() && !base.plain)
        unsupported(e, "a member of a computed value (." + name + ")");
    std::string extra = base.owner.empty() ? std::string() : ", " + base.owner;
    std::string t = name == "length" && base.ty == Ty::Var
                        ? result(Ty::Var, "f.length(" + base.code + ", " + s + ", " + locText(e.loc) + extra + ")")
                        : result(Ty::Var, "f.member(" + asVar(base) + ", " + s + ", " + flags + ", " +
                                              locText(e.loc) + extra + ")");
    if (!asBase)
        return {Ty::Var, t};
    // The value came from a property of the base when the base is an object.
    std::string owner = fresh();
    line("[[maybe_unused]] ZObject *" + owner + " = " + asVar(base) + ".toObject();");
    return {Ty::Var, t, owner};
}

Val Function::call(const Expr &e)
{
    // Methods every text has (and toString every value).
    static const std::set<std::string> textMethods = {"toString", "toUpperCase", "toLowerCase", "trim", "toFixed"};
    const Expr &callee = *e.args[0];
    const std::size_t argc = e.args.size() - 1;
    if (callee.optional)
        unsupported(e, "optional call");
    if (callee.kind == ExprKind::Identifier) {
        std::string list = argumentsInPlace(e);
        std::string s1 = site("MethodSite", "{" + cppString(callee.text) + ", " + std::to_string(argc) + "}");
        std::string s2 = site("MethodSite", "{" + cppString(callee.text) + ", " + std::to_string(argc) + "}");
        return {Ty::Var, result(Ty::Var, "f.callBare(" + s1 + ", " + s2 + ", " + list + ", " +
                                              locText(e.loc) + ")")};
    }
    if (callee.kind != ExprKind::Member)
        unsupported(e, "a call of an expression");
    const Expr &b = *callee.args[0];
    const std::string &name = callee.text;
    // A method of nothing fails before the arguments are evaluated: `value` null or
    // undefined where `guard` (a C++ condition, or empty) holds.
    auto failOnNothing = [&](const std::string &guard, const std::string &value) {
        line("if (" + guard + value + ".isNullish())");
        line("    return (void)f.fail(" + locText(callee.loc) + ", " + value + ".isNull() ? " +
             cppString("TypeError: Cannot call method '" + name + "' of null") + " : " +
             cppString("TypeError: Cannot call method '" + name + "' of undefined") + ");");
    };
    if (b.kind == ExprKind::Identifier && isCapital(b.text) && !b.optional) {
        const std::string &tn = b.text;
        if (tn == "Math") {
            static const std::set<std::string> known = {"max", "min", "abs", "floor", "ceil", "round", "trunc", "sign",
                                                        "sqrt", "pow", "sin", "cos", "tan", "atan", "atan2", "exp",
                                                        "log"};
            if (!known.count(name))
                unsupported(e, "Math." + name);
            std::vector<Val> args = arguments(e);
            auto n = [&](std::size_t i) {
                return i < args.size() ? num(args[i]) : std::string("std::numeric_limits<double>::quiet_NaN()");
            };
            if (name == "max" || name == "min") {
                std::string list;
                for (std::size_t i = 0; i < args.size(); ++i)
                    list += (i ? ", " : "") + num(args[i]);
                return {Ty::Double, "zmlcrt::maxOf({" + list + "}, " + (name == "max" ? "true" : "false") + ")"};
            }
            static const std::map<std::string, std::string> unary = {
                {"abs", "std::fabs"}, {"floor", "std::floor"}, {"ceil", "std::ceil"}, {"round", "zmlcrt::jsRound"},
                {"trunc", "std::trunc"}, {"sign", "zmlcrt::mathSign"}, {"sqrt", "std::sqrt"}, {"sin", "std::sin"},
                {"cos", "std::cos"}, {"tan", "std::tan"}, {"atan", "std::atan"}, {"exp", "std::exp"},
                {"log", "std::log"}};
            if (auto it = unary.find(name); it != unary.end())
                return {Ty::Double, it->second + "(" + n(0) + ")"};
            return {Ty::Double, (name == "pow" ? "std::pow(" : "std::atan2(") + n(0) + ", " + n(1) + ")"};
        }
        if (tn == "Number") {
            if (name != "isNaN" && name != "isFinite" && name != "isInteger")
                unsupported(e, "Number." + name);
            std::vector<Val> args = arguments(e);
            if (args.empty())
                return {Ty::Bool, "false"};
            return {Ty::Bool, "zmlcrt::number" + std::string(1, static_cast<char>(name[0] - 'a' + 'A')) +
                                  name.substr(1) + "(" + asVar(args[0]) + ")"};
        }
        if (tn == "Zu") {
            std::vector<Val> args = arguments(e);
            auto frac = [&](std::size_t i, const char *def) {
                return "zmlcrt::unitFraction(" + (i < args.size() ? num(args[i]) : std::string(def)) + ")";
            };
            if (name == "rgba" || name == "hsla")
                return Val::plainVar(std::string("ZVariant(ZColor::") + (name == "rgba" ? "fromRgbF(" : "fromHslF(") +
                                     frac(0, "0.0") + ", " + frac(1, "0.0") + ", " + frac(2, "0.0") + ", " +
                                     frac(3, "1.0") + "))");
            if (name == "lighter" || name == "darker") {
                if (args.empty())
                    unsupported(e, "Zu." + name + "() without a colour");
                const bool lighter = name == "lighter";
                std::string factor = args.size() > 1 ? num(args[1]) : std::string(lighter ? "1.5" : "2.0");
                return Val::plainVar("ZVariant(zmlcrt::lighterOrDarker(" + asVar(args[0]) + ", " + factor + ", " +
                                     (lighter ? "true" : "false") + "))");
            }
            if (name == "color")
                return Val::plainVar(args.empty() ? std::string("ZVariant(ZColor())")
                                                 : "ZVariant(" + asVar(args[0]) + ".toColor())");
            unsupported(e, "Zu." + name);
        }
        if (tn == "NaN" || tn == "Infinity" || tn == "console" || isQualifier(tn) || !isAttachedType(tn))
            unsupported(e, tn + "." + name + "() (not an invokable of an attached object)");
        // An invokable of the scope object's attached object (Verdant.buttonColor(...)).
        std::string list = argumentsInPlace(e);
        std::string a = fresh();
        std::string as = site("AttachedSite", "{" + cppString(tn) + ", " + attachedSlot("", tn) + "}");
        line("ZObject *" + a + " = f.scope() ? " + as + ".of(f.ctx, f.scope()) : nullptr;");
        line("if (!" + a + ")");
        line("    return (void)f.fail(" + locText(e.loc) + ", " +
             cppString("TypeError: " + tn + "." + name + " is not a function") + ");");
        std::string s = site("MethodSite", "{" + cppString(name) + ", " + std::to_string(argc) + "}");
        return {Ty::Var, result(Ty::Var, "f.callMethod(" + a + ", " + s + ", " + list + ", " +
                                              locText(e.loc) + ")")};
    }
    if (b.kind == ExprKind::Member && b.args[0]->kind == ExprKind::Identifier && isQualifier(b.args[0]->text))
        unsupported(e, "a call through a qualified type");
    if (b.kind == ExprKind::Member && isCapital(b.text) && !b.optional && !isQualifier(b.text) &&
        plainName(*b.args[0]) && !textMethods.count(name) &&
        std::none_of(e.args.begin() + 1, e.args.end(), [](const auto &a) { return callsAnything(*a); })) {
        // id.Type.method(args): an id's attached object is called as the object it is,
        // with no value made of it; anything else is called as a value, as below. The
        // arguments only read, so the object stays while they are evaluated.
        const Expr &n = *b.args[0];
        std::string ns = site("NameSite", nameSite(n.text));
        std::string ts = site("PropertySite", "{" + cppString(b.text) + ", " + attachedSlot(n.text, b.text) + "}");
        std::string other = fresh();
        line("ZVariant " + other + ";");
        std::string a = fresh();
        line("ZObject *" + a + " = f.nameAttached(" + ns + ", " + ts + ", " + locText(n.loc) + ", " +
             locText(b.loc) + ", " + other + ");");
        line(kFailedCheck);
        line("    return;");
        failOnNothing("!" + a + " && ", other);
        std::string list = argumentsInPlace(e);
        std::string s = site("MethodSite", "{" + cppString(name) + ", " + std::to_string(argc) + "}");
        return {Ty::Var, result(Ty::Var, a + " ? f.callMethod(" + a + ", " + s + ", " + list + ", " +
                                              locText(e.loc) + ") : f.callOn(" + other + ", " + s + ", " + list +
                                              ", " + locText(e.loc) + ")")};
    }
    Val base = held(compile(b, true));
    if (base.ty == Ty::Var)
        failOnNothing(std::string(), base.code);
    else if (base.ty == Ty::Null || base.ty == Ty::Undefined)
        unsupported(e, "a call on null or undefined");
    std::string list = argumentsInPlace(e);
    std::string s = site("MethodSite", "{" + cppString(name) + ", " + std::to_string(argc) + "}");
    std::string t = result(Ty::Var, "f.callOn(" + asVar(base) + ", " + s + ", " + list + ", " +
                                        locText(e.loc) + ")");
    // The text methods give texts (unless an object has an invokable of the name).
    Val r(Ty::Var, t);
    r.plain = textMethods.count(name) != 0;
    return r;
}

Val Function::unary(const Expr &e)
{
    if (e.op == Op::Not && isTruthTest(*e.args[0]))
        return {Ty::Bool, "(!" + condition(*e.args[0]) + ")"};
    Val a = compile(*e.args[0]);
    switch (e.op) {
    case Op::Neg: return {Ty::Double, "(-" + num(a) + ")"};
    case Op::Plus: return {Ty::Double, num(a)};
    case Op::Not: return {Ty::Bool, "(!" + truth(a) + ")"};
    case Op::BitNot: return {Ty::Double, "static_cast<double>(~zmlcrt::toInt32(" + num(a) + "))"};
    case Op::TypeOf: {
        switch (a.ty) {
        case Ty::Double:
        case Ty::Int: return {Ty::String, "ZString(\"number\")"};
        case Ty::Bool: return {Ty::String, "ZString(\"boolean\")"};
        case Ty::String: return {Ty::String, "ZString(\"string\")"};
        default: return {Ty::String, "ZString(zmlcrt::typeOf(" + asVar(a) + "))"};
        }
    }
    default: unsupported(e, "an unknown operator");
    }
}

Val Function::binary(const Expr &e)
{
    Val a = held(compile(*e.args[0]));
    Val b = held(compile(*e.args[1]));
    const zml::Location &l = e.loc;
    auto i32 = [&](const Val &v) { return "zmlcrt::toInt32(" + num(v) + ")"; };
    switch (e.op) {
    case Op::Add: {
        if (plainNumberish(a.ty) && plainNumberish(b.ty))
            return {Ty::Double, "(" + num(a) + " + " + num(b) + ")"};
        if ((a.ty == Ty::String && (plainNumberish(b.ty) || b.ty == Ty::String)) ||
            (b.ty == Ty::String && plainNumberish(a.ty)))
            return {Ty::String, "ZString(zmlcrt::toText(" + asVar(a) + ") + zmlcrt::toText(" + asVar(b) + "))"};
        return {Ty::Var, result(Ty::Var, "f.add(" + asVar(a) + ", " + asVar(b) + ", " + locText(l) + ")")};
    }
    case Op::Sub: return {Ty::Double, "(" + num(a) + " - " + num(b) + ")"};
    case Op::Mul: return {Ty::Double, "(" + num(a) + " * " + num(b) + ")"};
    case Op::Div: return {Ty::Double, "(" + num(a) + " / " + num(b) + ")"};
    case Op::Mod: return {Ty::Double, "std::fmod(" + num(a) + ", " + num(b) + ")"};
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
        const char *sym = e.op == Op::Lt ? " < " : e.op == Op::Gt ? " > " : e.op == Op::Le ? " <= " : " >= ";
        const int code = e.op == Op::Lt ? 0 : e.op == Op::Gt ? 1 : e.op == Op::Le ? 2 : 3;
        // Texts compare as texts only with texts: a side that is surely no text makes
        // it a comparison of numbers.
        if (notText(a.ty) || notText(b.ty))
            return {Ty::Bool, "(" + num(a) + sym + num(b) + ")"};
        return {Ty::Bool, "zmlcrt::compare(" + std::to_string(code) + ", " + asVar(a) + ", " + asVar(b) + ")"};
    }
    case Op::Eq:
    case Op::Ne:
    case Op::StrictEq:
    case Op::StrictNe: {
        const bool negate = e.op == Op::Ne || e.op == Op::StrictNe;
        const bool strict = e.op == Op::StrictEq || e.op == Op::StrictNe;
        std::string r;
        if (numeric(a.ty) && numeric(b.ty))
            r = "(" + num(a) + " == " + num(b) + ")";
        else if (strict && a.ty == b.ty && (a.ty == Ty::Bool || a.ty == Ty::String))
            r = "(" + a.code + " == " + b.code + ")";
        else
            r = std::string(strict ? "zmlcrt::strictEquals(" : "zmlcrt::looseEquals(") + asVar(a) + ", " + asVar(b) +
                ")";
        return {Ty::Bool, negate ? "(!" + r + ")" : r};
    }
    case Op::BitAnd: return {Ty::Int, "(" + i32(a) + " & " + i32(b) + ")"};
    case Op::BitOr: return {Ty::Int, "(" + i32(a) + " | " + i32(b) + ")"};
    case Op::BitXor: return {Ty::Int, "(" + i32(a) + " ^ " + i32(b) + ")"};
    case Op::Shl:
        return {Ty::Int, "static_cast<int>(static_cast<std::uint32_t>(" + i32(a) + ") << (" + i32(b) + " & 31))"};
    case Op::Shr: return {Ty::Int, "(" + i32(a) + " >> (" + i32(b) + " & 31))"};
    case Op::UShr:
        return {Ty::Double, "static_cast<double>(static_cast<std::uint32_t>(" + i32(a) + ") >> (" + i32(b) + " & 31))"};
    default: unsupported(e, "an unknown operator");
    }
}

Val Function::logical(const Expr &e)
{
    Val a = held(compile(*e.args[0]));
    Val b;
    std::string inner = block(*e.args[1], b);
    Ty t = join(a.ty, b.ty);
    std::string r = declare(t);
    std::string takeLeft = e.op == Op::And ? "!" + truth(a) : e.op == Op::Or ? truth(a) : "!" + nullish(a);
    line("if (" + takeLeft + ") {");
    line("    " + r + " = " + taken(a, t) + ";");
    line("} else {");
    const bool bMade = intoResult(inner, b, t, r) || madeInResult(inner, b, t, r);
    body += inner;
    if (!bMade)
        line("    " + r + " = " + taken(b, t) + ";");
    line("}");
    return {t, r};
}

// The truth of `e` where nothing but its truth is used (the test of a ?:, the operand of
// `!`): of `a && b` and `a || b` the value is then never made, only its truth, from
// the same operands evaluated in the same order (the right one only when the left one
// leaves the answer open), so that they record the same reads and fail alike.
std::string Function::condition(const Expr &e)
{
    if (!isTruthTest(e))
        return truth(held(compile(e)));
    const bool isAnd = e.op == Op::And;
    const std::string a = condition(*e.args[0]);
    const std::string r = temp(Ty::Bool, isAnd ? "false" : "true");
    line("if (" + (isAnd ? a : "!" + a) + ") {");
    body += nested([&] {
        const std::string b = condition(*e.args[1]);
        line(r + " = " + b + ";");
    });
    line("}");
    return r;
}

Val Function::conditional(const Expr &e)
{
    const std::string c = condition(*e.args[0]);
    Val x, y;
    std::string ix = block(*e.args[1], x);
    std::string iy = block(*e.args[2], y);
    Ty t = join(x.ty, y.ty);
    std::string r = declare(t);
    line("if (" + c + ") {");
    const bool xMade = intoResult(ix, x, t, r) || madeInResult(ix, x, t, r);
    body += ix;
    if (!xMade)
        line("    " + r + " = " + taken(x, t) + ";");
    line("} else {");
    const bool yMade = intoResult(iy, y, t, r) || madeInResult(iy, y, t, r);
    body += iy;
    if (!yMade)
        line("    " + r + " = " + taken(y, t) + ";");
    line("}");
    return {t, r};
}

// ---------------------------------------------------------------------------

// Mirrors the engine's test for a script it writes once instead of binding.
bool isLiteral(const zml::Script &s)
{
    if (!s.expr)
        return false;
    const Expr &e = *s.expr;
    switch (e.kind) {
    case ExprKind::Number:
    case ExprKind::String:
    case ExprKind::True:
    case ExprKind::False:
    case ExprKind::Null: return true;
    case ExprKind::Unary: return e.op == Op::Neg && e.args[0]->kind == ExprKind::Number;
    default: return false;
    }
}

void collectIds(const zml::ObjectDef &o, std::set<std::string> &ids)
{
    if (!o.id.empty())
        ids.insert(o.id);
    for (const zml::Member &m : o.members) {
        if (m.object)
            collectIds(*m.object, ids);
        for (const auto &x : m.objects)
            collectIds(*x, ids);
    }
}

class Generator {
public:
    Generator(const zml::Document &doc, const CodegenOptions &o) : m_doc(doc), m_o(o)
    {
        if (doc.root)
            collectIds(*doc.root, m_ids);
        for (const zml::Import &i : doc.imports) {
            if (!i.qualifier.empty())
                ++m_qualifiers[i.qualifier];
            if (i.versionMajor >= 0)
                m_versionedImports = true;
        }
    }

    CodegenResult run()
    {
        if (m_doc.root)
            object(*m_doc.root, Place::DocumentRoot);
        CodegenResult r;
        r.interpreted = std::move(m_interpreted);
        r.compiled = std::move(m_compiled);
        std::ostringstream out;
        std::string rootAt = m_o.fileName;
        if (m_doc.root && m_doc.root->loc.line)
            rootAt += ":" + std::to_string(m_doc.root->loc.line) + ":" + std::to_string(m_doc.root->loc.column);
        out << "#include <zmlruntime.h>\n\nnamespace {\n\nconst char kFileName[] = "
            << cppString(m_o.fileName) << ";\n"
            << "zmlcrt::RootSite rootSite{" << cppString(rootAt) << "};\n\n"
            << m_sites << "\n}  // namespace\n\n"
            << m_functions;
        r.code = out.str();
        return r;
    }

private:
    const zml::Document &m_doc;
    const CodegenOptions &m_o;
    std::set<std::string> m_ids;
    std::map<std::string, int> m_qualifiers;
    bool m_versionedImports = false;
    std::vector<CompiledBinding> m_compiled;
    std::vector<InterpretedBinding> m_interpreted;
    std::string m_sites;
    std::string m_functions;

    enum class Place { Nested, DocumentRoot, InlineRoot };

    // The root of the document and those of its inline components may run their
    // bindings in contexts of their own (the engine's layers of a document type).
    void object(const zml::ObjectDef &o, Place place)
    {
        for (const zml::Member &m : o.members) {
            if ((m.kind == zml::MemberKind::Assignment || m.kind == zml::MemberKind::Property) &&
                m.valueKind == zml::ValueKind::Script && m.script)
                script(*m.script, place);
            if (m.object)
                object(*m.object, m.kind == zml::MemberKind::Component ? Place::InlineRoot : Place::Nested);
            for (const auto &x : m.objects)
                object(*x, Place::Nested);
        }
    }

    void script(const zml::Script &s, Place place)
    {
        if (isLiteral(s))
            return;  // written once, never a binding
        if (place == Place::InlineRoot) {
            // Their context sits between the using object's and their own ids: left to
            // the engine, which knows it.
            m_interpreted.push_back({s.loc, "a binding of an inline component's root"});
            return;
        }
        const bool root = place == Place::DocumentRoot;
        if (!s.expr) {
            m_interpreted.push_back({s.loc, "a block body"});
            return;
        }
        const std::string fn = "verdant_binding_" + m_o.unitName + "_" + std::to_string(s.functionIndex);
        Function f(m_o, m_ids, m_qualifiers, m_versionedImports, "s" + std::to_string(s.functionIndex));
        Val v;
        try {
            v = f.compile(*s.expr);
        } catch (const Unsupported &u) {
            m_interpreted.push_back({u.loc, u.reason});
            return;
        }
        std::string type;
        switch (v.ty) {
        case Ty::Double: type = "ZMetaTypeId::Double"; break;
        case Ty::Bool: type = "ZMetaTypeId::Bool"; break;
        case Ty::Int: type = "ZMetaTypeId::Int"; break;
        case Ty::String: type = "ZMetaTypeId::ZString"; break;
        default: type = "ZMetaTypeId::ZVariant"; break;
        }
        m_sites += "zmlcrt::ScopeCache scope" + std::to_string(s.functionIndex) + ";\n" + f.sites;
        std::ostringstream out;
        out << "// " << m_o.fileName << ":" << s.loc.line << ":" << s.loc.column << "\n"
            << "void " << fn << "(ZZmlCompiledContext *context, void *result, void **)\n{\n"
            << "    zmlcrt::Frame f(context, kFileName, " << (root ? "&rootSite" : "nullptr") << ", &scope"
            << s.functionIndex << ");\n"
            << f.body << "    zmlcrt::store<" << cppType(v.ty) << ">(result, "
            << (v.ty == Ty::Var && isTemp(v.code) ? "std::move(" + v.code + ")" : v.code) << ");\n}\n\n";
        m_functions += out.str();
        m_compiled.push_back({s.functionIndex, type, fn});
    }
};

}  // namespace

CodegenResult generateBindings(const zml::Document &doc, const CodegenOptions &options)
{
    Generator g(doc, options);
    CodegenResult r = g.run();
    std::sort(r.compiled.begin(), r.compiled.end(),
              [](const CompiledBinding &a, const CompiledBinding &b) { return a.functionIndex < b.functionIndex; });
    return r;
}

}  // namespace zmlc
