#pragma once

namespace vesk {

// A font's buffers are large and made afresh on every open. Freed memory stays in the heap for
// the next one instead of going back to the system, and the heap asks for huge pages: touching a
// fresh page costs a fault, many times dearer on a virtual machine, and a large font's file is
// thousands of pages. Called once at the start of the program.
void KeepFreedMemoryForReuse();

} // namespace vesk
