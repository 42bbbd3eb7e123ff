// Lexer and recursive-descent parser of ZML documents and scripts.
#include "zmlparser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace zml {

std::string ParseError::toString() const
{
    std::string s = fileName.empty() ? std::string("<document>") : fileName;
    s += ':';
    s += std::to_string(loc.line);
    s += ':';
    s += std::to_string(loc.column);
    s += ": ";
    s += message;
    return s;
}

namespace {

enum class Tok : std::uint8_t { End, Identifier, Number, String, Punct };

struct Token {
    Tok type = Tok::End;
    bool newlineBefore = false;
    Location loc;
    std::string_view text;  // identifier, punctuator or the raw number
    std::string value;      // decoded string literal
    double number = 0;
};

// Thrown inside the parser only; parse functions catch it and report.
struct Failure {
    Location loc;
    std::string message;
};

class Lexer {
public:
    explicit Lexer(std::string_view src) : m_src(src) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        bool newline = false;
        for (;;) {
            newline = skipSpace() || newline;
            Token t;
            t.newlineBefore = newline || out.empty();
            newline = false;
            t.loc = here();
            if (m_pos >= m_src.size()) {
                t.type = Tok::End;
                out.push_back(std::move(t));
                return out;
            }
            char c = m_src[m_pos];
            if (isIdentStart(c)) {
                std::size_t b = m_pos;
                while (m_pos < m_src.size() && isIdentPart(m_src[m_pos]))
                    advance();
                t.type = Tok::Identifier;
                t.text = m_src.substr(b, m_pos - b);
            } else if (isDigit(c) || (c == '.' && m_pos + 1 < m_src.size() && isDigit(m_src[m_pos + 1]))) {
                lexNumber(t);
            } else if (c == '"' || c == '\'') {
                lexString(t);
            } else {
                lexPunct(t);
            }
            out.push_back(std::move(t));
        }
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
    static bool isIdentPart(char c) { return isIdentStart(c) || isDigit(c); }

    Location here() const { return Location{m_line, static_cast<std::uint32_t>(m_pos - m_lineStart + 1)}; }
    void advance()
    {
        if (m_src[m_pos] == '\n') {
            ++m_line;
            m_lineStart = m_pos + 1;
        }
        ++m_pos;
    }
    [[noreturn]] void fail(const std::string &msg) { throw Failure{here(), msg}; }

    // Skips blanks and comments; true when a line break was crossed.
    bool skipSpace()
    {
        bool nl = false;
        while (m_pos < m_src.size()) {
            char c = m_src[m_pos];
            if (c == '\n') {
                nl = true;
                advance();
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '/' && m_pos + 1 < m_src.size() && m_src[m_pos + 1] == '/') {
                while (m_pos < m_src.size() && m_src[m_pos] != '\n')
                    advance();
            } else if (c == '/' && m_pos + 1 < m_src.size() && m_src[m_pos + 1] == '*') {
                Location start = here();
                advance();
                advance();
                for (;;) {
                    if (m_pos >= m_src.size())
                        throw Failure{start, "Unterminated comment"};
                    if (m_src[m_pos] == '*' && m_pos + 1 < m_src.size() && m_src[m_pos + 1] == '/') {
                        advance();
                        advance();
                        break;
                    }
                    if (m_src[m_pos] == '\n')
                        nl = true;
                    advance();
                }
            } else if (static_cast<unsigned char>(c) == 0xEF && m_pos == 0 && m_src.substr(0, 3) == "\xEF\xBB\xBF") {
                m_pos += 3;  // byte order mark
                m_lineStart = m_pos;
            } else {
                break;
            }
        }
        return nl;
    }

    void lexNumber(Token &t)
    {
        std::size_t b = m_pos;
        t.type = Tok::Number;
        if (m_src[m_pos] == '0' && m_pos + 1 < m_src.size() && (m_src[m_pos + 1] == 'x' || m_src[m_pos + 1] == 'X')) {
            advance();
            advance();
            std::size_t hb = m_pos;
            double v = 0;
            while (m_pos < m_src.size() && std::isxdigit(static_cast<unsigned char>(m_src[m_pos]))) {
                char h = m_src[m_pos];
                int d = isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10;
                v = v * 16 + d;
                advance();
            }
            if (m_pos == hb)
                fail("Invalid hexadecimal number");
            t.number = v;
        } else {
            while (m_pos < m_src.size() && isDigit(m_src[m_pos]))
                advance();
            if (m_pos < m_src.size() && m_src[m_pos] == '.') {
                advance();
                while (m_pos < m_src.size() && isDigit(m_src[m_pos]))
                    advance();
            }
            if (m_pos < m_src.size() && (m_src[m_pos] == 'e' || m_src[m_pos] == 'E')) {
                std::size_t save = m_pos;
                advance();
                if (m_pos < m_src.size() && (m_src[m_pos] == '+' || m_src[m_pos] == '-'))
                    advance();
                if (m_pos >= m_src.size() || !isDigit(m_src[m_pos])) {
                    m_pos = save;
                    fail("Invalid number exponent");
                }
                while (m_pos < m_src.size() && isDigit(m_src[m_pos]))
                    advance();
            }
            std::string_view raw = m_src.substr(b, m_pos - b);
            double v = 0;
            auto res = std::from_chars(raw.data(), raw.data() + raw.size(), v);
            if (res.ec == std::errc::result_out_of_range)
                v = HUGE_VAL;  // overflowing literals are infinite, as in arithmetic
            else if (res.ec != std::errc() || res.ptr != raw.data() + raw.size())
                fail("Invalid number");
            t.number = v;
        }
        if (m_pos < m_src.size() && isIdentStart(m_src[m_pos]))
            fail("Identifier directly after a number");
        t.text = m_src.substr(b, m_pos - b);
    }

