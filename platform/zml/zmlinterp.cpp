// The interpreter of binding and handler scripts, with the expression semantics of
// docs/ZML.md: double arithmetic, strict and loose equality, operands returned by
// && || ??, optional chaining, `as`, truthiness, the Math / Number / Zu built-ins.
#include "zmlprivate_p.h"
#include "zmlruntime.h"
#include "zmlparser.h"

#include <zcolor.h>
#include <zglobal.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// The run-time library (zmlruntime.h): the parts compiled once, here, for the
// interpreter and for every compiled unit.

namespace zmlcrt {

// The type id that marks a variant holding a script reference. The static is initialised on the
// first call and the id is the same from then on. The interpreter's function of the same name
// forwards here, so both sides recognise one another's references.
int scriptRefTypeId()
{
    static const int id = ZMetaType::registerType("ZZmlScriptRef");
    return id;
}

// Brings the arguments to the kinds chooseOverload() worked out, writing over them in place.
// Arguments past the end of the type list are left alone. An entry of -1 marks an enumeration
// parameter: a double 2.0 becomes the int 2 there, while anything that is not a double is passed
// as it is.
void convertArguments(ZVariant *args, std::size_t argc, const std::vector<int> &parameterTypes)
{
    // The types are read once: writing an argument cannot change them.
    const int *types = parameterTypes.data();
    const std::size_t n = std::min(argc, parameterTypes.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int tid = types[i];
        ZVariant &a = args[i];
        if (tid == -1) {
            // A number that is not an int already is a double.
            if (a.holds<double>())
                a = a.toInt();
            continue;
        }
        if (tid == ZMetaTypeId::ZVariant || a.typeId() == tid)
            continue;
        // A conversion that fails is no error here: the argument keeps its first value and the
        // call goes ahead with it. The result goes to a separate variant so that a failed attempt
        // cannot spoil the argument.
        bool ok = false;
        ZVariant c = a.convertedTo(tid, &ok);
        if (ok)
            a = c;
    }
}

// The out-of-line step behind a compiled read. The set is used without a test, so a caller whose
// context has a null capture() must not come here. The value is handed on by address and has to
// live until the call returns.
void recordRead(ZZmlInternal::CaptureSet *set, ZObject *sender, int signal, int property, const ZVariant &value,
                ZMetaProperty::Reader reader)
{
    set->add(sender, signal, property, &value, reader);
}

namespace {
// Hands `call` the argument pointers a method's meta-call takes: argv[0] the result,
// then the arguments.
template <class Call>
bool withArgv(ZVariant *out, Args args, Call call)
{
    // Up to eight arguments need no allocation. The array has nine places because the result takes
    // the first: a call with 8 arguments fills argv[0] to argv[8], and one with 9 moves to a heap
    // array of 10.
    constexpr std::size_t kInline = 8;
    ZVariant *inlineArgv[kInline + 1];
    std::vector<ZVariant *> heapArgv;
    ZVariant **argv = inlineArgv;
    if (args.count > kInline) {
        heapArgv.resize(args.count + 1);
        argv = heapArgv.data();
    }
    argv[0] = out;
    for (std::size_t i = 0; i < args.count; ++i)
        argv[i + 1] = &args.values[i];
    return call(argv);
}
}  // namespace

// Calls a method by its absolute index and returns what the meta-call says about success. The
// method is given pointers to the caller's own variants, not copies, so they must outlive the
// call, and they must have been converted to the parameter types beforehand.
bool invokeMethod(ZObject *o, int method, ZVariant *out, Args args)
{
    return withArgv(out, args,
                    [&](ZVariant **argv) { return ZMetaObject::metacall(o, ZMetaCall::InvokeMetaMethod, method, argv); });
}

// The text a value has in a script. Colours are taken out first: a valid one gives its name, an
// invalid one the fixed text of a fully transparent colour. Script references have no case here;
// the interpreter puts its own toText() in front for them.
std::string toText(const ZVariant &v)
{
    if (auto c = v.get<ZColor>())
        return c->isValid() ? c->name() : std::string("#00000000");
    return v.toString().toStdString();
}

// The tests run from the particular to the general, and what none of them claims is "object". That
// covers null, as script authors expect, and also lists, maps and colours. A URL counts as a
// string.
const char *typeOf(const ZVariant &v)
{
    if (v.isUndefined())
        return "undefined";
    if (v.holds<bool>())
        return "boolean";
    if (isNumberValue(v))
        return "number";
    if (isString(v) || isUrl(v))
        return "string";
    return "object";
}

// Numbers are settled before the type ids are compared, because an int 1 and a double 1.0 have
// different ids and must still be equal. NaN is unequal to itself through the double comparison.
// Null and undefined each equal only themselves, and other values of different types are unequal
// whatever their text.
bool strictEquals(const ZVariant &a, const ZVariant &b)
{
    if (isNumberValue(a) && isNumberValue(b))
        return toNumber(a) == toNumber(b);
    if (a.isUndefined() || b.isUndefined())
        return a.isUndefined() && b.isUndefined();
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() != b.typeId())
        return false;
    if (isObjectValue(a))
        return a.toObject() == b.toObject();
    // References are equal when they share one payload. Two references built separately are
    // different values here, even if they name the same type.
    if (isRef(a))
        return a.user()->data.get() == b.user()->data.get();
    return a == b;
}

// Null and undefined equal each other and nothing else. Values of one type, and an int with a
// double, go to strictEquals(). A colour against text compares colours, so the text is parsed
// first and two spellings of one colour are equal. What remains, such as a bool with a number, is
// compared as numbers.
bool looseEquals(const ZVariant &a, const ZVariant &b)
{
    if (a.isNullish() || b.isNullish())
        return a.isNullish() && b.isNullish();
    if (a.typeId() == b.typeId() || (isNumberValue(a) && isNumberValue(b)))
        return strictEquals(a, b);
    if (a.holds<ZColor>() && (isString(b) || isUrl(b)))
        return *a.get<ZColor>() == ZColor::fromString(toText(b));
    if (b.holds<ZColor>() && (isString(a) || isUrl(a)))
        return *b.get<ZColor>() == ZColor::fromString(toText(a));
    if ((isString(a) || isUrl(a)) && (isString(b) || isUrl(b)))
        return toText(a) == toText(b);
    // This has to stand before the numeric comparison below: an object paired with a value of
    // another type is unequal and must not be turned into a number.
    if (isObjectValue(a) || isObjectValue(b))
        return false;
    return toNumber(a) == toNumber(b);
}

// The operator is coded as 0 for <, 1 for >, 2 for <= and 3 for >=; the interpreter's binary()
// passes the same codes. Two strings compare by their bytes, so "10" < "9" is true. Any other pair
// compares as numbers, and a NaN on either side makes all four answers false.
bool compare(int op, const ZVariant &a, const ZVariant &b)
{
    if (isString(a) && isString(b)) {
        int c = toText(a).compare(toText(b));
        return op == 0 ? c < 0 : op == 1 ? c > 0 : op == 2 ? c <= 0 : c >= 0;
    }
    double x = toNumber(a), y = toNumber(b);
    return op == 0 ? x < y : op == 1 ? x > y : op == 2 ? x <= y : x >= y;
}

// Rounds halves towards positive infinity, unlike std::round: 2.5 gives 3 and -2.5 gives -2. Zero,
// the infinities and NaN come back as they are, which also keeps the sign of a negative zero.
double jsRound(double x)
{
    if (!std::isfinite(x) || x == 0)
        return x;
    if (std::fabs(x) >= 4503599627370496.0)  // 2^52: already whole
        return x;
    // The fraction is compared with 0.5 instead of taking floor(x + 0.5), whose sum can itself
    // round up: 0.49999999999999994 must give 0. For -2.5 the floor is -3, the difference 0.5, and
    // the result -2. For -0.3 the floor is -1, the difference 0.7, and the zero reached is
    // returned as -0.0.
    double r = std::floor(x);
    if (x - r >= 0.5)
        r += 1;
    if (r == 0 && x < 0)
        return -0.0;
    return r;
}

// The factor is a ratio in scripts and a whole percentage for ZColor: 1.1 becomes 110. NaN stands
// for a factor that was not given and selects 1.5 for lighter and 2.0 for darker, that is 150 and
// 200.
ZColor lighterOrDarker(const ZVariant &colour, double f, bool lighter)
{
    ZColor c = colour.toColor();
    if (std::isnan(f))
        f = lighter ? 1.5 : 2.0;
    // Clamping comes before the multiplication so that the percentage fits an int: the largest is
    // 1e6 * 100 = 100000000. Without it a huge or infinite factor would overflow the conversion.
    int factor = static_cast<int>(std::lround(std::clamp(f, -1e6, 1e6) * 100));
    return lighter ? c.lighter(factor) : c.darker(factor);
}

// Runs a string method by name. False means that there is no method of that name and `out` is
// untouched, so the caller can go on to other kinds of method. The text is taken by value because
// the case conversions edit it in place, byte by byte; the cast to unsigned char is required, as
// std::toupper and std::tolower are undefined for negative values.
bool textMethod(const std::string &name, std::string t, const std::string &a0, ZVariant &out)
{
    if (name == "toUpperCase" || name == "toLowerCase") {
        for (char &c : t)
            c = static_cast<char>(name == "toUpperCase" ? std::toupper(static_cast<unsigned char>(c))
                                                        : std::tolower(static_cast<unsigned char>(c)));
        out = ZString(t);
    } else if (name == "startsWith") {
        out = t.starts_with(a0);
    } else if (name == "endsWith") {
        out = t.ends_with(a0);
    } else if (name == "includes") {
        out = t.find(a0) != std::string::npos;
    } else if (name == "indexOf") {
        // find() gives a byte position. The part before the match is measured with ZText::length()
        // so that the result counts as `length` and indexing do, which also go through ZText. No
        // match gives -1.
        auto p = t.find(a0);
        out = p == std::string::npos ? -1 : static_cast<int>(ZText::length(std::string_view(t).substr(0, p)));
    } else if (name == "trim") {
        // Both ends are found before cutting: for "  ab " the first is 2 and the last is 3, so two
        // bytes from 2 are kept. A text of nothing but blanks has no first position and must give
        // the empty string, since substr() would throw on npos.
        auto b = t.find_first_not_of(" \t\n\r");
        auto e = t.find_last_not_of(" \t\n\r");
        out = ZString(b == std::string::npos ? std::string() : t.substr(b, e - b + 1));
    } else {
        return false;
    }
    return true;
}

// False means the digit count is outside 0 to 100; valueMethod() turns that into its answer 2,
// which callers report as a RangeError.
bool toFixed(double x, int digits, ZVariant &out)
{
    if (digits < 0 || digits > 100)
        return false;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.*f", digits, x);
    out = ZString(buf);
    return true;
}

bool numberIsInteger(const ZVariant &v)
{
    double x = toNumber(v);
    return isNumberValue(v) && std::isfinite(x) && x == std::trunc(x);
}

// Decides whether + joins texts or adds numbers. One operand of a text-like kind is enough:
// strings, URLs, colours, objects and lists. The interpreter and the compiled code both ask here,
// so the two cannot disagree about an addition.
bool addsAsText(const ZVariant &a, const ZVariant &b)
{
    return isString(a) || isString(b) || isUrl(a) || isUrl(b) || a.holds<ZColor>() || b.holds<ZColor>() ||
           isObjectValue(a) || isObjectValue(b) || isList(a) || isList(b);
}

