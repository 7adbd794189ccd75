// libFuzzer target for the C source reader (our plain byte array): built and run by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (CheckRewrite("c", { data, size }))
        std::abort();
    return 0;
}