    static void appendUtf8(std::string &s, unsigned cp)
    {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    unsigned hexDigits(int n)
    {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) {
            if (m_pos >= m_src.size() || !std::isxdigit(static_cast<unsigned char>(m_src[m_pos])))
                fail("Invalid escape sequence");
            char h = m_src[m_pos];
            v = v * 16 + (isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
            advance();
        }
        return v;
    }

    void lexString(Token &t)
    {
        Location start = here();
        char quote = m_src[m_pos];
        advance();
        t.type = Tok::String;
        for (;;) {
            if (m_pos >= m_src.size())
                throw Failure{start, "Unterminated string"};
            char c = m_src[m_pos];
            if (c == quote) {
                advance();
                break;
            }
            if (c == '\n')
                throw Failure{start, "Unterminated string"};
            if (c != '\\') {
                t.value += c;
                advance();
                continue;
            }
            advance();
            if (m_pos >= m_src.size())
                throw Failure{start, "Unterminated string"};
            char e = m_src[m_pos];
            switch (e) {
            case 'n': t.value += '\n'; advance(); break;
            case 't': t.value += '\t'; advance(); break;
            case 'r': t.value += '\r'; advance(); break;
            case 'b': t.value += '\b'; advance(); break;
            case 'f': t.value += '\f'; advance(); break;
            case 'v': t.value += '\v'; advance(); break;
            case '0': t.value += '\0'; advance(); break;
            case '\n': advance(); break;  // line continuation
            case 'x': advance(); appendUtf8(t.value, hexDigits(2)); break;
            case 'u': {
                advance();
                unsigned cp = hexDigits(4);
                if (cp >= 0xD800 && cp <= 0xDBFF && m_pos + 1 < m_src.size() && m_src[m_pos] == '\\' &&
                    m_src[m_pos + 1] == 'u') {
                    advance();
                    advance();
                    unsigned lo = hexDigits(4);
                    if (lo >= 0xDC00 && lo <= 0xDFFF)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    else
                        cp = 0xFFFD;
                } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                    cp = 0xFFFD;
                }
                appendUtf8(t.value, cp);
                break;
            }
            default: t.value += e; advance(); break;
            }
        }
    }

    void lexPunct(Token &t)
    {
        // Longest match first; punctuators are grouped by length.
        static const std::string_view byLength[4][24] = {
            {"{", "}", "(", ")", "[", "]", ";", ",", ":", ".", "?", "<", ">", "+", "-", "*", "/", "%", "!", "~", "&",
             "|", "^", "="},
            {"&&", "||", "??", "?.", "==", "!=", "<=", ">=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<", ">>",
             "++", "--", "=>", "**"},
            {"===", "!==", ">>>", "<<=", ">>=", "**=", "..."},
            {">>>="},
        };
        std::string_view rest = m_src.substr(m_pos);
        for (std::size_t n = std::min<std::size_t>(4, rest.size()); n >= 1; --n) {
            std::string_view head = rest.substr(0, n);
            for (std::string_view p : byLength[n - 1]) {
                if (p.empty() || p[0] != head[0] || p != head)
                    continue;
                // "?." followed by a digit is a conditional and a number (a?.5:1).
                if (n == 2 && p == "?." && rest.size() > 2 && isDigit(rest[2]))
                    continue;
                t.type = Tok::Punct;
                t.text = head;
                for (std::size_t i = 0; i < n; ++i)
                    advance();
                return;
            }
        }
        unsigned char c = static_cast<unsigned char>(m_src[m_pos]);
        if (c >= 0x20 && c < 0x7F)
            fail(std::string("Unexpected character '") + static_cast<char>(c) + "'");
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", c);
        fail(std::string("Unexpected character ") + buf);
    }

    std::string_view m_src;
    std::size_t m_pos = 0;
    std::size_t m_lineStart = 0;
    std::uint32_t m_line = 1;
};

bool isUpperStart(std::string_view s) { return !s.empty() && s[0] >= 'A' && s[0] <= 'Z'; }

// A name of the form onSomething (a signal handler).
bool isHandlerName(std::string_view s) { return s.size() > 2 && s[0] == 'o' && s[1] == 'n' && isUpperStart(s.substr(2)); }

class Parser {
public:
    Parser(std::vector<Token> toks) : m_t(std::move(toks)) {}