// Reads a member that the library knows of a string, list, map or colour. The return value tells
// whether the base and name were dealt with, not whether the member exists: an absent map key or
// an unknown colour member answers true with undefined. On false the caller has further kinds to
// try, such as registered value types.
bool valueMember(const ZVariant &base, std::string_view name, ZVariant &out)
{
    if (name == "length") {
        if (auto t = base.get<ZString>()) {
            out = static_cast<int>(ZText::length(t->view()));
            return true;
        }
        if (auto li = base.get<std::shared_ptr<ZVariantList>>()) {
            out = static_cast<int>((*li)->size());
            return true;
        }
    }
    // Maps come after the `length` test, which concerns strings and lists alone, so `length` on a
    // map is looked up as an ordinary key. A copy of the stored value is returned.
    if (auto m = base.get<std::shared_ptr<ZVariantMap>>()) {
        auto it = (*m)->find(std::string(name));
        out = it == (*m)->end() ? ZVariant() : it->second;
        return true;
    }
    if (auto c = base.get<ZColor>()) {
        // The components most read are told by their one letter.
        const char letter = name.size() == 1 ? name[0] : '\0';
        if (letter == 'r') out = static_cast<double>(c->redF());
        else if (letter == 'g') out = static_cast<double>(c->greenF());
        else if (letter == 'b') out = static_cast<double>(c->blueF());
        else if (letter == 'a') out = static_cast<double>(c->alphaF());
        else if (name == "hslHue") out = static_cast<double>(c->hslHueF());
        else if (name == "hslSaturation") out = static_cast<double>(c->hslSaturationF());
        else if (name == "hslLightness") out = static_cast<double>(c->lightnessF());
        else if (name == "valid") out = c->isValid();
        else out = ZVariant();
        return true;
    }
    return false;
}

// Element access for lists and strings. A list index must be whole and in range: for three
// elements 0, 1 and 2 are read, while -1, 1.5, 3 and NaN give undefined, not an error. On a string
// a key that is no number answers false, so that text["length"] can be read as a member by the
// caller.
bool indexValue(const ZVariant &base, const ZVariant &key, ZVariant &out)
{
    if (auto li = base.get<std::shared_ptr<ZVariantList>>()) {
        double d = toNumber(key);
        if (d >= 0 && d < static_cast<double>((*li)->size()) && d == std::floor(d))
            out = (**li)[static_cast<std::size_t>(d)];
        else
            out = ZVariant();
        return true;
    }
    if (isString(base) && isNumberValue(key)) {
        double d = toNumber(key);
        const std::string_view t = base.get<ZString>()->view();
        // Comparing with the byte size is a coarse bound that also keeps the cast in range. A text
        // with multi-byte characters has fewer characters than bytes, so an index can pass this
        // test and still lie past the last character; the test of `at` afterwards is for that
        // case.
        const std::size_t at = d >= 0 && d < static_cast<double>(t.size()) && d == std::floor(d)
                                   ? ZText::offset(t, static_cast<std::size_t>(d))
                                   : t.size();
        if (at < t.size())
            out = ZString(t.substr(at, ZText::characterBytes(t, at)));
        else
            out = ZVariant();
        return true;
    }
    return false;
}

// Compares a name with the part of the signature before its bracket. The bracket test keeps "set"
// from matching "setAll(int)". Reading sig[n] stays inside the string, because n equal characters
// have been seen by then.
bool methodNamed(const ZMetaObject *mo, int index, const char *name)
{
    ZMetaMethod m = mo->method(index);
    const char *sig = m.methodSignature();
    if (!sig)
        return false;
    std::size_t n = std::strlen(name);
    return std::strncmp(sig, name, n) == 0 && sig[n] == '(';
}

// Finds a method by name and argument count. Returns 1 when nothing has the name, 2 when no
// candidate takes that many arguments and 3 when one was chosen; `method` is -1 unless the answer
// is 3. Callers build their error messages from these numbers, and the call sites store them as
// their state.
int chooseOverload(const ZMetaObject *mo, std::string_view name, int argc, int &method,
                          std::vector<int> &parameterTypes)
{
    parameterTypes.clear();
    method = -1;
    std::vector<int> candidates = mo->indexesOfMethodName(name);
    if (candidates.empty())
        return 1;
    // The first candidate with a fitting count wins. The types of the arguments play no part, so
    // of two overloads with equal counts the one listed earlier is called.
    for (int i : candidates)
        if (mo->method(i).parameterCount() == argc) {
            method = i;
            break;
        }
    if (method < 0)
        return 2;
    // A type name the registry does not know comes back as Void. It may be an enumeration of this
    // class: "Scope::Theme" is cut to "Theme" and looked up, and -1 is noted if it is found.
    // Otherwise the ZVariant id is noted, which makes convertArguments() pass the argument
    // unchanged.
    for (const std::string &type : mo->method(method).parameterTypes()) {
        int tid = ZMetaType::fromName(type);
        if (tid == ZMetaTypeId::Void) {
            // An enumeration parameter ("Theme", "Scope::Theme") takes a whole number.
            std::string_view t = type;
            if (auto sep = t.rfind("::"); sep != std::string_view::npos)
                t = t.substr(sep + 2);
            tid = mo->indexOfEnumerator(t) >= 0 ? -1 : static_cast<int>(ZMetaTypeId::ZVariant);
        }
        parameterTypes.push_back(tid);
    }
    return 3;
}

// Fills a call site with the method for this object's class, or leaves it alone when the earlier
// choice still holds. A failed search is remembered through the state as well, so a site that
// names no method does not search again for the same class.
void chooseMethod(MethodSite &s, const ZObject *o, const ZMetaObject *mo)
{
    // A compiled-in table stays what it was, and no other meta-object comes to have
    // its address: it is told by its address alone. A document's own may be freed and
    // its memory reused, so the method chosen in it is checked by name.
    if (s.mo == mo && s.fixed)
        return;
    // For a meta-object that can be freed, the same address is not enough: the method table, its
    // size and the superclass must match too, and the chosen index must still carry the name. In
    // states 1 and 2 no method was chosen, so there is no name to compare.
    if (s.mo == mo && mo->m_methods == s.table && mo->m_methodCount == s.count && mo->m_superClass == s.super &&
        (s.state != 3 || methodNamed(mo, s.method, s.name)))
        return;
    s.fixed = o->dynamicMetaObject() == nullptr;
    s.mo = mo;
    s.table = mo->m_methods;
    s.count = mo->m_methodCount;
    s.super = mo->m_superClass;
    s.state = chooseOverload(mo, s.name, s.argc, s.method, s.parameterTypes);
    // The class serving the method is the first one up from the object's own whose
    // methods start at or before it, as ZMetaObject::metacall finds it.
    s.call = nullptr;
    s.local = -1;
    // Only compiled-in classes get the direct function below. The meta-object of a document's
    // class may be freed, so its methods keep s.call null and go through the general meta-call.
    if (s.state != 3 || !s.fixed || s.method < 0)
        return;
    // With a class whose methods start at 10 and number 4, method 11 is served there as local
    // index 1, while method 7 belongs to a superclass and the walk goes on. The first class
    // starting at or below the index ends the search; if the index is beyond its count, s.call
    // stays null and the general call is used.
    for (const ZMetaObject *c = mo; c; c = c->m_superClass) {
        const int off = c->methodOffset();
        if (s.method < off)
            continue;
        if (s.method - off < c->m_methodCount) {
            s.call = c->m_staticMetacall;
            s.local = s.method - off;
        }
        return;
    }
}

// The functions callable with no object in front. False means the name is none of them. The caller
// supplies `text`, because the interpreter can print type references and the compiled code cannot.
// A missing argument counts as NaN, so isNaN() is true, but Number() gives 0 and String() the
// empty string.
bool globalFunction(std::string_view name, const ZVariant *args, std::size_t count, ZVariant &out,
                           std::string (*text)(const ZVariant &))
{
    double x = count == 0 ? std::numeric_limits<double>::quiet_NaN() : toNumber(args[0]);
    if (name == "isNaN") {
        out = std::isnan(x);
    } else if (name == "isFinite") {
        out = std::isfinite(x);
    } else if (name == "Number") {
        out = count == 0 ? 0.0 : x;
    } else if (name == "String") {
        out = ZString(count == 0 ? std::string() : text(args[0]));
    } else if (name == "Boolean") {
        out = count != 0 && truthy(args[0]);
    } else if (name == "parseFloat" || name == "parseInt") {
        // Both parsers skip leading blanks and read as much as fits, so "12px" gives 12. If the
        // end pointer has not moved nothing was read, and the result is NaN. parseInt reads base
        // 10 and takes no notice of a second argument.
        std::string t = count == 0 ? std::string() : text(args[0]);
        const char *b = t.c_str();
        while (*b == ' ' || *b == '\t' || *b == '\n')
            ++b;
        char *end = nullptr;
        double d = name == "parseInt" ? static_cast<double>(std::strtoll(b, &end, 10)) : std::strtod(b, &end);
        out = end == b ? std::numeric_limits<double>::quiet_NaN() : d;
    } else {
        return false;
    }
    return true;
}

// What indexIn could not settle inline: an index among a document's own properties
// is kept for a table of the same shape only under the same name.
int PropertySite::indexInOther(ZObject *o, const ZMetaObject *m)
{
    // The kept index is reused only if it lies in the class's own part of the table. An inherited
    // index is below `offset` and has no entry in m_properties, so the subtraction would leave the
    // array; the order of the tests prevents that. In all other cases the search is made anew.
    if (sameShape(m, mo, table, count, super) && index >= offset &&
        std::strcmp(m->m_properties[index - offset].name, name) == 0)
        return index;
    return find(o, m);
}


// Records the first failure of the run and ignores later ones, which are often consequences of it.
// It returns undefined so that callers can end with `return fail(...)`. The caller's own code goes
// on running, so it must look at `failed` before using a result. A location without a line is
// reported by file name alone.
ZVariant Frame::fail(Loc l, const std::string &message)
{
    if (!failed) {
        std::string where = m_file;
        if (l.line)
            where += ":" + std::to_string(l.line) + ":" + std::to_string(l.column);
        ctx->setError(where + ": " + message);
    }
    failed = true;
    return ZVariant();
}

// Reads `base.Qualifier.Type`. The same spelling can mean an attached object of a type imported
// under a qualifier, or two ordinary member reads. A property of the object named like the
// qualifier wins, and a base that is no object can only be the second case.
ZVariant Frame::qualifiedAttached(const ZVariant &base, PropertySite &qualifier, AttachedSite &type, Loc lq, Loc lt)
{
    ZObject *o = isObjectValue(base) ? base.toObject() : nullptr;
    if (!o || qualifier.indexIn(o) >= 0) {
        // Not the qualifier but a value's member: that member's own `.Type`.
        ZVariant v = member(base, qualifier, true, lq);
        if (failed)
            return v;
        // The type name is the full "T.Overlay". Skipping the length of the qualifier and the dot,
        // 1 + 1 characters for "T", leaves "Overlay". The site points into that string and owns
        // nothing.
        PropertySite s{type.typeName + std::strlen(qualifier.name) + 1};
        return member(v, s, true, lt);
    }
    if (ZObject *a = type.of(ctx, o))
        return ZVariant(a);
    return fail(lt, std::string("TypeError: ") + type.typeName + " has no attached properties");
}

// The attached object that `Type.member` means when no carrier is written: the one of the object
// holding the binding. A null result has its failure recorded already, so the caller just has to
// stop.
ZObject *Frame::attachedOfScope(AttachedSite &site, const char *member, Loc l)
{
    ZObject *sc = scope();
    if (!sc) {
        fail(l, std::string("TypeError: ") + site.typeName + "." + member + " needs an object to attach to");
        return nullptr;
    }
    ZObject *a = site.of(ctx, sc);
    if (!a)
        fail(l, std::string("TypeError: ") + site.typeName + " has no attached properties (" + site.typeName +
                    "." + member + ")");
    return a;
}

