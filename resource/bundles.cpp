#include "resource/bundles.h"

#include <algorithm>

#include "resource/embedded_table.h"

namespace lr::resource {

namespace {

using detail::EmbeddedFile;

bool InBundle(Bundle bundle, std::string_view name) {
  std::string_view top = TopFolder(bundle);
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

std::optional<std::string_view> ReadFile(Bundle bundle, std::string_view name) {
  if (!InBundle(bundle, name)) return std::nullopt;
  const EmbeddedFile* begin = detail::kEmbeddedFiles;
  const EmbeddedFile* end = begin + detail::kEmbeddedFileCount;
  const EmbeddedFile* it = std::lower_bound(
      begin, end, name, [](const EmbeddedFile& f, std::string_view n) { return f.name < n; });
  if (it == end || it->name != name) return std::nullopt;
  return it->bytes;
}

std::size_t FileCount(Bundle bundle) {
  return static_cast<std::size_t>(
      std::count_if(detail::kEmbeddedFiles, detail::kEmbeddedFiles + detail::kEmbeddedFileCount,
                    [bundle](const EmbeddedFile& f) { return InBundle(bundle, f.name); }));
}

}  // namespace lr::resource