    std::unique_ptr<Document> document()
    {
        auto doc = std::make_unique<Document>();
        while (isIdent("import") || isIdent("pragma")) {
            if (isIdent("import"))
                doc->imports.push_back(parseImport());
            else
                doc->pragmas.push_back(parsePragma());
        }
        if (peek().type == Tok::End)
            fail(peek().loc, "Expected an object declaration");
        Location loc = peek().loc;
        std::string type = typeName("Expected an object declaration");
        if (!isPunct("{"))
            fail(peek().loc, "Expected '{' after the type name " + type);
        doc->root = objectBody(std::move(type), loc);
        if (peek().type != Tok::End)
            fail(peek().loc, "Unexpected " + describe(peek()) + " after the root object");
        return doc;
    }

    std::unique_ptr<Script> scriptOnly()
    {
        auto s = script();
        while (isPunct(";"))
            next();
        if (peek().type != Tok::End)
            fail(peek().loc, "Unexpected " + describe(peek()));
        return s;
    }

private:
    // One nesting level, held while the parser is inside it: an object inside an object,
    // a statement inside a block or an if, an operand, callee, argument, index or list
    // element inside its expression, an expression inside parentheses. Left-associative
    // chains (`a + b + c`, `a.b.c`, `f()()`) are built in loops, so an expression node
    // also carries its height and is checked when it is made: the deepest part of any
    // construct sits at most MaxNesting levels down, and every later stage that walks
    // the tree can rely on that.
    struct Level {
        Parser &p;
        Level(Parser &parser, Location loc) : p(parser)
        {
            if (++p.m_depth > MaxNesting)
                p.tooDeep(loc);
        }
        ~Level() { --p.m_depth; }
    };
    [[noreturn]] void tooDeep(Location loc)
    {
        fail(loc, "Nesting too deep (at most " + std::to_string(MaxNesting) + " levels)");
    }
    // Sets the height of a node from its operands and checks it against the levels
    // open above it.
    std::unique_ptr<Expr> checked(std::unique_ptr<Expr> e, unsigned extra = 0)
    {
        unsigned h = 0;
        for (const auto &a : e->args)
            h = std::max<unsigned>(h, a->height);
        e->height = static_cast<std::uint16_t>(std::min<unsigned>(h + 1 + extra, 0xFFFF));
        if (m_depth + static_cast<int>(e->height) > MaxNesting)
            tooDeep(e->loc);
        return e;
    }

    const Token &peek(std::size_t k = 0) const
    {
        std::size_t i = m_i + k;
        return i < m_t.size() ? m_t[i] : m_t.back();
    }
    const Token &next()
    {
        const Token &t = m_t[m_i];
        if (m_i + 1 < m_t.size())
            ++m_i;
        return t;
    }
    bool isPunct(std::string_view p, std::size_t k = 0) const { return peek(k).type == Tok::Punct && peek(k).text == p; }
    bool isIdent(std::string_view s, std::size_t k = 0) const { return peek(k).type == Tok::Identifier && peek(k).text == s; }
    bool isIdentifier(std::size_t k = 0) const { return peek(k).type == Tok::Identifier; }

    [[noreturn]] void fail(Location loc, const std::string &msg) { throw Failure{loc, msg}; }

    static std::string describe(const Token &t)
    {
        switch (t.type) {
        case Tok::End: return "end of input";
        case Tok::Identifier: return "'" + std::string(t.text) + "'";
        case Tok::Number: return "number " + std::string(t.text);
        case Tok::String: return "string";
        case Tok::Punct: return "'" + std::string(t.text) + "'";
        }
        return "token";
    }

    void expectPunct(std::string_view p, const char *what)
    {
        if (!isPunct(p))
            fail(peek().loc, std::string("Expected '") + std::string(p) + "' " + what + ", found " + describe(peek()));
        next();
    }
    std::string expectIdentifier(const char *what)
    {
        if (!isIdentifier())
            fail(peek().loc, std::string("Expected ") + what + ", found " + describe(peek()));
        return std::string(next().text);
    }

    // A dotted name: Ident ('.' Ident)*.
    std::vector<std::string> dottedPath(const char *what)
    {
        std::vector<std::string> path;
        path.push_back(expectIdentifier(what));
        while (isPunct(".") && isIdentifier(1)) {
            next();
            path.push_back(std::string(next().text));
        }
        if (isPunct("."))
            fail(peek(1).loc, "Expected a name after '.'");
        return path;
    }
    static std::string join(const std::vector<std::string> &p)
    {
        std::string s;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (i)
                s += '.';
            s += p[i];
        }
        return s;
    }
    std::string typeName(const char *what)
    {
        Location loc = peek().loc;
        auto p = dottedPath(what);
        if (!isUpperStart(p.back()))
            fail(loc, "Expected a type name (starting with a capital letter), found '" + join(p) + "'");
        return join(p);
    }

