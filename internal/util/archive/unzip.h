// Unpacking an upgrade archive into the working folder.
#pragma once

#include <string>

#include "common/base/error.h"

namespace lr::util {

// Unpacks every entry of the zip archive under target_dir, in the archive's order.
//
// The archive is refused whole, before anything is written, when an entry is a symbolic link or
// names an absolute path or a ".." step. Folders are made 0775 and files take the entry's own
// permission bits without set-id, sticky or world-write bits (the umask still applies). A file
// entry whose folder does not exist, or whose path holds a symbolic link, is skipped. Failures to
// make a folder, read an entry or copy it go to the application log; the first folder or copy
// failure ends the unpacking.
lr::Error Unzip(const std::string& zip_path, const std::string& target_dir);

}  // namespace lr::util
