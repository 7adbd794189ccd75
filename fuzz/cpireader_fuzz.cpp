// libFuzzer target for the DOS code page file reader: built and run by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (CheckEachFace("cpi", { data, size }))
        std::abort();
    return 0;
}
