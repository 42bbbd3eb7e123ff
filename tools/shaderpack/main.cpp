// zu-shaderpack: writes a shader pack from compiled variants and the reflection that
// spirv-cross gives for the SPIR-V, or lists a pack.
//
//   zu-shaderpack --reflect REFLECT.json --output PACK --variant KIND VERSION ENTRY FILE...
//   zu-shaderpack --list PACK
//
// KIND is spirv, glsl, glsl-es, hlsl or msl; VERSION is the pack's number for it
// (major * 100 + minor * 10; GLSL as in its #version line); ENTRY the entry point.

#include "zshaderpack.h"

#include <zfile.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zshaderpack::Kind;

// Just enough JSON for spirv-cross's reflection output: objects, arrays, strings,
// numbers, true, false, null.
struct Json {
    // Tells which one of the fields below holds the value; the others keep their defaults. A fresh
    // Json is therefore null.
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> array;
    // Members stay in the order of the text, and a repeated key is kept as a second entry.
    std::vector<std::pair<std::string, Json>> object;

    // Finds a member by linear search; with a repeated key the first one wins. A missing key and a
    // value that is not an object both give null, so callers test one pointer. The pointer leads
    // into this object and dies with it.
    const Json *get(std::string_view key) const
    {
        if (type != Type::Object)
            return nullptr;
        for (const auto &[k, v] : object)
            if (k == key)
                return &v;
        return nullptr;
    }
};

// A recursive descent parser with one cursor, m_pos, that its helpers move forward. A helper
// returns false after setting m_error, and the callers pass that false straight up, so the cursor
// still stands near the trouble when parse() builds the message. Make a new parser for each text,
// since nothing resets the cursor.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : m_text(text) {}

    // On failure `out` may already hold the part that was read, so use it only after true.
    bool parse(Json &out, std::string &error)
    {
        if (!value(out, 0)) {
            error = "bad JSON at byte " + std::to_string(m_pos) + ": " + m_error;
            return false;
        }
        blanks();
        // One value must be the whole text: "{} x" parses the object and is then refused at the x.
        if (m_pos != m_text.size()) {
            error = "bad JSON at byte " + std::to_string(m_pos) + ": text after the value";
            return false;
        }
        return true;
    }