// Member access of compiled code, and the counterpart of Evaluator::member(). Null, undefined and
// script references fail, while an unknown member of a plain value is undefined. `owner` is given
// when the value was read from a property of an object, and it opens the way to the members of
// registered value types.
ZVariant Frame::member(const ZVariant &base, PropertySite &s, bool capital, Loc l, ZObject *owner)
{
    const char *name = s.name;
    if (base.isNullish())
        return fail(l, std::string("TypeError: Cannot read property '") + name + "' of " +
                           (base.isNull() ? "null" : "undefined"));
    if (isRef(base))
        return unsupportedReference(l);
    if (isObjectValue(base)) {
        ZObject *o = base.toObject();
        if (!o)
            return fail(l, std::string("TypeError: Cannot read property '") + name + "' of null");
        return objectMember(o, s, capital, l);
    }
    // A value type's value (a font, an icon group) read from a property: its member,
    // read from the value itself by the members the value type registered. Reading
    // the property made it a dependency already; a member the type does not have
    // reads as undefined. The members of values valueMember knows are none of
    // theirs, so those are asked first.
    if (base.holds<ZFont>() || base.user()) {
        if (owner)
            return valueTypeMember(base, s);
        return fail(l, std::string("TypeError: the member '") + name +
                           "' of this value cannot be read by a compiled binding");
    }
    ZVariant out;
    if (valueMember(base, std::string_view(name, s.length), out))
        return out;
    // Any other value read from a property may be of a type registered as a value type.
    if (owner)
        return valueTypeMember(base, s);
    return ZVariant();
}

// Lists and strings answer by position first. Anything else is treated as a member whose name is
// the text of the key, so object["width"] reads the same property as object.width.
ZVariant Frame::index(const ZVariant &base, const ZVariant &key, Loc l, ZObject *owner)
{
    if (base.isNullish())
        return fail(l, std::string("TypeError: Cannot read an index of ") + (base.isNull() ? "null" : "undefined"));
    {
        ZVariant out;
        if (indexValue(base, key, out))
            return out;
    }
    // The key is a number or a name that starts with no capital (the compiler sees
    // to that): a member by its text.
    std::string name = toText(key);
    // This site lives for one read, since the name comes from the key and may differ the next
    // time. It points into `name`, which therefore has to stay alive until member() returns.
    PropertySite s{name.c_str()};
    return member(base, s, false, l, owner);
}

// Calls a method on an object from compiled code: choose the overload for the class, convert the
// arguments, then call. The conversion writes into the caller's argument array, so its values must
// not be counted on afterwards.
ZVariant Frame::callMethod(ZObject *o, MethodSite &s, Args args, Loc l)
{
    // The method may destroy objects the run kept at hand.
    forgetKept();
    const ZMetaObject *mo = o->metaObject();
    chooseMethod(s, o, mo);
    if (s.state == 1)
        return fail(l, std::string("TypeError: Property '") + s.name + "' of object " + mo->className() +
                           " is not a function");
    if (s.state == 2)
        return fail(l, std::string("TypeError: ") + mo->className() + "." + s.name + "() does not take " +
                           std::to_string(args.size()) + " arguments");
    convertArguments(args.values, args.count, s.parameterTypes);
    ZVariant out;
    // The short way calls the class's own function with the index local to that class, which
    // avoids walking up from the object's class. It has no failure to report; the general call
    // below does.
    if (s.call) {
        // The class serving the method was found when it was chosen.
        withArgv(&out, args, [&](ZVariant **argv) {
            s.call(o, ZMetaCall::InvokeMetaMethod, s.local, argv);
            return true;
        });
        return out;
    }
    if (!invokeMethod(o, s.method, &out, args))
        return fail(l, std::string("TypeError: calling ") + mo->className() + "." + s.name + "() failed");
    return out;
}

// Methods of plain values, shared by interpreter and compiled code. Returns 0 when `out` holds the
// result, 1 when the value has no such method and 2 when toFixed() was given a bad digit count.
// toString is tested first because each kind of value has it.
int valueMethod(const ZVariant &base, std::string_view name, const ZVariant *args, std::size_t count, ZVariant &out,
                std::string (*text)(const ZVariant &))
{
    if (name == "toString") {
        out = ZString(text(base));
        return 0;
    }
    if (isString(base) || isUrl(base)) {
        std::string a0 = count == 0 ? std::string() : text(args[0]);
        if (textMethod(std::string(name), text(base), a0, out))
            return 0;
    }
    // toFixed() without an argument uses 0 digits, so a number is printed without a fraction.
    if (isNumberValue(base) && name == "toFixed")
        return toFixed(toNumber(base), count == 0 ? 0 : static_cast<int>(toNumber(args[0])), out) ? 0 : 2;
    return 1;
}

// A method call on a value already computed. Objects go to their own methods and other values to
// valueMethod(). Unlike the interpreter, compiled code gives up on a script reference, since it
// has no means to call through one.
ZVariant Frame::callOn(const ZVariant &base, MethodSite &s, Args args, Loc l)
{
    const std::string_view name = s.name;
    if (isRef(base))
        return unsupportedReference(l);
    if (isObjectValue(base)) {
        ZObject *o = base.toObject();
        if (!o)
            return fail(l, std::string("TypeError: Cannot call method '") + s.name + "' of null");
        // An object's own toString method has precedence. Only when its class has no method of
        // that name is the library's text form used.
        if (name == "toString" && o->metaObject()->indexesOfMethodName(name).empty())
            return ZString(toText(base));
        return callMethod(o, s, args, l);
    }
    // A value's text, as toText() gives it, straight from the value (a colour's is
    // its name, made below).
    if (name == "toString" && !base.holds<ZColor>())
        return base.toString();
    // The string methods turn their first argument into text, and toText() here knows no form for
    // a reference. The test comes before the call so that the binding fails instead of searching
    // for a meaningless text.
    if (name != "toString" && (isString(base) || isUrl(base)) && !args.empty() && isRef(args[0]))
        return unsupportedReference(l);
    ZVariant out;
    const int r = valueMethod(base, name, args.values, args.count, out, [](const ZVariant &v) { return toText(v); });
    if (r == 0)
        return out;
    if (r == 2)
        return fail(l, "RangeError: toFixed() digits out of range");
    return fail(l, std::string("TypeError: Property '") + s.name + "' of " + toText(base) + " is not a function");
}

// Resolves a function called by bare name: a method of the scope object, then one of the root
// object, then a global function. There are two sites because the objects usually differ in class,
// and with one they would push each other's choice out on each run.
ZVariant Frame::callBare(MethodSite &onScope, MethodSite &onRoot, Args args, Loc l)
{
    ZObject *sc = scope();
    ZObject *rt = root();
    if (sc) {
        chooseMethod(onScope, sc, sc->metaObject());
        // State 1 alone means that the name is absent. With state 2 the object has the method but
        // not for this many arguments; callMethod() then reports that, and the root object is not
        // tried.
        if (onScope.state != 1)
            return callMethod(sc, onScope, args, l);
    }
    if (rt) {
        chooseMethod(onRoot, rt, rt->metaObject());
        if (onRoot.state != 1)
            return callMethod(rt, onRoot, args, l);
    }
    const std::string name = onScope.name;
    // These three make text of their argument, which cannot be done for a reference in compiled
    // code. The remaining global functions do not ask for a text and need no such test.
    if ((name == "String" || name == "parseFloat" || name == "parseInt") && !args.empty() && isRef(args[0]))
        return unsupportedReference(l);
    ZVariant out;
    if (globalFunction(name, args.values, args.count, out, [](const ZVariant &v) { return toText(v); }))
        return out;
    return fail(l, "TypeError: " + name + " is not a function");
}

ZVariant Frame::notDefined(const NameSite &s, Loc l)
{
    return fail(l, std::string("ReferenceError: ") + s.name + " is not defined");
}

ZVariant Frame::unsupportedReference(Loc l)
{
    return fail(l, "TypeError: a type or namespace held in a value cannot be used by a compiled binding");
}

// Finds the context of the scope object from the cheapest source that has it: the binding's memo,
// then the shared cache, then the object's own data. The flag is set first so that a run without a
// scope object does not try again. An object under destruction is looked up directly and put in
// neither store.
void Frame::findContext()
{
    m_haveContext = true;
    ZObject *sc = scope();
    if (!sc)
        return;
    bool outermost;
    // A binding's memo keeps what it found for its scope object (the binding's scope
    // object is the same on every run): an object's context is fixed when the object
    // is made.
    ZZmlRunMemo *memo = ctx->memo();
    ZZmlContext *kept = memo ? memo->context() : nullptr;
    if (kept && !sc->isBeingDestroyed()) {
        m_context = kept;
        outermost = memo->outermost();
    } else if (m_cache->kept.holds() && m_cache->scope == sc && !sc->isBeingDestroyed()) {
        m_cache->learn.hit();
        m_context = m_cache->context;
        outermost = m_cache->outermost;
    } else {
        const ZZmlInternal::ObjectData *od = ZZmlInternal::objectData(sc);
        m_context = od ? od->context.get() : nullptr;  // the object keeps it
        outermost = m_context && !m_context->parent();
        if (!sc->isBeingDestroyed() && m_cache->learn.take()) {
            // The stamp is taken together with the entry. Once any object begins its destruction
            // the stamp no longer holds, so the cached scope and context pointers are not followed
            // again, even if a new object appears at the same address.
            m_cache->kept.take();
            m_cache->scope = sc;
            m_cache->context = m_context;
            m_cache->outermost = outermost;
        }
    }
    // Written at most once for a memo, the first time a context is found. A scope object without a
    // context leaves the memo empty, because keepContext() must not be given null.
    if (memo && !kept && m_context && !sc->isBeingDestroyed()) {
        // The memo starts with the context: ids kept before it are looked up again.
        memo->forgetIds();
        forgetKept();
        memo->keepContext(m_context, outermost);
    }
    // A context's parent is fixed when it is made; its context object may change.
    m_simple = m_context && outermost && !m_context->contextObject();
}

// The general case of +. The reference test must come after the choice between text and numbers
// and before toText(): joining a reference to a text is refused here, where the interpreter would
// print the name of the type.
ZVariant Frame::addOther(const ZVariant &a, const ZVariant &b, Loc l)
{
    if (!addsAsText(a, b))
        return toNumber(a) + toNumber(b);
    if (isRef(a) || isRef(b))
        return unsupportedReference(l);
    return ZString(toText(a) + toText(b));
}

}  // namespace zmlcrt

