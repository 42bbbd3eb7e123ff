// One fuzz input: parse it as a document and as a script; a document that parses
// must survive the compiled-unit round trip unchanged. Shared by the libFuzzer
// target and the corpus regression test.
#pragma once

#include <zmlparser.h>
#include <zmlunit.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

inline int zmlFuzzOne(const std::uint8_t *data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    zml::ParseError err;
    if (auto doc = zml::parseDocument(text, "fuzz.zml", &err)) {
        std::string unit = zml::writeUnit(*doc);
        std::string why;
        auto back = zml::readUnit(unit.data(), unit.size(), &why);
        if (!back || !zml::equal(*doc, *back))
            std::abort();
    }
    (void)zml::parseScript(text, "fuzz", &err);
    // The bytes as a unit: rejected or read, never out of bounds. (A size of 0
    // means "take the size from the header", for trusted native memory only.)
    if (size > 0)
        (void)zml::readUnit(data, size, nullptr);
    return 0;
}
