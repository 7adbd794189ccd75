// libFuzzer target for the console font reader (PSF1, PSF2, gzip): built and run by `make fuzz`.
#include "formatfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return FuzzFormat("psf", data, size);
}