namespace ZZmlInternal {

using zml::Expr;
using zml::ExprKind;
using zml::Op;
using zml::Stmt;
using zml::StmtKind;

// Forwards to the run-time library, so that a reference made by makeRef() carries the id that
// compiled code tests for.
int scriptRefTypeId()
{
    return zmlcrt::scriptRefTypeId();
}

namespace {

// ---------------------------------------------------------------------------
// The Zu namespace: the framework-wide enumerations documents name as Zu.X.

const char *const kOrientationKeys[] = {"Horizontal", "Vertical"};
// Each value array pairs with the key array before it by position, so an addition has to be made
// in both at the same place, and the count in kZuEnums raised with it.
const int kOrientationValues[] = {1, 2};
const char *const kRoleKeys[] = {"DisplayRole", "DecorationRole", "EditRole", "ToolTipRole", "UserRole"};
const int kRoleValues[] = {0, 1, 2, 3, 256};
const char *const kCheckKeys[] = {"Unchecked", "PartiallyChecked", "Checked"};
const int kCheckValues[] = {0, 1, 2};
const char *const kAlignKeys[] = {"AlignLeft", "AlignRight", "AlignHCenter", "AlignJustify", "AlignTop",
                                  "AlignBottom", "AlignVCenter", "AlignCenter"};
// These are single bits meant to be combined, and the last is a combination itself: AlignCenter
// 0x84 is AlignVCenter 0x80 with AlignHCenter 0x4.
const int kAlignValues[] = {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x84};
const char *const kDirectionKeys[] = {"LeftToRight", "RightToLeft"};
const int kDirectionValues[] = {0, 1};
const char *const kEdgeKeys[] = {"TopEdge", "LeftEdge", "RightEdge", "BottomEdge"};
const int kEdgeValues[] = {0x1, 0x2, 0x4, 0x8};
// The number in each row is the length of its two arrays. Too large a number would read past them,
// and too small a one would hide the last keys from documents.
const ZMetaEnumData kZuEnums[] = {
    {"Orientation", 0, 2, kOrientationKeys, kOrientationValues},
    {"ItemDataRole", 0, 5, kRoleKeys, kRoleValues},
    {"CheckState", 0, 3, kCheckKeys, kCheckValues},
    {"Alignment", ZEnumFlags::IsFlag, 8, kAlignKeys, kAlignValues},
    {"LayoutDirection", 0, 2, kDirectionKeys, kDirectionValues},
    {"Edge", ZEnumFlags::IsFlag, 4, kEdgeKeys, kEdgeValues},
};
// A meta-object with enumerations and nothing else, which lets Zu.Horizontal take the same look-up
// path as an enumeration of a real type. The 6 is the number of rows in kZuEnums. Both
// lookupName() and the compiled context's enumValue() use it.
const ZMetaObject kZuNamespace = {"Zu", nullptr, nullptr, 0, kZuEnums, 6, nullptr, 0, nullptr, 0, nullptr};

// ---------------------------------------------------------------------------
// Value helpers

// The conversions, equalities, rounding and extremes of the script language are the
// engine's run-time library (zmlruntime.h), which compiled bindings use as well.
using zmlcrt::isObjectValue;
using zmlcrt::isString;
using zmlcrt::isUrl;
using zmlcrt::jsRound;
using zmlcrt::looseEquals;
using zmlcrt::strictEquals;
using zmlcrt::toInt32;
using zmlcrt::toNumber;

// The reference inside a variant, or null for any other value. The id is compared before the cast
// because the payload is stored without its type. The pointer is borrowed and is good as long as
// something keeps the payload.
const ScriptRef *asRef(const ZVariant &v)
{
    const ZVariantUser *u = v.user();
    if (!u || u->typeId != scriptRefTypeId())
        return nullptr;
    return static_cast<const ScriptRef *>(u->data.get());
}

// Wraps a reference as a script value. The payload is held by a shared pointer, and strictEquals()
// compares references by that pointer.
ZVariant makeRef(std::shared_ptr<ScriptRef> ref)
{
    return ZVariant(ZVariantUser{scriptRefTypeId(), std::move(ref)});
}

// The text form; a type or namespace reference by its name.
std::string toText(const ZVariant &v)
{
    if (const ScriptRef *r = asRef(v))
        return r->type.name.empty() ? "[namespace]" : r->type.name;
    return zmlcrt::toText(v);
}

const char *typeOfName(const ZVariant &v)
{
    return zmlcrt::typeOf(v);
}

// Serves both Math.max and Math.min; `isMax` selects which. Each argument is converted to a number
// first.
double maxOf(const ZVariantList &args, bool isMax)
{
    return zmlcrt::extremumOf(args.begin(), args.end(), isMax, [](const ZVariant &a) { return toNumber(a); });
}

ZColor colorArg(const ZVariant &v) { return v.toColor(); }

// Short means that an optional access met null or undefined. It passes up through the enclosing
// member, index and call nodes untouched, so the rest of the chain is skipped. For `a?.b.c` with a
// null, reading b answers Short, reading c passes it on, and the Chain node makes it undefined.
// Fail means that the script stops.
enum class Status { Ok, Fail, Short };

// Walks the syntax tree of one script and computes its value. Statements go through exec() and
// expressions through eval(), which both stop at the first failure and leave its text in `error`.
// Locals, the returned value and the nesting depth are the state of a run, so a new script needs a
// new evaluator. The scope is held by reference and must outlive it.
class Evaluator {
public:
    explicit Evaluator(const Scope &s) : m_s(s) {}

    std::string error;

    // Runs a script that is either one expression or a block; one with neither succeeds with
    // undefined. A block yields what its `return` gave, or undefined without one. `result` may be
    // null, as for a handler whose value nobody wants, and is not written on failure.
    bool run(const zml::Script &script, ZVariant *result)
    {
        if (script.expr) {
            ZVariant v;
            Status st = eval(*script.expr, v);
            if (st == Status::Fail)
                return false;
            if (result)
                *result = st == Status::Short ? ZVariant() : v;
            return true;
        }
        if (!script.block) {
            if (result)
                *result = ZVariant();
            return true;
        }
        if (!exec(*script.block))
            return false;
        if (result)
            *result = m_returned ? m_returnValue : ZVariant();
        return true;
    }

    // --- used by the compiled-binding context too
    bool lookupName(const std::string &name, const Expr *node, ZVariant &out);

    // Reads a property and, while dependencies are being captured, records its change signal with
    // the value just read. Constant properties and those without a change signal are not recorded,
    // as nothing could announce a change. The read comes first because the record needs the value.
    void readProperty(ZObject *o, int index, ZVariant &out)
    {
        const ZMetaObject *mo = o->metaObject();
        ZMetaProperty p = mo->property(index);
        p.readInto(o, out);
        if (m_s.capture && !p.isConstant()) {
            int sig = p.notifySignalIndex();
            if (sig >= 0)
                recordCapture(m_s.capture, o, sig, index, &out);
        }
    }
    bool callMethod(ZObject *o, const std::string &name, const ZVariantList &args, ZVariant &out, const Expr *where);
    bool memberOfRef(const ScriptRef &ref, const std::string &name, ZVariant &out, const Expr *where);
    // The attached object of a type for a carrier, created if it does not exist yet. Null when the
    // type has no attached properties, which callers report in their own words.
    ZObject *attachedFor(ZObject *carrier, const ResolvedType &t)
    {
        if (!t.attachedEntry)
            return nullptr;
        return attachedObjectFor(carrier, t.attachedEntry, true);
    }
    // Keeps the first message and returns false so that callers can end with it. A script
    // evaluated by an application is located by its own name, any other by its document. Without a
    // node the location is a default one.
    bool fail(const Expr *where, const std::string &msg)
    {
        if (error.empty()) {
            zml::Location loc = where ? where->loc : zml::Location{};
            if (m_s.scriptName)
                error = std::string(m_s.scriptName) + ":" + std::to_string(loc.line) + ":" + std::to_string(loc.column) +
                        ": " + msg;
            else
                error = locationText(m_s.doc, loc) + ": " + msg;
        }
        return false;
    }

private:
    const Scope &m_s;
    // A declared name with its value. All blocks share one list, and look-ups run from its end, so
    // an inner declaration hides an outer one of the same name.
    struct Local {
        std::string name;
        ZVariant value;
        zml::VarKind kind;
    };
    std::vector<Local> m_locals;
    bool m_returned = false;
    ZVariant m_returnValue;
    int m_depth = 0;

    Status failS(const Expr &e, const std::string &msg)
    {
        fail(&e, msg);
        return Status::Fail;
    }

    // ------------------------------------------------------------ statements
    bool exec(const Stmt &s)
    {
        // False means failure. A `return` statement also answers true but sets m_returned, and
        // every enclosing block stops when it sees that flag after a statement.
        switch (s.kind) {
        case StmtKind::Empty: return true;
        case StmtKind::Block: {
            // The length of the list on entry marks where this block's names begin. With two
            // locals before it, a block declaring `let a` and `var b` ends with four; b is set
            // aside, the list is cut back to two, and b is added again as the third.
            std::size_t mark = m_locals.size();
            for (const auto &b : s.body) {
                if (!exec(*b))
                    return false;
                if (m_returned)
                    break;
            }
            // let and const end with their block; var lives on to the end of the script.
            std::vector<Local> keep;
            for (std::size_t i = mark; i < m_locals.size(); ++i)
                if (m_locals[i].kind == zml::VarKind::Var)
                    keep.push_back(std::move(m_locals[i]));
            m_locals.resize(mark);
            for (auto &k : keep)
                m_locals.push_back(std::move(k));
            return true;
        }
        case StmtKind::Var: {
            ZVariant v;
            if (s.expr && eval(*s.expr, v) == Status::Fail)
                return false;
            // A repeated `var` names the same variable: after `var x = 1; var x;` the value is
            // still 1, and an initialiser would overwrite it. `let` and `const` fall through and
            // add a new entry, which hides an outer one.
            if (s.varKind == zml::VarKind::Var) {
                for (auto &l : m_locals)
                    if (l.name == s.name && l.kind == zml::VarKind::Var) {
                        if (s.expr)
                            l.value = v;
                        return true;
                    }
            }
            m_locals.push_back({s.name, v, s.varKind});
            return true;
        }
        case StmtKind::If: {
            ZVariant c;
            if (eval(*s.expr, c) == Status::Fail)
                return false;
            if (zmlcrt::truthy(c))
                return exec(*s.then);
            if (s.otherwise)
                return exec(*s.otherwise);
            return true;
        }
        case StmtKind::Return: {
            ZVariant v;
            if (s.expr && eval(*s.expr, v) == Status::Fail)
                return false;
            m_returned = true;
            m_returnValue = v;
            return true;
        }
        case StmtKind::Expression: {
            ZVariant v;
            return eval(*s.expr, v) != Status::Fail;
        }
        }
        return true;
    }

