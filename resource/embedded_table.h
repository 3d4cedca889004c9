// The table that the build writes from the bundle folders (see tools/embed_files.cpp).
#pragma once

#include <cstddef>

#include "resource/bundles.h"

namespace lr::resource::detail {

// Sorted by name.
extern const BundleFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

}  // namespace lr::resource::detail