    // Ends a member or statement: ';', a line break, or the closing brace.
    void endOfItem(const char *what)
    {
        if (isPunct(";")) {
            while (isPunct(";"))
                next();
            return;
        }
        if (isPunct("}") || peek().type == Tok::End || peek().newlineBefore)
            return;
        // After a closing brace (an object or a block) the next item may follow directly.
        if (m_i > 0 && m_t[m_i - 1].type == Tok::Punct && m_t[m_i - 1].text == "}")
            return;
        fail(peek().loc, std::string("Expected ';' or a line break after ") + what + ", found " + describe(peek()));
    }

    Import parseImport()
    {
        Import imp;
        imp.loc = next().loc;  // import
        if (peek().type == Tok::String) {
            imp.kind = ImportKind::Directory;
            imp.uri = next().value;
            if (imp.uri.empty())
                fail(imp.loc, "Empty import path");
        } else if (isIdentifier()) {
            imp.kind = ImportKind::Module;
            imp.uri = join(dottedPath("a module name"));
        } else {
            fail(peek().loc, "Expected a module name or a directory after import, found " + describe(peek()));
        }
        if (peek().type == Tok::Number && !peek().newlineBefore) {
            const Token &v = next();
            std::string_view raw = v.text;
            auto dot = raw.find('.');
            int major = 0, minor = 0;
            bool ok = dot != std::string_view::npos && dot > 0 && dot + 1 < raw.size();
            if (ok) {
                auto r1 = std::from_chars(raw.data(), raw.data() + dot, major);
                auto r2 = std::from_chars(raw.data() + dot + 1, raw.data() + raw.size(), minor);
                ok = r1.ec == std::errc() && r1.ptr == raw.data() + dot && r2.ec == std::errc() &&
                     r2.ptr == raw.data() + raw.size() && major >= 0 && major < 255 && minor >= 0 && minor < 255;
            } else if (dot == std::string_view::npos) {
                auto r1 = std::from_chars(raw.data(), raw.data() + raw.size(), major);
                ok = r1.ec == std::errc() && r1.ptr == raw.data() + raw.size() && major >= 0 && major < 255;
                minor = -1;
            }
            if (!ok)
                fail(v.loc, "Invalid import version " + std::string(raw));
            imp.versionMajor = major;
            imp.versionMinor = minor;
        }
        if (isIdent("as") && !peek().newlineBefore) {
            next();
            Location ql = peek().loc;
            imp.qualifier = expectIdentifier("a qualifier after 'as'");
            if (!isUpperStart(imp.qualifier))
                fail(ql, "Import qualifier '" + imp.qualifier + "' must start with a capital letter");
        }
        endOfItem("an import");
        return imp;
    }

    Pragma parsePragma()
    {
        Pragma p;
        p.loc = next().loc;
        p.name = expectIdentifier("a pragma name");
        if (isPunct(":")) {
            next();
            p.values.push_back(expectIdentifier("a pragma value"));
            while (isPunct(",")) {
                next();
                p.values.push_back(expectIdentifier("a pragma value"));
            }
        }
        endOfItem("a pragma");
        return p;
    }

    std::unique_ptr<ObjectDef> objectBody(std::string type, Location loc)
    {
        Level g(*this, loc);
        auto obj = std::make_unique<ObjectDef>();
        obj->typeName = std::move(type);
        obj->loc = loc;
        expectPunct("{", "to open the object body");
        std::unordered_set<std::string> declared;  // property names, for the duplicate check
        while (!isPunct("}")) {
            if (peek().type == Tok::End)
                fail(peek().loc, "Expected '}' to close the body of " + obj->typeName + " opened at line " +
                                     std::to_string(loc.line));
            if (isPunct(";")) {
                next();
                continue;
            }
            member(*obj, declared);
        }
        next();
        return obj;
    }

    static bool isModifier(std::string_view s) { return s == "readonly" || s == "required" || s == "default"; }