    // ------------------------------------------------------------ expressions
public:
    Status eval(const Expr &e, ZVariant &out)
    {
        // Limits the recursion so that a deeply nested expression ends in a script error and not
        // in an overflow of the native stack. The count is taken back on the failing path too, so
        // it matches the nesting again when evaluation goes on.
        if (++m_depth > zml::MaxNesting) {
            --m_depth;
            return failS(e, "RangeError: expression too deep");
        }
        Status st = evalInner(e, out);
        --m_depth;
        return st;
    }

private:
    Status evalInner(const Expr &e, ZVariant &out)
    {
        switch (e.kind) {
        case ExprKind::Undefined: out = ZVariant(); return Status::Ok;
        case ExprKind::Null: out = ZVariant::null(); return Status::Ok;
        case ExprKind::True: out = true; return Status::Ok;
        case ExprKind::False: out = false; return Status::Ok;
        case ExprKind::Number: out = e.number; return Status::Ok;
        case ExprKind::String: out = ZString(e.text); return Status::Ok;
        case ExprKind::This:
            out = ZVariant(m_s.scopeObject);
            return Status::Ok;
        case ExprKind::Identifier:
            return lookupName(e.text, &e, out) ? Status::Ok : Status::Fail;
        case ExprKind::Member: {
            ZVariant base;
            Status st = eval(*e.args[0], base);
            // Anything but Ok is passed up as it is. For Short this is what skips the remaining
            // links of an optional chain, so it must not be turned into a value here.
            if (st != Status::Ok)
                return st;
            return member(e, base, e.text, out);
        }
        case ExprKind::Index: {
            ZVariant base, key;
            Status st = eval(*e.args[0], base);
            if (st != Status::Ok)
                return st;
            // The test stands before the key is evaluated: in `a?.[f()]` with a null, f is not
            // called.
            if (e.optional && base.isNullish())
                return Status::Short;
            if ((st = eval(*e.args[1], key)) != Status::Ok)
                return st;
            return index(e, base, key, out);
        }
        case ExprKind::Call: return call(e, out);
        case ExprKind::Unary: {
            ZVariant v;
            Status st = eval(*e.args[0], v);
            if (st != Status::Ok)
                return st;
            switch (e.op) {
            case Op::Neg: out = -toNumber(v); break;
            case Op::Plus: out = toNumber(v); break;
            case Op::Not: out = !zmlcrt::truthy(v); break;
            case Op::BitNot: out = static_cast<double>(~toInt32(toNumber(v))); break;
            case Op::TypeOf: out = ZString(typeOfName(v)); break;
            default: return failS(e, "unknown operator");
            }
            return Status::Ok;
        }
        case ExprKind::Binary: {
            ZVariant a, b;
            Status st = eval(*e.args[0], a);
            if (st != Status::Ok)
                return st;
            if ((st = eval(*e.args[1], b)) != Status::Ok)
                return st;
            return binary(e, e.op, a, b, out);
        }
        case ExprKind::Logical: {
            ZVariant a;
            Status st = eval(*e.args[0], a);
            if (st != Status::Ok)
                return st;
            bool takeLeft = e.op == Op::And ? !zmlcrt::truthy(a) : e.op == Op::Or ? zmlcrt::truthy(a) : !a.isNullish();
            if (takeLeft) {
                out = a;
                return Status::Ok;
            }
            return eval(*e.args[1], out);
        }
        case ExprKind::Conditional: {
            ZVariant c;
            Status st = eval(*e.args[0], c);
            if (st != Status::Ok)
                return st;
            // The operands are condition, then, else. Only the chosen branch is evaluated, so only
            // its properties become dependencies in this run.
            return eval(*e.args[zmlcrt::truthy(c) ? 1 : 2], out);
        }
        case ExprKind::As: {
            ZVariant v;
            Status st = eval(*e.args[0], v);
            if (st != Status::Ok)
                return st;
            return asType(e, v, out);
        }
        case ExprKind::Array: {
            ZVariantList list;
            list.reserve(e.args.size());
            for (const auto &a : e.args) {
                ZVariant v;
                Status st = eval(*a, v);
                if (st == Status::Fail)
                    return st;
                // An element cut short by an optional access still takes its place as undefined,
                // so the positions of the later elements do not shift.
                list.push_back(st == Status::Short ? ZVariant() : v);
            }
            out = list;
            return Status::Ok;
        }
        case ExprKind::Assign: return assign(e, out);
        // The boundary of an optional chain, and the place where Short turns into a proper
        // undefined value. Nodes outside the chain therefore go on computing with undefined.
        case ExprKind::Chain: {
            Status st = eval(*e.args[0], out);
            if (st == Status::Short) {
                out = ZVariant();
                return Status::Ok;
            }
            return st;
        }
        }
        return failS(e, "unknown expression");
    }

    Status binary(const Expr &e, Op op, const ZVariant &a, const ZVariant &b, ZVariant &out)
    {
        switch (op) {
        case Op::Add: {
            if (zmlcrt::addsAsText(a, b))
                out = ZString(toText(a) + toText(b));
            else
                out = toNumber(a) + toNumber(b);
            return Status::Ok;
        }
        case Op::Sub: out = toNumber(a) - toNumber(b); return Status::Ok;
        case Op::Mul: out = toNumber(a) * toNumber(b); return Status::Ok;
        case Op::Div: out = toNumber(a) / toNumber(b); return Status::Ok;
        // The result has the sign of the left operand, as scripts expect: -5 % 3 is -2.
        case Op::Mod: out = std::fmod(toNumber(a), toNumber(b)); return Status::Ok;
        case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
            out = zmlcrt::compare(op == Op::Lt ? 0 : op == Op::Gt ? 1 : op == Op::Le ? 2 : 3, a, b);
            return Status::Ok;
        }
        case Op::Eq: out = looseEquals(a, b); return Status::Ok;
        case Op::Ne: out = !looseEquals(a, b); return Status::Ok;
        case Op::StrictEq: out = strictEquals(a, b); return Status::Ok;
        case Op::StrictNe: out = !strictEquals(a, b); return Status::Ok;
        case Op::BitAnd: out = toInt32(toNumber(a)) & toInt32(toNumber(b)); return Status::Ok;
        case Op::BitOr: out = toInt32(toNumber(a)) | toInt32(toNumber(b)); return Status::Ok;
        case Op::BitXor: out = toInt32(toNumber(a)) ^ toInt32(toNumber(b)); return Status::Ok;
        // The shift is done unsigned because moving a bit into the sign of an int is not defined
        // in older C++. The distance is taken modulo 32, since a shift by the full width or more
        // is undefined: 1 << 33 shifts by 1 and gives 2.
        case Op::Shl: out = static_cast<int>(static_cast<std::uint32_t>(toInt32(toNumber(a))) << (toInt32(toNumber(b)) & 31)); return Status::Ok;
        case Op::Shr: out = toInt32(toNumber(a)) >> (toInt32(toNumber(b)) & 31); return Status::Ok;
        // The result can be larger than an int holds, so it is returned as a double: -1 >>> 0 is
        // 4294967295.
        case Op::UShr: out = static_cast<double>(static_cast<std::uint32_t>(toInt32(toNumber(a))) >> (toInt32(toNumber(b)) & 31)); return Status::Ok;
        default: break;
        }
        return failS(e, "unknown operator");
    }

    // ------------------------------------------------------------ members
    Status member(const Expr &e, const ZVariant &base, const std::string &name, ZVariant &out)
    {
        // Member access tries the kinds of base in a fixed order: null and undefined, references,
        // objects, the built-in value types, then registered ones. An unknown member of a value is
        // undefined, while a member of null or undefined is an error unless the access is
        // optional.
        if (base.isNullish()) {
            if (e.optional)
                return Status::Short;
            return failS(e, "TypeError: Cannot read property '" + name + "' of " +
                                (base.isNull() ? "null" : "undefined"));
        }
        if (const ScriptRef *ref = asRef(base))
            return memberOfRef(*ref, name, out, &e) ? Status::Ok : Status::Fail;
        if (isObjectValue(base)) {
            ZObject *o = base.toObject();
            // A variant can be of the object type and hold no object. That is treated like null:
            // an optional access ends the chain, any other fails.
            if (!o) {
                if (e.optional)
                    return Status::Short;
                return failS(e, "TypeError: Cannot read property '" + name + "' of null");
            }
            return objectMember(e, o, name, out) ? Status::Ok : Status::Fail;
        }
        if (zmlcrt::valueMember(base, name, out))
            return Status::Ok;
        // The members a value type registered, searched by name. One registered without a read
        // function gives undefined.
        if (const auto *vt = valueType(base.typeId())) {
            for (int i = 0; i < vt->memberCount; ++i)
                if (name == vt->members[i].name) {
                    out = vt->members[i].read ? vt->members[i].read(base) : ZVariant();
                    return Status::Ok;
                }
        }
        out = ZVariant();
        return Status::Ok;
    }

    bool objectMember(const Expr &e, ZObject *o, const std::string &name, ZVariant &out)
    {
        const ZMetaObject *mo = o->metaObject();
        int idx;
        ExprCache *cache = exprCache(m_s.doc, e);
        // Kinds cached in the node, for objects of one meta-object: 1 the property's
        // index, 9 no such property but an attached type of the name (its entry in
        // `data`; the document's imports give every evaluation the same type).
        if (cache && cache->key == mo && cache->kind == 9 && cache->data) {
            auto *entry = static_cast<const TypeEntry *>(cache->data);
            if (ZObject *a = attachedObjectFor(o, entry, true)) {
                out = ZVariant(a);
                return true;
            }
            return fail(&e, "TypeError: " + name + " has no attached properties");
        }
        if (cache && cache->key == mo && cache->kind == 1) {
            idx = cache->index;
        } else {
            // An index means something only for the meta-object it was found in, so the two are
            // cached together and compared before reuse. A name that is not found is not cached at
            // this point, because it may still be an attached type.
            idx = mo->indexOfProperty(name);
            if (idx >= 0 && cache) {
                cache->key = mo;
                cache->kind = 1;
                cache->index = idx;
            }
        }
        if (idx >= 0) {
            readProperty(o, idx, out);
            return true;
        }
        // A capitalised name that is no property: the attached object of that type.
        if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z' && m_s.doc) {
            ResolvedType t = m_s.engine->d()->resolveScriptName(*m_s.doc, name);
            if (t.kind == ResolvedType::Namespace) {
                // `item.T` alone is no value yet, as the type name is still to come. The reference
                // remembers the object and the import, and memberOfRef() finishes
                // `item.T.Overlay`. It belongs to one object, so it is built on each evaluation
                // and not stored in the node.
                auto ref = std::make_shared<ScriptRef>();
                ref->kind = ScriptRef::CarrierQualifier;
                ref->type = t;
                ref->importIndex = t.importIndex;
                ref->doc = m_s.doc;
                ref->carrier = o;
                out = makeRef(ref);
                return true;
            }
            if (t.kind != ResolvedType::None) {
                if (t.attachedEntry && cache) {
                    cache->key = mo;
                    cache->kind = 9;
                    cache->data = t.attachedEntry;
                }
                if (ZObject *a = attachedFor(o, t)) {
                    out = ZVariant(a);
                    return true;
                }
                return fail(&e, "TypeError: " + name + " has no attached properties");
            }
        }
        // A name that is neither a property nor a type reads as undefined without an error, and no
        // dependency is recorded for it.
        out = ZVariant();
        return true;
    }

    Status index(const Expr &e, const ZVariant &base, const ZVariant &key, ZVariant &out)
    {
        // The optional form was dealt with before the key was evaluated, so a null base is an
        // error here. What indexValue() does not take is read as a member named by the key's text.
        if (base.isNullish())
            return failS(e, std::string("TypeError: Cannot read an index of ") + (base.isNull() ? "null" : "undefined"));
        if (zmlcrt::indexValue(base, key, out))
            return Status::Ok;
        return member(e, base, toText(key), out);
    }

    // ------------------------------------------------------------ calls
    Status call(const Expr &e, ZVariant &out)
    {
        const Expr &callee = *e.args[0];
        ZVariantList args;
        // Evaluates the arguments from left to right. One cut short by an optional access becomes
        // undefined, so the argument count stays as written, which matters for choosing the
        // overload.
        auto evalArgs = [&]() -> Status {
            args.reserve(e.args.size() - 1);
            for (std::size_t i = 1; i < e.args.size(); ++i) {
                ZVariant v;
                Status st = eval(*e.args[i], v);
                if (st == Status::Fail)
                    return st;
                args.push_back(st == Status::Short ? ZVariant() : v);
            }
            return Status::Ok;
        };
        if (callee.kind == ExprKind::Member) {
            ZVariant base;
            Status st = eval(*callee.args[0], base);
            if (st != Status::Ok)
                return st;
            // The base is examined before the arguments are evaluated: with a null, `a?.f(g())`
            // gives up without calling g.
            if (base.isNullish()) {
                if (callee.optional)
                    return Status::Short;
                return failS(callee, "TypeError: Cannot call method '" + callee.text + "' of " +
                                         (base.isNull() ? "null" : "undefined"));
            }
            if ((st = evalArgs()) != Status::Ok)
                return st;
            return callOn(e, callee.text, base, args, out) ? Status::Ok : Status::Fail;
        }
        // A bare call looks at the methods of the scope object, then the root object, then the
        // global functions. The first object having the name gets the call, and a wrong argument
        // count is an error there, not a reason to look further. Frame::callBare() keeps the same
        // order.
        if (callee.kind == ExprKind::Identifier) {
            if ((evalArgs()) != Status::Ok)
                return Status::Fail;
            // A method of the scope object, then of the document's root.
            for (ZObject *o : {m_s.scopeObject, m_s.context ? m_s.context->rootObject() : nullptr})
                if (o && !o->metaObject()->indexesOfMethodName(callee.text).empty())
                    return callMethod(o, callee.text, args, out, &e) ? Status::Ok : Status::Fail;
            return globalFunction(e, callee.text, args, out) ? Status::Ok : Status::Fail;
        }
        return failS(e, "TypeError: expression is not a function");
    }

