// libFuzzer target for the console font reader (PSF1, PSF2, gzip): built and run by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (CheckRewrite("psf", { data, size }, {}, Sameness::WholeFont))
        std::abort();
    return 0;
}