private:
    // Returns false so that a caller can record the reason and leave in one statement.
    bool bad(const char *why)
    {
        m_error = why;
        return false;
    }
    void blanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n'
                                         || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    // substr stops at the end of the text, so a cut-off "tru" compares unequal instead of being
    // read past its end. What follows the word is left to the caller: in "truex" the x fails there
    // as a missing comma or as text after the value.
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return bad("unknown literal");
        m_pos += word.size();
        return true;
    }
    // The one caller passes four hex digits, at most 0xFFFF, so three bytes are the longest form
    // needed. For example 0xE9 takes the middle branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives
    // 0xA9.
    static void appendUtf8(std::string &s, unsigned cp)
    {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }
    // Call with the cursor on the opening quote; on success it stands just after the closing one.
    // Characters are appended, so `out` should start empty.
    bool string(std::string &out)
    {
        ++m_pos; // opening quote
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported as an unterminated
            // string.
            if (m_pos >= m_text.size())
                break;
            const char e = m_text[m_pos++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                // m_pos is at most the size here, so the subtraction cannot wrap, and the four
                // reads below stay inside the text.
                if (m_text.size() - m_pos < 4)
                    return bad("short \\u escape");
                unsigned cp = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = m_text[m_pos++];
                    // Each digit moves the earlier ones up four bits: "00e9" goes 0, 0, 0xE, 0xE9.
                    cp <<= 4;
                    if (h >= '0' && h <= '9') cp |= unsigned(h - '0');
                    else if (h >= 'a' && h <= 'f') cp |= unsigned(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F') cp |= unsigned(h - 'A' + 10);
                    else return bad("bad \\u escape");
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return bad("bad escape");
            }
        }
        return bad("unterminated string");
    }
    // Picks the kind of value from its first character and leaves the cursor right after the
    // value. `out` must be a fresh Json, because strings, members and items are appended to it.
    bool value(Json &out, int depth)
    {
        // Each level of nesting is a level of recursion, so a long run of "[" would otherwise
        // exhaust the stack. The outermost value has depth 0; depth 64 is still read and 65 is
        // refused.
        if (depth > 64)
            return bad("nested too deeply");
        blanks();
        if (m_pos >= m_text.size())
            return bad("value expected");
        const char c = m_text[m_pos];
        if (c == '{') {
            out.type = Json::Type::Object;
            ++m_pos;
            blanks();
            // The empty object is handled apart because the loop below demands a key on each
            // round. For the same reason a comma before the closing brace is an error.
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return true;
            }
            for (;;) {
                blanks();
                if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                    return bad("key expected");
                std::pair<std::string, Json> entry;
                if (!string(entry.first))
                    return false;
                blanks();
                if (m_pos >= m_text.size() || m_text[m_pos] != ':')
                    return bad("':' expected");
                ++m_pos;
                if (!value(entry.second, depth + 1))
                    return false;
                // Added only once its value has parsed; the move avoids copying a whole subtree.
                out.object.push_back(std::move(entry));
                blanks();
                if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                    ++m_pos;
                    continue;
                }
                if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                    ++m_pos;
                    return true;
                }
                return bad("',' or '}' expected");
            }
        }
        if (c == '[') {
            out.type = Json::Type::Array;
            ++m_pos;
            blanks();
            // As with objects, the loop needs an item each round. In "[1,]" the closing bracket
            // reaches value() as the start of an item and fails as an unexpected character.
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return true;
            }
            for (;;) {
                Json item;
                if (!value(item, depth + 1))
                    return false;
                out.array.push_back(std::move(item));
                blanks();
                if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                    ++m_pos;
                    continue;
                }
                if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                    ++m_pos;
                    return true;
                }
                return bad("',' or ']' expected");
            }
        }
        if (c == '"') {
            out.type = Json::Type::String;
            return string(out.string);
        }
        if (c == 't' || c == 'f') {
            out.type = Json::Type::Bool;
            // The first letter settles which word must follow, so "talse" is compared with "true"
            // and refused.
            out.boolean = c == 't';
            return literal(out.boolean ? "true" : "false");
        }
        if (c == 'n') {
            out.type = Json::Type::Null;
            return literal("null");
        }
        // Whatever is left must be a number. The loop gathers characters that may occur in one
        // without checking their order; strtod judges that below.
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && std::string_view("+-0123456789.eE").find(m_text[m_pos]) != std::string_view::npos)
            ++m_pos;
        if (start == m_pos)
            return bad("unexpected character");
        // strtod needs a terminated string, which a view into the text is not.
        const std::string digits(m_text.substr(start, m_pos - start));
        char *end = nullptr;
        out.type = Json::Type::Number;
        out.number = std::strtod(digits.c_str(), &end);
        // The whole run has to be used: for "1-2" strtod stops at the minus sign and the value is
        // refused.
        if (end != digits.c_str() + digits.size())
            return bad("bad number");
        return true;
    }

    // Only a view, so the caller's buffer must outlive the parser. The Json tree holds its own
    // copies.
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
};

// A regular file of at most a pack's size; a directory or a device is an error.
bool readFile(const std::string &path, std::vector<std::uint8_t> &out, std::string &error)
{
    // zReadFile fills a string while the pack code works on bytes, hence the copy below. On
    // failure `out` is left as it was.
    std::string data, why;
    if (!zReadFile(path, ZFileLimitBinary, &data, &why)) {
        error = path + ": cannot read: " + why;
        return false;
    }
    out.assign(data.begin(), data.end());
    return true;
}

// A whole non-negative number that fits in 32 bits.
bool asU32(const Json *j, std::uint32_t &out)
{
    // The range is tested before the cast, since converting a double outside the range of uint32
    // is undefined. The round trip then rejects fractions: 16.5 becomes 16, which differs. A null
    // pointer is accepted and fails, so the result of get() can be passed directly.
    if (!j || j->type != Json::Type::Number || j->number < 0 || j->number > 4294967295.0
        || j->number != static_cast<double>(static_cast<std::uint32_t>(j->number)))
        return false;
    out = static_cast<std::uint32_t>(j->number);
    return true;
}

// Like asU32, takes the result of get() unchecked and leaves `out` alone on failure.
bool asString(const Json *j, std::string &out)
{
    if (!j || j->type != Json::Type::String)
        return false;
    out = j->string;
    return true;
}

