// The table that the build writes from the bundle folders (see tools/embed_files.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace lr::resource::detail {

struct EmbeddedFile {
  std::string_view name;  // "mgr/index.html"
  std::string_view bytes;
};

// Sorted by name.
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

}  // namespace lr::resource::detail
