// The fuzz target's seed corpus, run as a test: every seed parses (or, named reject-*,
// is refused) and survives the unit round trip, and so do truncations of it.
#include "fuzz_one.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
int runDirectory(const char *dir)
{
    int seeds = 0;
    if (!std::filesystem::is_directory(dir))
        return 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".zml")
            continue;
        std::ifstream f(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string text = ss.str();
        // Seeds named reject-* hold input the parser must refuse (too deep, ...).
        zml::ParseError err;
        const std::string name = entry.path().filename().string();
        if (name.rfind("reject-", 0) == 0)
            EXPECT_FALSE(zml::parseDocument(text, name, &err)) << name;
        else
            EXPECT_TRUE(zml::parseDocument(text, name, &err)) << err.toString();
        for (std::size_t cut = 0; cut <= text.size(); cut += 3)
            zmlFuzzOne(reinterpret_cast<const std::uint8_t *>(text.data()), cut);
        ++seeds;
    }
    return seeds;
}
}  // namespace

TEST(ZmlCorpus, SeedsParseAndRoundTrip)
{
    EXPECT_GT(runDirectory(ZML_CORPUS_DIR), 0);
}

// The project's control documents are seeds too (controls/, as far as they are written).
TEST(ZmlCorpus, ControlDocumentsParseAndRoundTrip)
{
    runDirectory(ZML_DOCUMENTS_DIR);
}