// Takes the stage and the one uniform block from spirv-cross's --reflect output.
bool reflectionFromJson(const Json &root, zshaderpack::ShaderPack &pack, std::string &error)
{
    const Json *entries = root.get("entryPoints");
    if (!entries || entries->type != Json::Type::Array || entries->array.size() != 1) {
        error = "the reflection must name exactly one entry point";
        return false;
    }
    std::string mode;
    // The result can be ignored: without a mode the string stays empty and ends in the unsupported
    // stage error below.
    asString(entries->array[0].get("mode"), mode);
    if (mode == "frag") {
        pack.stage = zshaderpack::Stage::Fragment;
    } else if (mode == "vert") {
        pack.stage = zshaderpack::Stage::Vertex;
    } else {
        error = "unsupported stage \"" + mode + "\"";
        return false;
    }

    // A pack has room for a single block, so none or several cannot be represented.
    const Json *ubos = root.get("ubos");
    if (!ubos || ubos->type != Json::Type::Array || ubos->array.size() != 1) {
        error = "the reflection must hold exactly one uniform block";
        return false;
    }
    const Json &ubo = ubos->array[0];
    zshaderpack::UniformBlock &block = pack.block;
    std::string typeId;
    // Fills the pack's block directly, so after a failure the pack is half set and must be
    // dropped, as main does by exiting.
    if (!asString(ubo.get("name"), block.name) || !asString(ubo.get("type"), typeId)
        || !asU32(ubo.get("block_size"), block.size) || !asU32(ubo.get("binding"), block.binding)) {
        error = "the uniform block lacks its name, type, block_size or binding";
        return false;
    }
    // The block names its type by a key into the "types" object, where the members are listed.
    // Each step passes a null on, so a gap at any level ends in the one error below.
    const Json *types = root.get("types");
    const Json *type = types ? types->get(typeId) : nullptr;
    const Json *members = type ? type->get("members") : nullptr;
    if (!members || members->type != Json::Type::Array) {
        error = "no members for the uniform block's type " + typeId;
        return false;
    }
    for (const Json &m : members->array) {
        zshaderpack::BlockMember member;
        std::string typeName;
        if (!asString(m.get("name"), member.name) || !asString(m.get("type"), typeName)
            || !asU32(m.get("offset"), member.offset)) {
            error = "a member of " + block.name + " lacks its name, type or offset";
            return false;
        }
        const auto t = zshaderpack::memberTypeFromName(typeName);
        // A member record has a type and an offset but no element count, so an array is refused
        // even if its element type is known.
        if (!t || m.get("array")) {
            error = "member " + member.name + ": type " + typeName + (m.get("array") ? " array" : "")
                + " is not supported";
            return false;
        }
        member.type = *t;
        block.members.push_back(std::move(member));
    }
    return true;
}

// "glsl" and "glsl-es" share one kind and differ only in the flag, so kind and flags have to be
// stored and compared together. `kind` is not set for an unknown word.
bool parseKind(std::string_view s, Kind &kind, std::uint8_t &flags)
{
    flags = 0;
    if (s == "spirv") kind = Kind::SpirV;
    else if (s == "glsl") kind = Kind::Glsl;
    else if (s == "glsl-es") { kind = Kind::Glsl; flags = zshaderpack::kFlagEs; }
    else if (s == "hlsl") kind = Kind::Hlsl;
    else if (s == "msl") kind = Kind::Msl;
    else return false;
    return true;
}

// Exit status 2 marks a wrong command line; failWith gives 1 for a run that failed.
int usage()
{
    std::cerr << "usage: zu-shaderpack --reflect REFLECT.json --output PACK --variant KIND VERSION ENTRY FILE...\n"
                 "       zu-shaderpack --list PACK\n"
                 "KIND: spirv, glsl, glsl-es, hlsl, msl\n";
    return 2;
}

int failWith(const std::string &message)
{
    std::cerr << "zu-shaderpack: " << message << "\n";
    return 1;
}

