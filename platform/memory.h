// The process's memory as the system sees it.
#pragma once

namespace Orka::Platform {

// Hands the pages of freed heap memory back to the system. Freeing a
// whole demo leaves its memory spread in holes of the heap, which the
// allocator keeps for later and the system counts as resident; a program
// that replaces its demo on every save calls this after each replacement.
// Takes a few milliseconds on a heap of a hundred megabytes.
void ReturnFreedMemory();

// Keeps freed heap memory for reuse instead of handing the heap's top back
// to the system after every large free. Drawing thousands of shapes a frame
// has the GL driver allocate and free buffers of a few hundred kilobytes
// at every draw; by default the allocator then shrank and grew the heap at
// each one, and every regrowth cost page faults (a sixth of the editor's
// frame with 2,000 effects in a window). Called once at start by programs
// that draw frames; ReturnFreedMemory still hands everything back.
void KeepFreedMemoryForReuse();

}  // namespace Orka::Platform
