// libFuzzer target for the .vkf reader of the format table: built and run by `make fuzz`.
#include "fontformat.h"
#include "sizepresets.h"

#include <cstdlib>

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FontFormat &vkf = *FindFormat("vkf");
    const auto font = DecodeUnpacked(vkf, { data, size }, false);
    const bool validHeader = size >= 3 && PresetIndexOf(data[0], data[1], data[2]).has_value();
    if (font.Ok() != validHeader)
        std::abort();
    if (!font)
        return 0;
    // Whatever was read saves to a file that reads back to the same file.
    const auto bytes = EncodeFont(*font, vkf);
    if (!bytes)
        std::abort();
    const auto again = DecodeUnpacked(vkf, *bytes, false);
    if (!again)
        std::abort();
    const auto rewritten = EncodeFont(*again, vkf);
    if (!rewritten || *rewritten != *bytes)
        std::abort();
    return 0;
}