    void member(ObjectDef &obj, std::unordered_set<std::string> &declared)
    {
        const Token &t = peek();
        if (t.type != Tok::Identifier)
            fail(t.loc, "Expected a member declaration, found " + describe(t));
        Location loc = t.loc;

        if (t.text == "id" && isPunct(":", 1)) {
            next();
            next();
            Location il = peek().loc;
            if (!isIdentifier() || (isPunct(".", 1) || isPunct("(", 1) || isPunct("[", 1)))
                fail(il, "The id must be a plain name");
            std::string id(next().text);
            if (isUpperStart(id))
                fail(il, "The id '" + id + "' must start with a lower-case letter or '_'");
            if (!obj.id.empty())
                fail(loc, "The id is set twice");
            obj.id = id;
            Member m;
            m.kind = MemberKind::Id;
            m.loc = loc;
            m.path.push_back(id);
            obj.members.push_back(std::move(m));
            endOfItem("the id");
            return;
        }
        // Declarations. A keyword followed by ':' is an ordinary name instead.
        if ((t.text == "property" && isIdentifier(1)) || (isModifier(t.text) && isIdentifier(1))) {
            propertyDeclaration(obj, declared);
            return;
        }
        if (t.text == "component" && isIdentifier(1) && isPunct(":", 2)) {
            next();
            Member m;
            m.kind = MemberKind::Component;
            m.loc = loc;
            Location nl = peek().loc;
            m.path.push_back(std::string(next().text));
            if (!isUpperStart(m.path[0]))
                fail(nl, "Component name '" + m.path[0] + "' must start with a capital letter");
            next();  // ':'
            Location tl = peek().loc;
            std::string type = typeName("the component's type");
            m.valueKind = ValueKind::Object;
            m.object = objectBody(std::move(type), tl);
            obj.members.push_back(std::move(m));
            endOfItem("the component");
            return;
        }
        if ((t.text == "signal" || t.text == "function" || t.text == "enum") && isIdentifier(1))
            fail(loc, "'" + std::string(t.text) + "' declarations are not supported in documents");

        std::vector<std::string> path = dottedPath("a member name");
        if (isPunct("{")) {
            if (!isUpperStart(path.back()))
                fail(loc, "Expected a type name (starting with a capital letter), found '" + join(path) + "'");
            Member m;
            m.kind = MemberKind::Child;
            m.loc = loc;
            m.valueKind = ValueKind::Object;
            m.object = objectBody(join(path), loc);
            obj.members.push_back(std::move(m));
            endOfItem("the object");
            return;
        }
        if (isIdent("on") && isIdentifier(1)) {
            if (!isUpperStart(path.back()))
                fail(loc, "Expected a type name before 'on', found '" + join(path) + "'");
            next();
            Member m;
            m.kind = MemberKind::ValueSource;
            m.loc = loc;
            m.path = dottedPath("a property name after 'on'");
            m.valueKind = ValueKind::Object;
            if (!isPunct("{"))
                fail(peek().loc, "Expected '{' after " + join(path) + " on " + join(m.path));
            m.object = objectBody(join(path), loc);
            obj.members.push_back(std::move(m));
            endOfItem("the object");
            return;
        }
        if (!isPunct(":"))
            fail(peek().loc, "Expected ':' or '{' after '" + join(path) + "', found " + describe(peek()));
        next();
        Member m;
        m.loc = loc;
        m.path = std::move(path);
        m.kind = isHandlerName(m.path.back()) ? MemberKind::Handler : MemberKind::Assignment;
        value(m);
        if (m.kind == MemberKind::Handler && m.valueKind != ValueKind::Script)
            fail(loc, "A signal handler takes a script, not an object");
        obj.members.push_back(std::move(m));
        endOfItem("the member");
    }

    void propertyDeclaration(ObjectDef &obj, std::unordered_set<std::string> &declared)
    {
        Member m;
        m.kind = MemberKind::Property;
        m.loc = peek().loc;
        while (isIdentifier() && isModifier(peek().text) && isIdentifier(1)) {
            std::string_view mod = next().text;
            bool &flag = mod == "readonly" ? m.isReadonly : mod == "required" ? m.isRequired : m.isDefault;
            if (flag)
                fail(m.loc, "Repeated '" + std::string(mod) + "'");
            flag = true;
        }
        if (!isIdent("property"))
            fail(peek().loc, "Expected 'property', found " + describe(peek()));
        next();
        Location tl = peek().loc;
        m.typeName = join(dottedPath("a property type"));
        if (isPunct("<")) {
            if (m.typeName != "list")
                fail(tl, "Only 'list' takes an element type");
            next();
            m.elementType = typeName("the element type of the list");
            expectPunct(">", "to close the list type");
        } else if (m.typeName == "list") {
            fail(peek().loc, "Expected '<' after list");
        }
        Location nl = peek().loc;
        m.path.push_back(expectIdentifier("a property name"));
        if (isUpperStart(m.path[0]))
            fail(nl, "Property name '" + m.path[0] + "' must start with a lower-case letter");
        if (isPunct(":")) {
            next();
            value(m);
        } else if (m.isReadonly) {
            fail(nl, "A readonly property needs a value");
        }
        if (!declared.insert(m.path[0]).second)
            fail(nl, "Duplicate property name '" + m.path[0] + "'");
        obj.members.push_back(std::move(m));
        endOfItem("the property declaration");
    }

    // Looks ahead for `Type.Path {` starting at offset k.
    bool objectAhead(std::size_t k) const
    {
        if (!isIdentifier(k))
            return false;
        std::string_view last = peek(k).text;
        while (isPunct(".", k + 1) && isIdentifier(k + 2)) {
            k += 2;
            last = peek(k).text;
        }
        return isUpperStart(last) && isPunct("{", k + 1);
    }

