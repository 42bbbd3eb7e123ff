// The fuzz targets' driver for compilers without libFuzzer (VERDANT_FUZZ with GCC): runs
// every input of the corpus directories, then mutations of them (byte flips, cuts,
// insertions, repeated and spliced pieces) until the time is up, under the address and
// undefined-behaviour sanitizers. Takes the libFuzzer options CI uses:
//   TARGET [-max_total_time=SECONDS] [-seed=N] [-max_len=BYTES] CORPUS_DIR...
// A fault aborts the run; the input that caused it is written to crash-<pid>.zml in
// the current directory first.
#include <sanitizer/common_interface_defs.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

std::string g_current;

void writeCurrent()
{
    const std::string name = "crash-" + std::to_string(::getpid()) + ".zml";
    if (FILE *f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(g_current.data(), 1, g_current.size(), f);
        std::fclose(f);
        std::fprintf(stderr, "fuzz: the failing input is in %s\n", name.c_str());
    }
}

void run(const std::string &input)
{
    g_current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
}

// Pieces of ZML that make mutations reach deeper than random bytes do.
const char *const kTokens[] = {"{", "}", "(", ")", "[", "]", ":", ";", ",", ".", "?.", "?", "+", "-", "*", "/", "%",
                               "&&", "||", "??", "==", "===", "!", "\n", " ", "\"", "'", "0", "1.5", "-0", "0x1F",
                               "1e308", "NaN", "import ", "property ", "var ", "Item", "Rectangle", "id: ",
                               "width", "parent", "on", "Behavior ", "component ", "if (", "return ", "as ",
                               "typeof ", "Math.max(", "Zu.rgba(", "/*", "*/", "//", "\\u", "\xc3\xa9", "\xff"};

std::string mutate(const std::string &in, const std::vector<std::string> &corpus, std::mt19937_64 &rng,
                   std::size_t maxLen)
{
    std::string s = in;
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < steps; ++k) {
        const std::size_t n = s.size();
        const std::size_t at = n ? rng() % (n + 1) : 0;
        switch (rng() % 7) {
        case 0:  // flip a byte
            if (n)
                s[rng() % n] = static_cast<char>(rng());
            break;
        case 1:  // cut a piece
            if (n) {
                const std::size_t len = 1 + rng() % std::min<std::size_t>(n - std::min(at, n - 1), 64);
                s.erase(std::min(at, n - 1), len);
            }
            break;
        case 2:  // insert a token
            s.insert(at, kTokens[rng() % (sizeof kTokens / sizeof kTokens[0])]);
            break;
        case 3:  // repeat a piece (deep nesting, long chains)
            if (n) {
                const std::size_t from = rng() % n;
                const std::size_t len = 1 + rng() % std::min<std::size_t>(n - from, 16);
                const std::string piece = s.substr(from, len);
                const int times = 1 + static_cast<int>(rng() % 400);
                std::string rep;
                for (int t = 0; t < times && rep.size() < maxLen; ++t)
                    rep += piece;
                s.insert(from, rep);
            }
            break;
        case 4:  // splice a piece of another input
            if (!corpus.empty()) {
                const std::string &o = corpus[rng() % corpus.size()];
                if (!o.empty()) {
                    const std::size_t from = rng() % o.size();
                    s.insert(at, o.substr(from, 1 + rng() % std::min<std::size_t>(o.size() - from, 256)));
                }
            }
            break;
        case 5:  // cut the end
            s.resize(at);
            break;
        default:  // swap two bytes
            if (n > 1)
                std::swap(s[rng() % n], s[rng() % n]);
            break;
        }
    }
    if (s.size() > maxLen)
        s.resize(maxLen);
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    double seconds = 10;
    std::uint64_t seed = 1;
    std::size_t maxLen = 64 * 1024;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-max_total_time=", 0) == 0)
            seconds = std::atof(a.c_str() + 16);
        else if (a.rfind("-seed=", 0) == 0)
            seed = std::strtoull(a.c_str() + 6, nullptr, 10);
        else if (a.rfind("-max_len=", 0) == 0)
            maxLen = std::strtoull(a.c_str() + 9, nullptr, 10);
        else if (a.rfind("-", 0) == 0)
            continue;  // other libFuzzer options do not apply here
        else if (std::filesystem::is_directory(a)) {
            for (const auto &e : std::filesystem::directory_iterator(a))
                if (e.is_regular_file()) {
                    std::ifstream f(e.path(), std::ios::binary);
                    corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
                }
        } else if (std::filesystem::is_regular_file(a)) {
            std::ifstream f(a, std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    }
    __sanitizer_set_death_callback(writeCurrent);
    for (const std::string &c : corpus)
        run(c);
    std::fprintf(stderr, "fuzz: %zu corpus inputs passed\n", corpus.size());
    if (corpus.empty())
        corpus.emplace_back();
    std::mt19937_64 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        run(mutate(corpus[rng() % corpus.size()], corpus, rng, maxLen));
        ++runs;
    }
    std::fprintf(stderr, "fuzz: %zu mutated inputs passed in %.0f s\n", runs, seconds);
    return 0;
}
