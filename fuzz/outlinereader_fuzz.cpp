// libFuzzer target for the outline font reader, the first byte giving the pixel size
// (fuzz/rewritefuzz.h): built and run by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const char *fault = CheckOutline({ data, size })) {
        std::fprintf(stderr, "%s\n", fault);
        std::abort();
    }
    return 0;
}
