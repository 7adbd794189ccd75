// libFuzzer target for the recovery copy reader (fuzz/recoveryfuzz.h): built and run by
// `make fuzz`.
#include "recoveryfuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const char *fault = CheckRecoveryRead({ data, size })) {
        std::fprintf(stderr, "%s\n", fault);
        std::abort();
    }
    return 0;
}
