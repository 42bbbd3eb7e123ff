// Test fixture tool: copies a TrueType/OpenType font and gives the copy another
// family name, so the font database tests can show a family that is not installed
// on the machine.
//
//   zfont_rename_family IN.ttf OUT.ttf FAMILY
//
// Every family, full-name and typographic-family record of the name table is
// rewritten in place to FAMILY (UTF-16BE for Unicode and Windows records, bytes for
// the others); the records only get shorter, so nothing else in the file moves.
// Table checksums are left as they are: font loaders do not check them.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint32_t be16(const std::vector<unsigned char> &d, std::size_t at)
{
    return std::uint32_t(d[at]) << 8 | d[at + 1];
}

std::uint32_t be32(const std::vector<unsigned char> &d, std::size_t at)
{
    return be16(d, at) << 16 | be16(d, at + 2);
}

void put16(std::vector<unsigned char> &d, std::size_t at, std::uint32_t v)
{
    d[at] = static_cast<unsigned char>(v >> 8);
    d[at + 1] = static_cast<unsigned char>(v);
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "zfont_rename_family: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return fail("usage: zfont_rename_family IN OUT FAMILY");
    const std::string family = argv[3];
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return fail(std::string("cannot read ") + argv[1]);
    if (font.size() < 12)
        return fail("not a font file");

    const std::size_t numTables = be16(font, 4);
    if (12 + numTables * 16 > font.size())
        return fail("truncated table directory");
    std::size_t nameAt = 0, nameLength = 0;
    for (std::size_t i = 0; i < numTables; ++i) {
        const std::size_t rec = 12 + i * 16;
        if (font[rec] == 'n' && font[rec + 1] == 'a' && font[rec + 2] == 'm' && font[rec + 3] == 'e') {
            nameAt = be32(font, rec + 8);
            nameLength = be32(font, rec + 12);
        }
    }
    if (nameAt == 0 || nameLength < 6 || nameAt + nameLength > font.size())
        return fail("no usable name table");

    const std::size_t count = be16(font, nameAt + 2);
    const std::size_t storage = nameAt + be16(font, nameAt + 4);
    if (6 + count * 12 > nameLength)
        return fail("truncated name records");
    int renamed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t rec = nameAt + 6 + i * 12;
        const std::uint32_t platform = be16(font, rec);
        const std::uint32_t nameId = be16(font, rec + 6);
        if (nameId != 1 && nameId != 4 && nameId != 16 && nameId != 21)
            continue;
        const std::size_t length = be16(font, rec + 8);
        const std::size_t at = storage + be16(font, rec + 10);
        const bool wide = platform == 0 || platform == 3;
        const std::size_t needed = family.size() * (wide ? 2 : 1);
        if (at + length > font.size() || needed > length)
            return fail("a name record is too short for the new family name");
        for (std::size_t c = 0; c < family.size(); ++c) {
            if (wide) {
                font[at + 2 * c] = 0;
                font[at + 2 * c + 1] = static_cast<unsigned char>(family[c]);
            } else {
                font[at + c] = static_cast<unsigned char>(family[c]);
            }
        }
        put16(font, rec + 8, static_cast<std::uint32_t>(needed));
        ++renamed;
    }
    if (renamed == 0)
        return fail("the font has no family name to rewrite");

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(font.data()), static_cast<std::streamsize>(font.size()));
    if (!out)
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
