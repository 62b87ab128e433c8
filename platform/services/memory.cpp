// Returning freed heap pages to the system, and keeping them between
// frames (glibc's malloc_trim and mallopt; nothing elsewhere).
#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Orka::Platform {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Fixed values turn off the allocator's own adjustment, which starts at
  // 128 KB: blocks up to 32 MB (where that adjustment stops) come from the
  // heap, and up to 64 MB free at its top stay there.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace Orka::Platform
