// How the server's large blocks of memory (request bodies, their decoded messages, whole
// replies) go back to the system once freed, so that the process falls back to its usual size
// after them instead of keeping the peak.
#pragma once

#include <cstddef>

namespace lr::http {

// From this size on a block of memory is mapped on its own and unmapped when freed.
inline constexpr size_t kLargeBlock = size_t{1} << 20;

// Keeps blocks of kLargeBlock and more out of the heap for the whole process. By default the
// allocator raises that size to each large block freed, up to 32 MiB, and the size at which a
// heap gives back its top with it, so that later bodies of some MiB land in the per-thread
// heaps and stay resident once freed: a trim of the heaps does not shrink a thread's heap from
// its top. Done once, before the serving threads start.
void KeepLargeBlocksOutOfTheHeap();

// Hands the free pages inside the heaps back to the system (after a large request).
void ReleaseFreeHeap();

}  // namespace lr::http
