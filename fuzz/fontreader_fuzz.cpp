// libFuzzer target for the font reader: built and run by `make fuzz`.
#include "fontfile.h"

#include <cstdlib>

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FontStore store;
    const bool ok = ReadFontBytes(store, { data, size });
    const bool validHeader = size >= 3 && PresetIndexOf(data[0], data[1], data[2]).has_value();
    if (ok != validHeader)
        std::abort();
    if (!ok) {
        if (!(store == FontStore{}))
            std::abort(); // a refused file must leave the store alone
        return 0;
    }
    // Whatever was read saves to a file that reads back to the same file.
    const auto bytes = FontFileBytes(store);
    FontStore again;
    if (!ReadFontBytes(again, bytes) || FontFileBytes(again) != bytes)
        std::abort();
    return 0;
}
