#pragma once

namespace vesk {

// A font's buffers are large and made afresh on every open; keeping freed memory in the heap for
// the next one, instead of handing it back to the system, spares the page faults of touching
// new pages each time. Called once at the start of the program.
void KeepFreedMemoryForReuse();

} // namespace vesk
