#pragma once

#include <cstddef>

namespace vesk {

// A font's buffers are large and made afresh on every open. Freed memory stays in the heap for
// the next one instead of going back to the system. Called once at the start of the program.
void KeepFreedMemoryForReuse();

// The heap asks for huge pages: touching a fresh page costs a fault, many times dearer on a
// virtual machine, and a large font's file is thousands of pages. They come in 2 MiB blocks,
// which the editor's start does without: it asks only before reading a large file, a command at
// its start. Later calls do nothing.
void AskHugePages();

// Files from this size on are worth huge pages.
inline constexpr std::size_t HugePagesWorthFrom = 1u << 20;

} // namespace vesk
