// libFuzzer target for the GNU Unifont .hex reader: built and run by `make fuzz`.
#include "formatfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return FuzzFormat("hex", data, size);
}
