// libFuzzer target for the raw font reader, the first two bytes giving the cell size: built and run
// by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (CheckRewriteSized("raw", { data, size }))
        std::abort();
    return 0;
}
