// libFuzzer target for the Windows font readers (.fnt, and .fon at each size it lists): built and
// run by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (CheckWindowsFont({ data, size }))
        std::abort();
    return 0;
}