    bool callOn(const Expr &e, const std::string &name, const ZVariant &base, const ZVariantList &args, ZVariant &out)
    {
        if (const ScriptRef *ref = asRef(base))
            return callRef(e, *ref, name, args, out);
        if (isObjectValue(base)) {
            ZObject *o = base.toObject();
            if (!o)
                return fail(&e, "TypeError: Cannot call method '" + name + "' of null");
            if (name == "toString" && o->metaObject()->indexesOfMethodName(name).empty()) {
                out = ZString(toText(base));
                return true;
            }
            return callMethod(o, name, args, out, &e);
        }
        // The text function passed in is the interpreter's, so that an argument that is a type
        // reference is printed by name. The answers 0, 1 and 2 mean done, no such method and
        // digits out of range.
        const int r = zmlcrt::valueMethod(base, name, args.data(), args.size(), out,
                                          [](const ZVariant &v) { return toText(v); });
        if (r == 0)
            return true;
        if (r == 2)
            return fail(&e, "RangeError: toFixed() digits out of range");
        return fail(&e, "TypeError: Property '" + name + "' of " + toText(base) + " is not a function");
    }

    bool callRef(const Expr &e, const ScriptRef &ref, const std::string &name, const ZVariantList &args, ZVariant &out)
    {
        // A missing argument reads as NaN, so Math.floor() without one gives NaN and needs no
        // error of its own. max and min take the whole list instead.
        auto num = [&](std::size_t i) { return i < args.size() ? toNumber(args[i]) : std::numeric_limits<double>::quiet_NaN(); };
        switch (ref.kind) {
        case ScriptRef::Math: {
            double x = num(0);
            if (name == "max") out = maxOf(args, true);
            else if (name == "min") out = maxOf(args, false);
            else if (name == "abs") out = std::fabs(x);
            else if (name == "floor") out = std::floor(x);
            else if (name == "ceil") out = std::ceil(x);
            else if (name == "round") out = jsRound(x);
            else if (name == "trunc") out = std::trunc(x);
            else if (name == "sign") out = zmlcrt::mathSign(x);
            else if (name == "sqrt") out = std::sqrt(x);
            else if (name == "pow") out = std::pow(x, num(1));
            else if (name == "sin") out = std::sin(x);
            else if (name == "cos") out = std::cos(x);
            else if (name == "tan") out = std::tan(x);
            else if (name == "atan") out = std::atan(x);
            else if (name == "atan2") out = std::atan2(x, num(1));
            else if (name == "exp") out = std::exp(x);
            else if (name == "log") out = std::log(x);
            else return fail(&e, "TypeError: Math." + name + " is not a function");
            return true;
        }
        case ScriptRef::Number: {
            const ZVariant x = args.empty() ? ZVariant() : args[0];
            if (name == "isNaN") out = zmlcrt::numberIsNaN(x);
            else if (name == "isFinite") out = zmlcrt::numberIsFinite(x);
            else if (name == "isInteger") out = zmlcrt::numberIsInteger(x);
            else return fail(&e, "TypeError: Number." + name + " is not a function");
            return true;
        }
        case ScriptRef::Zu: {
            // Missing colour components count as 0 and a missing alpha as 1, so Zu.rgba(1, 0, 0)
            // is an opaque red. hsla below fills its gaps in the same way.
            if (name == "rgba") {
                auto c01 = [&](std::size_t i, double def) {
                    return zmlcrt::unitFraction(i < args.size() ? toNumber(args[i]) : def);
                };
                out = ZColor::fromRgbF(c01(0, 0), c01(1, 0), c01(2, 0), c01(3, 1));
                return true;
            }
            if (name == "hsla") {
                auto c01 = [&](std::size_t i, double def) {
                    return zmlcrt::unitFraction(i < args.size() ? toNumber(args[i]) : def);
                };
                out = ZColor::fromHslF(c01(0, 0), c01(1, 0), c01(2, 0), c01(3, 1));
                return true;
            }
            if (name == "lighter" || name == "darker") {
                if (args.empty())
                    return fail(&e, "TypeError: Zu." + name + "() needs a colour");
                // NaN tells lighterOrDarker() that no factor was given, and it then uses its own
                // default for the direction.
                const double f = args.size() > 1 ? toNumber(args[1]) : std::numeric_limits<double>::quiet_NaN();
                out = zmlcrt::lighterOrDarker(args[0], f, name == "lighter");
                return true;
            }
            if (name == "color") {
                out = args.empty() ? ZColor() : colorArg(args[0]);
                return true;
            }
            return fail(&e, "TypeError: Zu." + name + " is not a function");
        }
        // The method name is not looked at: every console function writes one warning line with
        // its arguments separated by single blanks, and returns undefined.
        case ScriptRef::Console: {
            std::string line;
            for (std::size_t i = 0; i < args.size(); ++i)
                line += (i ? " " : "") + toText(args[i]);
            zWarning(line);
            out = ZVariant();
            return true;
        }
        case ScriptRef::Qualifier:
        case ScriptRef::CarrierQualifier:
            return fail(&e, "TypeError: " + name + " is not a function");
        case ScriptRef::Type: {
            // For a singleton the call goes to its one instance, which is created if need be. For
            // any other type, `Type.method()` is a method of the attached object of the object
            // holding the script.
            if (ref.type.kind == ResolvedType::Singleton) {
                ZObject *inst = m_s.engine->d()->singleton(ref.type.singleton);
                if (!inst)
                    return fail(&e, "TypeError: singleton " + ref.type.name + " could not be created");
                return callMethod(inst, name, args, out, &e);
            }
            // Unqualified Verdant.method(): a method of the attached object.
            if (m_s.scopeObject) {
                if (ZObject *a = attachedFor(m_s.scopeObject, ref.type))
                    return callMethod(a, name, args, out, &e);
            }
            return fail(&e, "TypeError: " + ref.type.name + "." + name + " is not a function");
        }
        }
        return false;
    }

    bool globalFunction(const Expr &e, const std::string &name, const ZVariantList &args, ZVariant &out)
    {
        if (!zmlcrt::globalFunction(name, args.data(), args.size(), out,
                                    [](const ZVariant &v) { return toText(v); })) {
            // A function held in a name (not supported): name the problem.
            return fail(&e, "TypeError: " + name + " is not a function");
        }
        return true;
    }

    // ------------------------------------------------------------ as
    Status asType(const Expr &e, const ZVariant &v, ZVariant &out)
    {
        // `value as Type` gives the object if it is of the type and null otherwise; a mismatch is
        // no error. Only an unknown type name fails. The resolved type is cached in the node
        // because the name means the same each time for this document.
        ResolvedType t;
        ExprCache *cache = exprCache(m_s.doc, e);
        if (cache && cache->kind == 7 && cache->data) {
            t = *static_cast<const ResolvedType *>(cache->data);
        } else {
            std::string err;
            t = m_s.engine->d()->resolveType(*m_s.doc, e.text, &err);
            if (t.kind == ResolvedType::None)
                return failS(e, err);
            // The prefix keeps these entries apart from others in the same cache. The node stores
            // the address of the entry, so an entry must stay in place for as long as the
            // document's nodes are used.
            auto it = m_s.doc->typeCache.find("as:" + e.text);
            if (it == m_s.doc->typeCache.end()) {
                remember(*m_s.doc, "as:" + e.text, t);
                it = m_s.doc->typeCache.find("as:" + e.text);
            }
            if (cache) {
                cache->kind = 7;
                cache->data = &it->second;
            }
        }
        ZObject *o = v.toObject();
        bool match = false;
        if (o) {
            // A type defined by a document has no native class to test against. Instead the
            // object's own list of document types is searched for this very document. Native types
            // are tested by inheritance.
            if (t.kind == ResolvedType::Document) {
                if (const ObjectData *od = objectData(o); od && od->documentTypes)
                    for (const auto &d : *od->documentTypes)
                        if (d == t.doc)
                            match = true;
            } else if (t.meta) {
                match = o->metaObject()->inherits(t.meta);
            }
        }
        out = match ? ZVariant(o) : ZVariant::null();
        return Status::Ok;
    }

    // ------------------------------------------------------------ assignment
    Status assign(const Expr &e, ZVariant &out)
    {
        // The right side is evaluated before the target, and its value is what the whole
        // expression yields. Locals come first, then properties of the scope object and of the
        // root; ids and context objects cannot be assigned to by bare name.
        const Expr &target = *e.args[0];
        ZVariant value;
        Status st = eval(*e.args[1], value);
        if (st == Status::Fail)
            return st;
        // For a plain `=` this does nothing. For a compound form it replaces the value with the
        // result of the operator: `x += 2` with an old value of 3 stores 5.
        auto combine = [&](const ZVariant &old) -> Status {
            if (e.op == Op::None)
                return Status::Ok;
            ZVariant r;
            Status s2 = binary(e, e.op, old, value, r);
            value = r;
            return s2;
        };
        if (target.kind == ExprKind::Identifier) {
            for (auto it = m_locals.rbegin(); it != m_locals.rend(); ++it)
                if (it->name == target.text) {
                    if (it->kind == zml::VarKind::Const)
                        return failS(e, "TypeError: Assignment to constant variable " + target.text);
                    if (combine(it->value) == Status::Fail)
                        return Status::Fail;
                    it->value = value;
                    out = value;
                    return Status::Ok;
                }
            // A property of the scope object or of the document root.
            for (ZObject *o : {m_s.scopeObject, m_s.context ? m_s.context->rootObject() : nullptr}) {
                if (!o)
                    continue;
                int idx = o->metaObject()->indexOfProperty(target.text);
                if (idx >= 0)
                    return writeTo(e, o, idx, combine, value, out);
            }
            return failS(e, "ReferenceError: " + target.text + " is not defined");
        }
        ZVariant base;
        // An optional target that ends in null, as in `a?.b = 1`, makes the assignment a silent
        // success with nothing written. The right side has been evaluated by then.
        if ((st = eval(*target.args[0], base)) != Status::Ok)
            return st == Status::Short ? Status::Ok : st;
        std::string name = target.text;
        if (target.kind == ExprKind::Index) {
            ZVariant key;
            if (eval(*target.args[1], key) == Status::Fail)
                return Status::Fail;
            name = toText(key);
        }
        ZObject *o = base.toObject();
        if (!o) {
            // `Type.name = value` writes to the attached object of the object holding the script.
            // Other references leave no object here and fail below.
            if (const ScriptRef *ref = asRef(base); ref && ref->kind == ScriptRef::Type && m_s.scopeObject)
                o = attachedFor(m_s.scopeObject, ref->type);
        }
        if (!o)
            return failS(e, "TypeError: Cannot assign to property '" + name + "' of " + toText(base));
        int idx = o->metaObject()->indexOfProperty(name);
        if (idx < 0)
            return failS(e, "TypeError: Cannot assign to non-existent property \"" + name + "\"");
        return writeTo(e, o, idx, combine, value, out);
    }

    template <class Combine>
    Status writeTo(const Expr &e, ZObject *o, int idx, Combine &combine, ZVariant &value, ZVariant &out)
    {
        // The old value of a compound assignment is read directly and not through readProperty(),
        // so `x += 1` does not make the script depend on x.
        if (e.op != Op::None && combine(o->metaObject()->property(idx).read(o)) == Status::Fail)
            return Status::Fail;
        // This test comes before the binding is removed, so a refused write to a read-only
        // property leaves everything as it was.
        ZMetaProperty p = o->metaObject()->property(idx);
        if (!p.isWritable())
            return failS(e, std::string("TypeError: Cannot assign to read-only property \"") + p.name() + "\"");
        // An imperative write replaces the property's binding, as an outside write does.
        removeBinding(o, idx);
        // Warnings name the assignment's own place: in the document, or in the expression
        // an application (the runner) evaluates.
        const std::string site = m_s.scriptName ? std::string(m_s.scriptName) + ":" + std::to_string(e.loc.line) +
                                                      ":" + std::to_string(e.loc.column)
                                                : locationText(m_s.doc, e.loc);
        // writeProperty() is given the place for its warnings, so no error text is set here. A
        // caller of evaluateScript() can thus see a failure with an empty message.
        if (!writeProperty(o, idx, std::string(), value, site))
            return Status::Fail;
        out = value;
        return Status::Ok;
    }
};

