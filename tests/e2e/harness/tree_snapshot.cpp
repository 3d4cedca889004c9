/*
 * Records a folder tree as a sorted map from relative path to kind and content, and compares two
 * such maps path by path, first for losses and changes, then for additions.
 */
#include "tests/e2e/harness/tree_snapshot.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lr::e2e {

namespace fs = std::filesystem;

TreeSnapshot SnapshotTree(const std::string& root,
                          const std::function<bool(const std::string&)>& skip) {
  TreeSnapshot out;
  std::error_code ec;
  // A missing root yields an empty snapshot, since the error ends the loop.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root).string();
    if (skip && skip(rel)) {
      // Skipping a folder must also stop the descent, or its content would still be listed.
      if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
      continue;
    }
    // Links are tested first because is_directory() follows them.
    if (it->is_symlink()) {
      out[rel] = "link:" + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel] = "dir";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      out[rel] = "file:" + ss.str();
    }
  }
  return out;
}

std::vector<std::string> TreeChanges(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::vector<std::string> out;
  for (const auto& [path, what] : before) {
    auto it = after.find(path);
    if (it == after.end()) {
      out.push_back("- " + path);
    } else if (it->second != what) {
      out.push_back("~ " + path);
    }
  }
  for (const auto& [path, what] : after) {
    if (before.count(path) == 0) out.push_back("+ " + path);
  }
  return out;
}

bool IsRunFile(const std::string& rel) {
  if (rel == "logs" || rel.rfind("logs/", 0) == 0) return true;
  if (rel == "stdout.log" || rel == "stderr.log") return true;
  // Matches database files directly in share/, such as share/lumenreel.db-wal; the search for a
  // further slash starts at 6, just past the prefix.
  const auto dot = rel.find(".db");
  return rel.rfind("share/", 0) == 0 && dot != std::string::npos &&
         rel.find('/', 6) == std::string::npos;
}

}  // namespace lr::e2e