    void value(Member &m)
    {
        if (objectAhead(0)) {
            Location loc = peek().loc;
            std::string type = typeName("a type");
            m.valueKind = ValueKind::Object;
            m.object = objectBody(std::move(type), loc);
            return;
        }
        if (isPunct("[") && objectAhead(1)) {
            next();
            m.valueKind = ValueKind::ObjectList;
            for (;;) {
                Location loc = peek().loc;
                if (!objectAhead(0))
                    fail(loc, "Expected an object declaration in the list, found " + describe(peek()));
                std::string type = typeName("a type");
                m.objects.push_back(objectBody(std::move(type), loc));
                if (isPunct(",")) {
                    next();
                    if (isPunct("]"))
                        break;  // trailing comma
                    continue;
                }
                break;
            }
            expectPunct("]", "to close the list");
            return;
        }
        m.valueKind = ValueKind::Script;
        m.script = script();
    }

    std::unique_ptr<Script> script()
    {
        auto s = std::make_unique<Script>();
        s->loc = peek().loc;
        if (isPunct("{")) {
            s->block = block();
        } else {
            if (peek().type == Tok::End || isPunct("}") || isPunct(";"))
                fail(peek().loc, "Expected a value, found " + describe(peek()));
            s->expr = expression();
        }
        return s;
    }

    // ---------------------------------------------------------------- statements

    std::unique_ptr<Stmt> block()
    {
        Level g(*this, peek().loc);
        auto b = std::make_unique<Stmt>();
        b->kind = StmtKind::Block;
        b->loc = peek().loc;
        expectPunct("{", "to open the block");
        while (!isPunct("}")) {
            if (peek().type == Tok::End)
                fail(peek().loc, "Expected '}' to close the block opened at line " + std::to_string(b->loc.line));
            if (isPunct(";")) {
                next();
                continue;
            }
            b->body.push_back(statement());
        }
        next();
        return b;
    }

    std::unique_ptr<Stmt> statement()
    {
        if (isPunct("{"))
            return block();
        Level g(*this, peek().loc);
        auto s = std::make_unique<Stmt>();
        s->loc = peek().loc;
        if (isPunct(";")) {
            next();
            s->kind = StmtKind::Empty;
            return s;
        }
        if ((isIdent("var") || isIdent("let") || isIdent("const")) && isIdentifier(1)) {
            std::string_view k = next().text;
            s->kind = StmtKind::Var;
            s->varKind = k == "var" ? VarKind::Var : k == "let" ? VarKind::Let : VarKind::Const;
            s->name = expectIdentifier("a variable name");
            if (isPunct("=")) {
                next();
                s->expr = assignment();
            } else if (s->varKind == VarKind::Const) {
                fail(peek().loc, "A const declaration needs a value");
            }
            endOfItem("the declaration");
            return s;
        }
        if (isIdent("if") && isPunct("(", 1)) {
            next();
            next();
            s->kind = StmtKind::If;
            s->expr = expression();
            expectPunct(")", "to close the condition");
            s->then = statement();
            if (isIdent("else")) {
                next();
                s->otherwise = statement();
            }
            return s;
        }
        if (isIdent("return")) {
            next();
            s->kind = StmtKind::Return;
            if (!isPunct(";") && !isPunct("}") && peek().type != Tok::End && !peek().newlineBefore)
                s->expr = expression();
            endOfItem("the return statement");
            return s;
        }
        for (const char *kw : {"for", "while", "do", "switch", "function", "try", "throw", "new", "class"})
            if (isIdent(kw))
                fail(peek().loc, "'" + std::string(kw) + "' is not supported in scripts");
        s->kind = StmtKind::Expression;
        s->expr = expression();
        endOfItem("the statement");
        return s;
    }

    // --------------------------------------------------------------- expressions

    std::unique_ptr<Expr> node(ExprKind k, Location loc)
    {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->loc = loc;
        return e;
    }

    std::unique_ptr<Expr> expression() { return assignment(); }

    std::unique_ptr<Expr> assignment()
    {
        auto lhs = conditional();
        if (peek().type == Tok::Punct) {
            std::string_view p = peek().text;
            Op op = Op::None;
            bool isAssign = true;
            if (p == "=") op = Op::None;
            else if (p == "+=") op = Op::Add;
            else if (p == "-=") op = Op::Sub;
            else if (p == "*=") op = Op::Mul;
            else if (p == "/=") op = Op::Div;
            else if (p == "%=") op = Op::Mod;
            else if (p == "|=") op = Op::BitOr;
            else if (p == "&=") op = Op::BitAnd;
            else isAssign = false;
            if (isAssign) {
                Location loc = next().loc;
                if (lhs->kind != ExprKind::Identifier && lhs->kind != ExprKind::Member && lhs->kind != ExprKind::Index)
                    fail(loc, "Invalid left-hand side of an assignment");
                auto e = node(ExprKind::Assign, loc);
                e->op = op;
                e->args.push_back(std::move(lhs));
                {
                    Level g(*this, loc);
                    e->args.push_back(assignment());
                }
                return checked(std::move(e));
            }
        }
        return lhs;
    }

