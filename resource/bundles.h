// The front-end bundles compiled into the program: the management console ("mgr"), the
// page-template editor ("web"), the mobile H5 site ("h5") and the image set ("images"). Each
// bundle's files are named under its own top folder, e.g. "mgr/index.html".
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace lr::resource {

enum class Bundle { kMgr, kWeb, kH5, kImages };

// A file of a bundle and the forms the build made of it. Everything lives as long as the program.
struct BundleFile {
  std::string_view name;    // "mgr/index.html"
  std::string_view bytes;   // the file as it is
  std::string_view gzip;    // the bytes gzip-compressed; empty when that would not shrink them
  std::string_view brotli;  // the same with brotli
  std::string_view tag;     // changes with the bytes: the base of the file's entity tags
};

// The top folder name of a bundle: "mgr", "web", "h5" or "images".
std::string_view TopFolder(Bundle bundle);

// The bytes of a file of the bundle; nothing for a missing name, a folder, or a name outside
// the bundle's top folder. The bytes live as long as the program.
std::optional<std::string_view> ReadFile(Bundle bundle, std::string_view name);

// The file with its encoded forms; null for a missing name, a folder, or a name outside the
// bundle's top folder.
const BundleFile* FindFile(Bundle bundle, std::string_view name);

// The number of files in a bundle.
std::size_t FileCount(Bundle bundle);

}  // namespace lr::resource