// ---------------------------------------------------------------------------

bool Evaluator::lookupName(const std::string &name, const Expr *node, ZVariant &out)
{
    // The order decides what a name means: locals, the signal's parameters, then ids and context
    // objects from the inside out, properties of the scope object, properties of the root, and
    // last the built-ins and types. A document can therefore hide a built-in such as Math with a
    // name of its own.
    for (auto it = m_locals.rbegin(); it != m_locals.rend(); ++it)
        if (it->name == name) {
            out = it->value;
            return true;
        }
    if (m_s.signal && m_s.signalArgs) {
        // The argument array has the result in its first place, as withArgv() lays it out, so
        // parameter i is at i + 1. A null pointer there reads as undefined.
        std::vector<std::string> names = m_s.signal->parameterNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) {
                out = m_s.signalArgs[i + 1] ? *m_s.signalArgs[i + 1] : ZVariant();
                return true;
            }
    }
    // Kinds cached in the node: 2 id, 3 property of the scope object, 4 property of
    // the root, 5 a context object's property, 6 a script reference.
    ExprCache *cache = node ? exprCache(m_s.doc, *node) : nullptr;
    if (cache && cache->kind == 6 && cache->data) {
        out = *static_cast<const ZVariant *>(cache->data);
        return true;
    }
    ZObject *scope = m_s.scopeObject;
    // The index belongs to one meta-object, so another class of scope object makes the entry
    // useless and sends the look-up through the full search, which stores the new class in its
    // place.
    if (cache && cache->kind == 3 && scope && cache->key == scope->metaObject()) {
        readProperty(scope, cache->index, out);
        return true;
    }
    // On each level an id is tried before the context object's properties, and a whole level
    // before the one outside it.
    for (ZZmlContext *c = m_s.context; c; c = c->parent().get()) {
        if (ZObject *o = c->ownId(name)) {
            out = ZVariant(o);
            return true;
        }
        if (ZObject *co = c->contextObject()) {
            int idx = co->metaObject()->indexOfProperty(name);
            if (idx >= 0) {
                readProperty(co, idx, out);
                return true;
            }
        }
    }
    if (scope) {
        const ZMetaObject *mo = scope->metaObject();
        int idx = mo->indexOfProperty(name);
        if (idx >= 0) {
            if (cache) {
                cache->kind = 3;
                cache->key = mo;
                cache->index = idx;
            }
            readProperty(scope, idx, out);
            return true;
        }
    }
    if (m_s.context) {
        // The root often is the scope object itself, which has been searched already, so the
        // second search is left out then.
        if (ZObject *root = m_s.context->rootObject(); root && root != scope) {
            int idx = root->metaObject()->indexOfProperty(name);
            if (idx >= 0) {
                readProperty(root, idx, out);
                return true;
            }
        }
    }
    // Types, qualifiers and built-ins: the same for every instance of the document.
    std::shared_ptr<ScriptRef> ref;
    // Made only after all objects have been asked. Zu gets the hand-written namespace as its
    // meta-object, so its enumerations resolve like those of a type; the other three are told
    // apart by their kind alone.
    if (name == "Math" || name == "Number" || name == "Zu" || name == "console") {
        ref = std::make_shared<ScriptRef>();
        ref->kind = name == "Math" ? ScriptRef::Math : name == "Number" ? ScriptRef::Number
                  : name == "Zu" ? ScriptRef::Zu : ScriptRef::Console;
        ref->type.name = name;
        if (name == "Zu")
            ref->type.meta = &kZuNamespace;
    } else if (name == "Infinity" || name == "NaN") {
        out = name == "NaN" ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        return true;
    } else if (m_s.doc) {
        ResolvedType t = m_s.engine->d()->resolveScriptName(*m_s.doc, name);
        if (t.kind != ResolvedType::None) {
            ref = std::make_shared<ScriptRef>();
            ref->kind = t.kind == ResolvedType::Namespace ? ScriptRef::Qualifier : ScriptRef::Type;
            ref->importIndex = t.importIndex;
            ref->doc = m_s.doc;
            ref->type = t;
        }
    }
    if (ref) {
        out = makeRef(ref);
        if (cache) {
            // The reference is the same for every instance of the document: cache it
            // for the node, the variant owned by the document. Cached, it does not own
            // the type's document (the engine's table does): a document naming its own
            // type (`Tumbler.displacement` inside Tumbler.zml) would own itself.
            if (ref->type.doc)
                ref->type.doc = std::shared_ptr<DocumentData>(std::shared_ptr<DocumentData>(), ref->type.doc.get());
            // The node keeps the address of the stored variant, so the container must not move its
            // elements as it grows. The non-owning pointer was put into the reference that `out`
            // shares, so the stored copy has it too.
            m_s.doc->refCache.push_back(out);
            cache->data = &m_s.doc->refCache.back();
            cache->kind = 6;
        }
        return true;
    }
    return fail(node, "ReferenceError: " + name + " is not defined");
}

bool Evaluator::memberOfRef(const ScriptRef &ref, const std::string &name, ZVariant &out, const Expr *where)
{
    // Reads `Name.member` for a reference. The built-ins answer from fixed lists and give
    // undefined for other names. A qualifier yields another reference or an attached object. Zu
    // and types leave the switch and share the rules below it, where the first letter decides
    // between an enumeration value and a property.
    switch (ref.kind) {
    case ScriptRef::Math:
        if (name == "PI") out = M_PI;
        else if (name == "E") out = M_E;
        else if (name == "SQRT2") out = M_SQRT2;
        else out = ZVariant();
        return true;
    // MIN_VALUE is the smallest positive number, about 4.9e-324, as script authors know it. C++'s
    // min() would be the smallest normal number, which is far larger.
    case ScriptRef::Number:
        if (name == "EPSILON") out = std::numeric_limits<double>::epsilon();
        else if (name == "MAX_VALUE") out = std::numeric_limits<double>::max();
        else if (name == "MIN_VALUE") out = std::numeric_limits<double>::denorm_min();
        else if (name == "POSITIVE_INFINITY") out = std::numeric_limits<double>::infinity();
        else if (name == "NEGATIVE_INFINITY") out = -std::numeric_limits<double>::infinity();
        else if (name == "NaN") out = std::numeric_limits<double>::quiet_NaN();
        else out = ZVariant();
        return true;
    case ScriptRef::Console:
        out = ZVariant();
        return true;
    // The name is searched in the one import the qualifier stands for, so equal names from other
    // imports do not interfere. The result is a type reference, whose own members are read in the
    // next step.
    case ScriptRef::Qualifier: {
        ResolvedType t = m_s.engine->d()->resolveInImport(*ref.doc, ref.importIndex, name);
        if (t.kind == ResolvedType::None)
            return fail(where, ref.type.name + "." + name + " is not a type");
        auto r = std::make_shared<ScriptRef>();
        r->kind = ScriptRef::Type;
        r->type = t;
        r->doc = ref.doc;
        out = makeRef(r);
        return true;
    }
    case ScriptRef::CarrierQualifier: {
        ResolvedType t = m_s.engine->d()->resolveInImport(*ref.doc, ref.importIndex, name);
        if (t.kind == ResolvedType::None)
            return fail(where, ref.type.name + "." + name + " is not a type");
        // The reference may have outlived its object, for instance in a local variable across a
        // call that destroyed it. The tracked pointer is then null, and the script gets an error.
        ZObject *carrier = ref.carrier.data();
        if (!carrier)
            return fail(where, "TypeError: Cannot read " + ref.type.name + "." + name + " of a destroyed object");
        if (ZObject *a = attachedFor(carrier, t)) {
            out = ZVariant(a);
            return true;
        }
        return fail(where, "TypeError: " + ref.type.name + "." + name + " has no attached properties");
    }
    case ScriptRef::Zu:
    case ScriptRef::Type:
        break;
    }
    // A capital letter means an enumeration value, searched in the type and then in its attached
    // type. A key found in neither is an error, not undefined, so a misspelt key is noticed. This
    // holds for singletons too, whose properties are reached by names starting with another
    // character.
    const bool capital = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
    const ResolvedType &t = ref.type;
    if (capital) {
        // An enumeration value by key, scoped enumerations included (Verdant.FullScale).
        for (const ZMetaObject *mo : {t.meta, t.attachedEntry ? t.attachedEntry->attachedMetaObject : nullptr}) {
            if (!mo)
                continue;
            bool ok = false;
            int v = mo->enumValueForKey(name, &ok);
            if (ok) {
                out = v;
                return true;
            }
        }
        return fail(where, "TypeError: " + t.name + "." + name + " is not an enumeration value");
    }
    if (t.kind == ResolvedType::Singleton) {
        ZObject *inst = m_s.engine->d()->singleton(t.singleton);
        if (!inst)
            return fail(where, "TypeError: singleton " + t.name + " could not be created");
        int idx = inst->metaObject()->indexOfProperty(name);
        if (idx < 0) {
            out = ZVariant();
            return true;
        }
        readProperty(inst, idx, out);
        return true;
    }
    // A small letter: a member of the attached object of the object holding the script.
    if (!t.attachedEntry)
        return fail(where, "TypeError: " + t.name + " has no attached properties (" + t.name + "." + name + ")");
    if (!m_s.scopeObject)
        return fail(where, "TypeError: " + t.name + "." + name + " needs an object to attach to");
    ZObject *a = attachedFor(m_s.scopeObject, t);
    if (!a)
        return fail(where, "TypeError: the attached " + t.name + " object could not be created");
    int idx = a->metaObject()->indexOfProperty(name);
    // A member of a higher revision than the import the type came through is not
    // there for this document.
    if (idx < 0 || (t.importVersion >= 0 && a->metaObject()->property(idx).revision() > t.importVersion)) {
        out = ZVariant();
        return true;
    }
    readProperty(a, idx, out);
    return true;
}

bool Evaluator::callMethod(ZObject *o, const std::string &name, const ZVariantList &args, ZVariant &out,
                           const Expr *where)
{
    // Calls a method for the interpreter: choose the overload, convert a copy of the arguments,
    // invoke. A null `where` comes from the compiled context and means that there is no node to
    // cache in, so the overload is chosen on every call.
    const ZMetaObject *mo = o->metaObject();
    // The chosen overload and its parameter kinds, cached in the call's node.
    const MethodChoice *choice = nullptr;
    ExprCache *cache = where ? exprCache(m_s.doc, *where) : nullptr;
    // The argument count is part of the test because a choice fits one count only. The meta-object
    // is compared for the same reason as with property indexes.
    if (cache && cache->kind == 8 && cache->key == mo && cache->data &&
        static_cast<const MethodChoice *>(cache->data)->argc == static_cast<int>(args.size()))
        choice = static_cast<const MethodChoice *>(cache->data);
    MethodChoice local;
    if (!choice) {
        const int state = zmlcrt::chooseOverload(mo, name, static_cast<int>(args.size()), local.method,
                                                 local.parameterTypes);
        if (state == 1)
            return fail(where, "TypeError: Property '" + name + "' of object " + mo->className() + " is not a function");
        if (state == 2)
            return fail(where, "TypeError: " + std::string(mo->className()) + "." + name + "() does not take " +
                                   std::to_string(args.size()) + " arguments");
        local.argc = static_cast<int>(args.size());
        if (cache) {
            // The document owns the stored choice and the node points at it, so the container must
            // keep its elements in place. This call goes on with the local copy.
            m_s.doc->methodCache.push_back(local);
            cache->kind = 8;
            cache->key = mo;
            cache->data = &m_s.doc->methodCache.back();
        }
        choice = &local;
    }
    static_assert(MethodChoice::EnumParameter == -1, "the runtime marks enumeration parameters with -1");
    // The arguments are const for the caller, and convertArguments() writes in place, so it works
    // on a copy. `out` is cleared before the call so that a method returning nothing gives
    // undefined.
    ZVariantList converted = args;
    zmlcrt::convertArguments(converted, choice->parameterTypes);
    out = ZVariant();
    if (!zmlcrt::invokeMethod(o, choice->method, &out, zmlcrt::Args{converted.data(), converted.size()}))
        return fail(where, "TypeError: calling " + std::string(mo->className()) + "." + name + "() failed");
    return true;
}

}  // namespace

