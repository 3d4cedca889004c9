// Reads the start-up configuration from a file or a folder of files.
#pragma once

#include <string>

#include "common/base/result.h"
#include "conf/conf.pb.h"

namespace lr::conf {

// `path` names one file or a folder whose visible files are read in name order and merged, later
// keys overriding earlier ones. The format is the text after the last "." of a file's name: "yaml"
// or "json". Placeholders "${a.b:default}" are replaced in every text, then the tree is decoded by
// the protobuf JSON mapping (either key spelling, unknown keys ignored, kinds checked).
Result<lumenreel::conf::Bootstrap> Load(const std::string& path);

}  // namespace lr::conf
