// libFuzzer target for the GNU Unifont .hex reader: built and run by `make fuzz`.
#include "rewritefuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (CheckRewrite("hex", { data, size }, {}, Sameness::WholeFont))
        std::abort();
    return 0;
}