// read() checks and inflates the whole pack first, so a listing also shows that the pack is
// intact.
int list(const std::string &path)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readFile(path, bytes, error))
        return failWith(error);
    const auto pack = zshaderpack::read(bytes, &error);
    if (!pack)
        return failWith(path + ": " + error);

    std::ostringstream out;
    out << path << ": " << zshaderpack::stageName(pack->stage) << " shader, " << pack->variants.size()
        << " variants\n";
    for (const auto &v : pack->variants) {
        // snprintf cuts the line at 159 characters, so a long name from the pack cannot overrun
        // the buffer.
        char line[160];
        // The size shown is that of the inflated code, not the space it takes in the pack.
        std::snprintf(line, sizeof line, "  %-12s entry %-6s %7zu bytes\n", v.name().c_str(), v.entryPoint.c_str(),
                      v.code.size());
        out << line;
    }
    const auto &b = pack->block;
    out << "uniform block " << b.name << ", binding " << b.binding << ", " << b.size << " bytes\n";
    for (const auto &m : b.members) {
        char line[160];
        // memberTypeName returns a view, and %s needs a terminated string; the temporary lives
        // until the call has returned.
        std::snprintf(line, sizeof line, "  %5u  %-6s %s\n", m.offset, std::string(zshaderpack::memberTypeName(m.type)).c_str(),
                      m.name.c_str());
        out << line;
    }
    std::cout << out.str();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--list")
        return list(args[1]);

    std::string reflectPath, outputPath, error;
    zshaderpack::ShaderPack pack;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Arguments after this one. An option with too few of them matches no branch and ends in
        // usage().
        const std::size_t left = args.size() - i - 1;
        if (args[i] == "--reflect" && left >= 1) {
            reflectPath = args[++i];
        } else if (args[i] == "--output" && left >= 1) {
            outputPath = args[++i];
        } else if (args[i] == "--variant" && left >= 4) {
            zshaderpack::Variant v;
            if (!parseKind(args[i + 1], v.kind, v.flags))
                return failWith("unknown variant kind \"" + args[i + 1] + "\"");
            char *end = nullptr;
            const unsigned long version = std::strtoul(args[i + 2].c_str(), &end, 10);
            // *end catches trailing characters, as in "310es". The upper limit is that of the
            // 16-bit version field, and it also stops the huge value strtoul returns on overflow.
            if (args[i + 2].empty() || *end || version == 0 || version > 65535)
                return failWith("bad variant version \"" + args[i + 2] + "\"");
            v.version = static_cast<std::uint16_t>(version);
            v.entryPoint = args[i + 3];
            if (v.entryPoint.empty())
                return failWith("empty entry point for " + v.name());
            // Kind, version and flags together identify a variant, so GLSL 300 and GLSL ES 300 may
            // stand side by side.
            if (pack.find(v.kind, v.version, v.flags))
                return failWith(v.name() + " given twice");
            if (!readFile(args[i + 4], v.code, error))
                return failWith(error);
            pack.variants.push_back(std::move(v));
            // Skips the four values; the loop's own step then passes the last one.
            i += 4;
        } else {
            return usage();
        }
    }
    if (reflectPath.empty() || outputPath.empty() || pack.variants.empty())
        return usage();

    std::vector<std::uint8_t> json;
    if (!readFile(reflectPath, json, error))
        return failWith(error);
    Json root;
    // The parser views the bytes in `json`, which stay alive here. The reflection is looked at
    // only if the text parsed.
    if (!JsonParser(std::string_view(reinterpret_cast<const char *>(json.data()), json.size())).parse(root, error)
        || !reflectionFromJson(root, pack, error))
        return failWith(reflectPath + ": " + error);

    std::vector<std::uint8_t> bytes;
    if (!zshaderpack::write(pack, bytes, &error))
        return failWith(error);
    // Check what was written reads back before it replaces anything.
    if (!zshaderpack::read(bytes, &error))
        return failWith(outputPath + ": " + error);

    // Written beside the target and renamed, so a failed run leaves no half pack.
    const std::string temp = outputPath + ".part";
    {
        // The inner scope closes the file before the rename, which some platforms refuse for an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Forces the buffered bytes out so that a full disk shows up here. A failed open is caught
        // as well, because the stream is then already in a failed state.
        if (!out.flush())
            return failWith(temp + ": write error");
    }
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing. An existing pack at the
    // target is replaced in one step.
    std::filesystem::rename(temp, outputPath, ec);
    if (ec)
        return failWith(outputPath + ": " + ec.message());
    return 0;
}
