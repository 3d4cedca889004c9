/*
 * Looks up embedded files by bundle and name. FindFile checks the folder prefix, then
 * binary-searches the one table all bundles share, which must therefore stay sorted by name;
 * ReadFile builds on it, and FileCount scans the whole table.
 */
#include "resource/bundles.h"

#include <algorithm>

#include "resource/embedded_table.h"

namespace lr::resource {

namespace {

bool InBundle(Bundle bundle, std::string_view name) {
  std::string_view top = TopFolder(bundle);
  // The size test comes first so the index is in range, and the slash keeps "web" from matching
  // "webp/a.png".
  return name.size() > top.size() && name.substr(0, top.size()) == top && name[top.size()] == '/';
}

}  // namespace

std::string_view TopFolder(Bundle bundle) {
  switch (bundle) {
    case Bundle::kMgr:
      return "mgr";
    case Bundle::kWeb:
      return "web";
    case Bundle::kH5:
      return "h5";
    case Bundle::kImages:
      return "images";
  }
  return {};
}

const BundleFile* FindFile(Bundle bundle, std::string_view name) {
  if (!InBundle(bundle, name)) return nullptr;
  const BundleFile* begin = detail::kEmbeddedFiles;
  const BundleFile* end = begin + detail::kEmbeddedFileCount;
  const BundleFile* it = std::lower_bound(
      begin, end, name, [](const BundleFile& f, std::string_view n) { return f.name < n; });
  // lower_bound yields the first name not below the one sought, possibly a neighbour, so equality
  // is checked.
  if (it == end || it->name != name) return nullptr;
  return it;
}

std::optional<std::string_view> ReadFile(Bundle bundle, std::string_view name) {
  const BundleFile* f = FindFile(bundle, name);
  if (f == nullptr) return std::nullopt;
  return f->bytes;
}

std::size_t FileCount(Bundle bundle) {
  return static_cast<std::size_t>(
      std::count_if(detail::kEmbeddedFiles, detail::kEmbeddedFiles + detail::kEmbeddedFileCount,
                    [bundle](const BundleFile& f) { return InBundle(bundle, f.name); }));
}

}  // namespace lr::resource
