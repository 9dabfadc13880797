#include "MemoryTuning.h"

// Any C library header defines __GLIBC__; without one first, the test below is always false.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryTuning {

void keepLargeBlocksForReuse() {
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the C library's largest setting) come from the heap, and the heap keeps
    // up to 256 MB of freed space before giving any back.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace MemoryTuning
