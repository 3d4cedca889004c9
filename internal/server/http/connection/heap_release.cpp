#include "internal/server/http/connection/heap_release.h"

#include <malloc.h>

#include <mutex>

namespace lr::http {

void KeepLargeBlocksOutOfTheHeap() {
  static std::once_flag once;
  // A fixed size also keeps the trimming of a heap's top at its default.
  std::call_once(once, [] { (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock)); });
}

void ReleaseFreeHeap() {
  malloc_trim(0);
}

}  // namespace lr::http
