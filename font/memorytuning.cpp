#include "memorytuning.h"

#include <malloc.h>

namespace vesk {

void KeepFreedMemoryForReuse()
{
    // Up to the largest input any format reads, memory comes from the heap and stays there.
    constexpr int Reused = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, Reused);
    mallopt(M_TRIM_THRESHOLD, 2 * Reused);
}

} // namespace vesk