// Numbers start at 1, because 0 means "no document" in a declaration and "not resolved" in an
// attached type. Relaxed ordering is enough: the numbers have to be distinct, and no other data is
// published through them.
std::uint64_t newDocumentSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// The context handed to compiled binding functions.
class CompiledContext final : public ZZmlCompiledContext {
public:
    // Copies the fields that compiled code reads most into the base class, where plain accessors
    // return them with no virtual call. The scope itself is held by reference and must outlive the
    // context.
    CompiledContext(const Scope &s) : m_s(s)
    {
        m_memo = s.memo;
        m_capture = s.capture;
        m_scopeObject = s.scopeObject;
    }
    ZObject *idObject(const char *id) override { return m_s.context && id ? m_s.context->lookupId(id) : nullptr; }
    ZVariant lookup(const char *name) override
    {
        ZVariant v;
        // No node is passed, so nothing is cached and the full look-up order runs each time. An
        // unknown name becomes the binding's error through takeError() and reads as undefined
        // here.
        const bool found = name && eval().lookupName(name, nullptr, v);
        takeError();
        if (!found)
            return ZVariant();
        return v;
    }
    ZVariant readProperty(ZObject *object, const char *name) override
    {
        if (!object || !name)
            return ZVariant();
        // Unlike lookup(), a property the object does not have is no error: it reads as undefined
        // and records no dependency.
        int idx = object->metaObject()->indexOfProperty(name);
        if (idx < 0)
            return ZVariant();
        ZVariant v;
        eval().readProperty(object, idx, v);
        return v;
    }
    void dependOn(ZObject *sender, int signalIndex) override
    {
        if (sender && signalIndex >= 0)
            recordCapture(m_s.capture, sender, signalIndex);
    }
    void dependOn(ZObject *sender, int signalIndex, int propertyIndex, const ZVariant &value) override
    {
        if (sender && signalIndex >= 0)
            recordCapture(m_s.capture, sender, signalIndex, propertyIndex, &value);
    }
    ZVariant readProperty(ZObject *object, int propertyIndex) override
    {
        // The index is checked against the object's own class before use, since it was worked out
        // elsewhere and the object may be of a class with fewer properties.
        if (!object || propertyIndex < 0 || propertyIndex >= object->metaObject()->propertyCount())
            return ZVariant();
        ZVariant v;
        eval().readProperty(object, propertyIndex, v);
        return v;
    }
    ZObject *attachedObject(ZObject *carrier, const char *typeName) override
    {
        // Keeps the resolution for this one call. Code that asks repeatedly should use the
        // overload taking a ZZmlAttachedType, which saves resolving the name each time.
        ZZmlAttachedType type;
        return attachedObject(carrier, typeName, type);
    }
    ZObject *attachedObject(ZObject *carrier, const char *typeName, ZZmlAttachedType &type) override
    {
        if (!carrier || !typeName || !m_s.doc)
            return nullptr;
        // A document keeps the types it resolved (one that did not resolve may later):
        // the resolution is kept for as long as the same document asks.
        if (type.document != m_s.doc->serial) {
            std::string err;
            ResolvedType t = m_s.engine->d()->resolveType(*m_s.doc, typeName, &err);
            // Nothing is stored for a name that did not resolve, so the next call tries again.
            if (t.kind == ResolvedType::None)
                return nullptr;
            type.document = m_s.doc->serial;
            type.entry = t.attachedEntry;
        }
        return attachedObjectFor(carrier, static_cast<const TypeEntry *>(type.entry), true);
    }
    int enumValue(const char *typeName, const char *key, bool *ok) override
    {
        if (ok)
            *ok = false;
        // `ok` was set to false above and becomes true only when a key is found. The result 0
        // alone says nothing, since it is also a proper value, for instance Zu.LeftToRight.
        if (!typeName || !key || !m_s.doc)
            return 0;
        std::string err;
        // Zu is not a type an import could supply, so it is kept away from the resolver and given
        // its own meta-object.
        ResolvedType t = std::string_view(typeName) == "Zu" ? ResolvedType{} : m_s.engine->d()->resolveType(*m_s.doc, typeName, &err);
        if (std::string_view(typeName) == "Zu")
            t.meta = &kZuNamespace;
        for (const ZMetaObject *mo : {t.meta, t.attachedEntry ? t.attachedEntry->attachedMetaObject : nullptr}) {
            bool found = false;
            int v = mo ? mo->enumValueForKey(key, &found) : 0;
            if (found) {
                if (ok)
                    *ok = true;
                return v;
            }
        }
        return 0;
    }
    ZVariant callMethod(ZObject *object, const char *name, const ZVariantList &args) override
    {
        ZVariant out;
        const bool called = object && name && eval().callMethod(object, name, args, out, nullptr);
        takeError();
        if (!called)
            return ZVariant();
        return out;
    }
    void setError(const std::string &message) override
    {
        // The first message is kept, in line with Frame::fail() and the interpreter. A message
        // that is not empty is also what tells runCompiled() that the run failed.
        if (m_error.empty())
            m_error = message;
    }
    const std::string &error() const { return m_error; }

private:
    // The interpreter's look-ups, made only for the few calls that need them.
    Evaluator &eval()
    {
        // Built on first need and then kept for the run. Most of the work of a compiled binding
        // does not come through here, and an evaluator that is not needed costs nothing.
        if (!m_eval)
            m_eval.emplace(m_s);
        return *m_eval;
    }
    // A failure the interpreter reported is the binding's.
    void takeError()
    {
        if (m_eval && !m_eval->error.empty() && m_error.empty())
            m_error = m_eval->error;
    }

    std::optional<Evaluator> m_eval;
    const Scope &m_s;
    std::string m_error;
};

}  // namespace

// Interprets one script with a fresh evaluator, so no locals or errors carry over from an earlier
// run. `error` may be null and is written on failure only.
bool evaluateScript(const Scope &scope, const zml::Script &script, ZVariant *result, std::string *error)
{
    Evaluator ev(scope);
    if (ev.run(script, result))
        return true;
    if (error)
        *error = ev.error;
    return false;
}

bool runCompiled(const Scope &scope, const ZZmlPrivate::CompiledBindingEntry &entry, ZVariant *result,
                 std::string *error)
{
    // Runs a compiled binding and turns its native result into a variant. The function itself
    // returns no status: failure is recognised by the error text left in the context.
    CompiledContext ctx(scope);
    // The function writes its value into a slot of its return type; the error text
    // is copied out only when there is one. Inline in each case below: a binding's run
    // is this call and little else.
    auto call = [&](void *slot) __attribute__((always_inline)) {
        entry.function(&ctx, slot, nullptr);
        if (ctx.error().empty())
            return true;
        if (error)
            *error = ctx.error();
        return false;
    };
    // The type of the argument fixes the type of the slot, and the function writes through an
    // untyped pointer. The initial value in each case below must therefore be of exactly the type
    // the entry declares. `result` is written only after success, so a failed run leaves the old
    // value.
    auto native = [&](auto value) {
        if (!call(&value))
            return false;
        if (result)
            *result = value;
        return true;
    };
    switch (entry.returnType) {
    case ZMetaTypeId::Double: return native(0.0);
    case ZMetaTypeId::Bool: return native(false);
    case ZMetaTypeId::Int: return native(0);
    case ZMetaTypeId::ZObjectStar: return native(static_cast<ZObject *>(nullptr));
    case ZMetaTypeId::ZString: return native(ZString());
    // A function without a value gets a null slot, and success is reported as undefined.
    case ZMetaTypeId::Void:
        if (!call(nullptr))
            return false;
        if (result)
            *result = ZVariant();
        return true;
    default:
        // Straight into an undefined result: a failure leaves it undefined, as it was.
        if (result && result->isUndefined()) {
            if (call(result))
                return true;
            *result = ZVariant();
            return false;
        }
        // Used when there is no result to fill or it already holds a value. The separate variant
        // keeps a failed run from overwriting that value with something half made.
        ZVariant var;
        if (!call(&var))
            return false;
        if (result)
            *result = std::move(var);
        return true;
    }
}

// ---------------------------------------------------------------------------
// Value types of the platform: fonts.

namespace {
// The members of a font as documents see them: a name, a function to read it and one to write it.
// A writer takes the font out of the variant, changes the copy and stores it back, leaving the
// other members as they were. Returning false refuses the value and leaves the font unchanged.
const ZZmlPrivate::ValueTypeMember kFontMembers[] = {
    {"family", [](const ZVariant &v) { return ZVariant(v.toFont().family()); },
     [](ZVariant &v, const ZVariant &m) {
         ZFont f = v.toFont();
         f.setFamily(m.toString().toStdString());
         v = f;
         return true;
     }},
    {"pixelSize", [](const ZVariant &v) { return ZVariant(v.toFont().pixelSize()); },
     [](ZVariant &v, const ZVariant &m) {
         bool ok = false;
         int px = m.toInt(&ok);
         // Zero and negative sizes are refused along with values that are no numbers, before the
         // font is touched.
         if (!ok || px <= 0)
             return false;
         ZFont f = v.toFont();
         f.setPixelSize(px);
         v = f;
         return true;
     }},
    {"weight", [](const ZVariant &v) { return ZVariant(v.toFont().weight()); },
     [](ZVariant &v, const ZVariant &m) {
         bool ok = false;
         int w = m.toInt(&ok);
         // Weights from 1 to 1000 are accepted, both ends included.
         if (!ok || w < 1 || w > 1000)
             return false;
         ZFont f = v.toFont();
         f.setWeight(w);
         v = f;
         return true;
     }},
    {"bold", [](const ZVariant &v) { return ZVariant(v.toFont().bold()); },
     [](ZVariant &v, const ZVariant &m) {
         ZFont f = v.toFont();
         // Bold is written through the weight and is not a setting of its own. Writing `bold:
         // false` over a weight of 600 sets the normal weight, and the 600 is lost, so the order
         // of writing the two members matters.
         f.setWeight(m.toBool() ? ZFont::Bold : ZFont::Normal);
         v = f;
         return true;
     }},
    {"italic", [](const ZVariant &v) { return ZVariant(v.toFont().italic()); },
     [](ZVariant &v, const ZVariant &m) {
         ZFont f = v.toFont();
         f.setItalic(m.toBool());
         v = f;
         return true;
     }},
};
}  // namespace

// Registers the font members. Further calls do nothing, so callers need not keep track of whether
// it has run.
void registerBuiltinValueTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A registration for fonts that exists already is respected and not replaced. The 5 is the
    // number of entries in kFontMembers and has to follow it, since members beyond the count would
    // not be found.
    if (!valueType(ZMetaTypeId::ZFont))
        zmlRegisterValueType(ZMetaTypeId::ZFont, kFontMembers, 5);
}

}  // namespace ZZmlInternal
