// libFuzzer target that reads any format and writes every format, the first byte picking the
// reader and the next two giving the cell size (fuzz/rewritefuzz.h): built and run by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const char *fault = CheckEveryFormat({ data, size })) {
        std::fprintf(stderr, "%s\n", fault);
        std::abort();
    }
    return 0;
}
