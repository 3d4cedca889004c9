// What a folder holds, for probes that must leave everything outside their own folder as it was:
// each entry's kind and content, and the differences between two looks at the same folder.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lr::e2e {

// Relative path -> "dir", "link:<target>" or "file:<bytes>". Links are listed, never followed.
using TreeSnapshot = std::map<std::string, std::string>;

// skip(rel) leaves an entry (and a folder's whole content) out.
TreeSnapshot SnapshotTree(const std::string& root,
                          const std::function<bool(const std::string&)>& skip = {});

// One line per difference: "+ path" added, "- path" gone, "~ path" changed.
std::vector<std::string> TreeChanges(const TreeSnapshot& before, const TreeSnapshot& after);

// The working folder's own moving parts: its logs, captured streams and database files.
bool IsRunFile(const std::string& rel);

}  // namespace lr::e2e