    std::unique_ptr<Expr> conditional()
    {
        auto c = binary(0);
        if (isPunct("?")) {
            Location loc = next().loc;
            auto e = node(ExprKind::Conditional, loc);
            e->args.push_back(std::move(c));
            {
                Level g(*this, loc);
                e->args.push_back(assignment());
                expectPunct(":", "in the conditional expression");
                e->args.push_back(assignment());
            }
            return checked(std::move(e));
        }
        return c;
    }

    struct BinInfo {
        int prec;
        ExprKind kind;
        Op op;
    };
    bool binaryOp(BinInfo &info) const
    {
        const Token &t = peek();
        if (t.type == Tok::Identifier) {
            if (t.text == "as" && !t.newlineBefore) {
                info = {7, ExprKind::As, Op::None};
                return true;
            }
            return false;
        }
        if (t.type != Tok::Punct)
            return false;
        static const struct {
            const char *p;
            BinInfo info;
        } table[] = {
            {"||", {1, ExprKind::Logical, Op::Or}},   {"??", {1, ExprKind::Logical, Op::Coalesce}},
            {"&&", {2, ExprKind::Logical, Op::And}},  {"|", {3, ExprKind::Binary, Op::BitOr}},
            {"^", {4, ExprKind::Binary, Op::BitXor}}, {"&", {5, ExprKind::Binary, Op::BitAnd}},
            {"==", {6, ExprKind::Binary, Op::Eq}},    {"!=", {6, ExprKind::Binary, Op::Ne}},
            {"===", {6, ExprKind::Binary, Op::StrictEq}}, {"!==", {6, ExprKind::Binary, Op::StrictNe}},
            {"<", {7, ExprKind::Binary, Op::Lt}},     {">", {7, ExprKind::Binary, Op::Gt}},
            {"<=", {7, ExprKind::Binary, Op::Le}},    {">=", {7, ExprKind::Binary, Op::Ge}},
            {"<<", {8, ExprKind::Binary, Op::Shl}},   {">>", {8, ExprKind::Binary, Op::Shr}},
            {">>>", {8, ExprKind::Binary, Op::UShr}}, {"+", {9, ExprKind::Binary, Op::Add}},
            {"-", {9, ExprKind::Binary, Op::Sub}},    {"*", {10, ExprKind::Binary, Op::Mul}},
            {"/", {10, ExprKind::Binary, Op::Div}},   {"%", {10, ExprKind::Binary, Op::Mod}},
        };
        for (const auto &row : table)
            if (t.text == row.p) {
                info = row.info;
                return true;
            }
        return false;
    }

    std::unique_ptr<Expr> binary(int minPrec)
    {
        auto lhs = unary();
        for (;;) {
            BinInfo info;
            if (!binaryOp(info) || info.prec <= minPrec)
                return lhs;
            Location loc = next().loc;
            if (info.kind == ExprKind::As) {
                auto e = node(ExprKind::As, loc);
                e->text = typeName("a type name after 'as'");
                e->args.push_back(std::move(lhs));
                lhs = checked(std::move(e));
                continue;
            }
            std::unique_ptr<Expr> rhs;
            {
                Level g(*this, loc);
                rhs = binary(info.prec);
            }
            auto e = node(info.kind, loc);
            e->op = info.op;
            e->args.push_back(std::move(lhs));
            e->args.push_back(std::move(rhs));
            lhs = checked(std::move(e));
        }
    }

    std::unique_ptr<Expr> unary()
    {
        const Token &t = peek();
        Op op = Op::None;
        if (t.type == Tok::Punct) {
            if (t.text == "-") op = Op::Neg;
            else if (t.text == "+") op = Op::Plus;
            else if (t.text == "!") op = Op::Not;
            else if (t.text == "~") op = Op::BitNot;
            else if (t.text == "++" || t.text == "--")
                fail(t.loc, "'" + std::string(t.text) + "' is not supported in scripts");
        } else if (t.type == Tok::Identifier && t.text == "typeof") {
            op = Op::TypeOf;
        }
        if (op != Op::None) {
            Location loc = next().loc;
            auto e = node(ExprKind::Unary, loc);
            e->op = op;
            {
                Level g(*this, loc);
                e->args.push_back(unary());
            }
            return checked(std::move(e));
        }
        return postfix();
    }

