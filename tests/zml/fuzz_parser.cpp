// libFuzzer target of the ZML parser and the compiled-unit reader (VERDANT_FUZZ).
//   zml_parser_fuzz tests/zml/corpus
#include "fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return zmlFuzzOne(data, size);
}
