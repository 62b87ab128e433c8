// The process's memory as the system sees it.
#pragma once

namespace Orka::Platform {

// Hands the pages of freed heap memory back to the system. Freeing a
// whole demo leaves its memory spread in holes of the heap, which the
// allocator keeps for later and the system counts as resident; a program
// that replaces its demo on every save calls this after each replacement.
// Takes a few milliseconds on a heap of a hundred megabytes.
void ReturnFreedMemory();

}  // namespace Orka::Platform
