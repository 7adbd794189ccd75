#include "memorytuning.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>

namespace vesk {

namespace {

// Up to the largest input any format reads, memory comes from the heap and stays there.
constexpr std::size_t Reused = 64 << 20;

} // namespace

void KeepFreedMemoryForReuse()
{
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(Reused));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * Reused));
}

void AskHugePages()
{
    static std::atomic<bool> asked{ false };
    if (asked.exchange(true))
        return;
    // The heap grows at once by half of the reused size, asks for huge pages over its whole
    // 2 MiB blocks, and keeps the room for what comes. Only advice: where the system has no huge
    // pages to give, the pages stay as they are; untouched, the room takes no memory.
    constexpr std::uintptr_t Huge = 2 << 20;
    void *room = std::malloc(Reused / 2);
    if (!room)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t first = (start + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t end = (start + Reused / 2) & ~(Huge - 1);
    if (end > first)
        (void)::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
    std::free(room);
}

} // namespace vesk
