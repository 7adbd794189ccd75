// libFuzzer target for the PCF reader: built and run by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (CheckRewrite("pcf", { data, size }))
        std::abort();
    return 0;
}