    std::unique_ptr<Expr> postfix()
    {
        auto e = primary();
        bool chained = false;
        for (;;) {
            if (isPunct(".")) {
                Location loc = next().loc;
                auto m = node(ExprKind::Member, loc);
                m->text = expectIdentifier("a member name after '.'");
                m->args.push_back(std::move(e));
                e = checked(std::move(m));
            } else if (isPunct("?.")) {
                Location loc = next().loc;
                chained = true;
                if (isPunct("[")) {
                    next();
                    auto m = node(ExprKind::Index, loc);
                    m->optional = true;
                    m->args.push_back(std::move(e));
                    index(*m);
                    e = checked(std::move(m));
                } else if (isPunct("(")) {
                    auto c = node(ExprKind::Call, loc);
                    c->optional = true;
                    c->args.push_back(std::move(e));
                    arguments(*c);
                    e = checked(std::move(c));
                } else {
                    auto m = node(ExprKind::Member, loc);
                    m->optional = true;
                    m->text = expectIdentifier("a member name after '?.'");
                    m->args.push_back(std::move(e));
                    e = checked(std::move(m));
                }
            } else if (isPunct("[")) {
                Location loc = next().loc;
                auto m = node(ExprKind::Index, loc);
                m->args.push_back(std::move(e));
                index(*m);
                e = checked(std::move(m));
            } else if (isPunct("(")) {
                auto c = node(ExprKind::Call, peek().loc);
                c->args.push_back(std::move(e));
                arguments(*c);
                e = checked(std::move(c));
            } else {
                break;
            }
        }
        if (chained) {
            auto c = node(ExprKind::Chain, e->loc);
            c->args.push_back(std::move(e));
            return checked(std::move(c));
        }
        return e;
    }

    void index(Expr &e)
    {
        Level g(*this, e.loc);
        e.args.push_back(expression());
        expectPunct("]", "to close the index");
    }

    void arguments(Expr &call)
    {
        Level g(*this, call.loc);
        expectPunct("(", "to open the arguments");
        if (!isPunct(")")) {
            for (;;) {
                call.args.push_back(assignment());
                if (isPunct(",")) {
                    next();
                    continue;
                }
                break;
            }
        }
        expectPunct(")", "to close the arguments");
    }

    std::unique_ptr<Expr> primary()
    {
        const Token &t = peek();
        switch (t.type) {
        case Tok::Number: {
            auto e = node(ExprKind::Number, t.loc);
            e->number = t.number;
            next();
            return checked(std::move(e));
        }
        case Tok::String: {
            auto e = node(ExprKind::String, t.loc);
            e->text = t.value;
            next();
            return checked(std::move(e));
        }
        case Tok::Identifier: {
            std::string_view s = t.text;
            ExprKind k = ExprKind::Identifier;
            if (s == "true") k = ExprKind::True;
            else if (s == "false") k = ExprKind::False;
            else if (s == "null") k = ExprKind::Null;
            else if (s == "undefined") k = ExprKind::Undefined;
            else {
                for (const char *kw : {"var", "let", "const", "if", "else", "return", "function", "new", "for",
                                       "while", "do", "switch", "class", "this", "delete", "void", "in", "instanceof"})
                    if (s == kw)
                        fail(t.loc, "Unexpected keyword '" + std::string(s) + "' in an expression");
            }
            auto e = node(k, t.loc);
            if (k == ExprKind::Identifier)
                e->text = std::string(s);
            next();
            return checked(std::move(e));
        }
        case Tok::Punct:
            if (t.text == "(") {
                // Parentheses leave no node but count as a level of their own.
                Location loc = next().loc;
                std::unique_ptr<Expr> e;
                {
                    Level g(*this, loc);
                    e = expression();
                }
                expectPunct(")", "to close the parenthesis");
                e->height = static_cast<std::uint16_t>(std::min<unsigned>(e->height + 1u, 0xFFFF));
                if (m_depth + static_cast<int>(e->height) > MaxNesting)
                    tooDeep(loc);
                return e;
            }
            if (t.text == "[") {
                auto e = node(ExprKind::Array, t.loc);
                next();
                {
                    Level g(*this, e->loc);
                    while (!isPunct("]")) {
                        e->args.push_back(assignment());
                        if (isPunct(",")) {
                            next();
                            continue;
                        }
                        if (!isPunct("]"))
                            fail(peek().loc, "Expected ',' or ']' in the list, found " + describe(peek()));
                    }
                }
                next();
                return checked(std::move(e));
            }
            break;
        case Tok::End:
            break;
        }
        fail(t.loc, "Unexpected " + describe(t) + " in an expression");
    }

    std::vector<Token> m_t;
    std::size_t m_i = 0;
    int m_depth = 0;
};

}  // namespace

std::unique_ptr<Document> parseDocument(std::string_view source, const std::string &fileName, ParseError *error)
{
    try {
        Lexer lx(source);
        Parser p(lx.run());
        auto doc = p.document();
        doc->fileName = fileName;
        doc->sourceHash = sourceHash(source.data(), source.size());
        numberScripts(*doc);
        return doc;
    } catch (const Failure &f) {
        if (error)
            *error = ParseError{fileName, f.loc, f.message};
        return nullptr;
    }
}

std::unique_ptr<Script> parseScript(std::string_view source, const std::string &fileName, ParseError *error)
{
    try {
        Lexer lx(source);
        Parser p(lx.run());
        auto s = p.scriptOnly();
        s->functionIndex = 0;
        return s;
    } catch (const Failure &f) {
        if (error)
            *error = ParseError{fileName, f.loc, f.message};
        return nullptr;
    }
}

}  // namespace zml
