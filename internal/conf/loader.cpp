/*
 * Builds the Bootstrap in stages: list the files, decode each into a tree, merge the trees,
 * replace placeholders, check boolean kinds, and parse the tree's JSON into the message. The
 * stages share one merged DocValue, and their order matters, since placeholders need the complete
 * tree and the checks need the replaced one. The first failure ends the load with its Error, so no
 * partly filled configuration is returned.
 */
#include "internal/conf/loader.h"

#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "internal/conf/boolean_kind_check.h"
#include "internal/conf/doc_value.h"
#include "internal/conf/document_decoder.h"
#include "internal/conf/placeholder_resolver.h"

namespace lr::conf {
namespace fs = std::filesystem;
namespace {

Result<std::vector<fs::path>> ListSources(const std::string& path) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec) return Error::Plain("stat " + path + ": " + ec.message());
  // A path that is not a folder is taken as the only source, even when its name starts with a dot.
  if (!fs::is_directory(st)) return std::vector<fs::path>{fs::path(path)};

  std::vector<fs::path> files;
  fs::directory_iterator it(path, ec);
  if (ec) return Error::Plain("open " + path + ": " + ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    std::error_code dir_ec;
    if (p.filename().string().rfind('.', 0) == 0 || it->is_directory(dir_ec)) continue;
    files.push_back(p);
  }
  // A failed increment turns the iterator into the end iterator and so leaves the loop early; this
  // check tells a read error from a finished folder.
  if (ec) return Error::Plain("readdir " + path + ": " + ec.message());
  // Folder iteration has no fixed order, and the order decides which file overrides which. Names
  // compare as text, so 10.yaml is merged before 9.yaml and the latter wins.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

Result<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error::Plain("open " + file.string() + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the failbit of the output stream, not of the input, so it passes here and
  // gives an empty text.
  if (in.bad()) return Error::Plain("read " + file.string() + ": " + std::strerror(errno));
  return text.str();
}

Result<DocValue> DecodeFile(const fs::path& file) {
  const std::string name = file.filename().string();
  const size_t dot = name.rfind('.');
  const std::string format = dot == std::string::npos ? name : name.substr(dot + 1);
  // The match is exact: app.prod.yaml is accepted, while .yml or .YAML fails, and with it the
  // whole load.
  if (format != "yaml" && format != "json") {
    return Error::Plain("unsupported key: " + name + " format: " + format);
  }
  auto text = ReadFile(file);
  if (!text.ok()) return text.TakeError();
  auto doc = format == "yaml" ? DecodeYamlDocument(*text) : DecodeJsonDocument(*text);
  if (!doc.ok()) {
    // The document's text would put passwords and keys on the console, so it is not echoed.
    std::fprintf(stderr, "Failed to config decode error: %s key: %s value: %s\n",
                 doc.error().message().c_str(), name.c_str(), "***");
  }
  return doc;
}

}  // namespace

Result<lumenreel::conf::Bootstrap> Load(const std::string& path) {
  auto files = ListSources(path);
  if (!files.ok()) return files.TakeError();

  // Starting from an empty map, a folder without visible files yields a default Bootstrap, not an
  // error.
  DocValue merged = DocValue::Map();
  for (const auto& file : *files) {
    auto doc = DecodeFile(file);
    if (!doc.ok()) return doc.TakeError();
    merged.MergeFrom(std::move(doc).value());
  }
  // Replacement waits for the full merge so that a placeholder can name a key from another file. A
  // replaced value remains a text, so a placeholder cannot supply a boolean field: the check below
  // refuses it.
  ResolvePlaceholders(merged);

  lumenreel::conf::Bootstrap bootstrap;
  if (Error e = CheckBooleanKinds(merged, *lumenreel::conf::Bootstrap::descriptor())) return e;
  google::protobuf::util::JsonParseOptions options;
  options.ignore_unknown_fields = true;
  auto status = google::protobuf::util::JsonStringToMessage(merged.ToJson(), &bootstrap, options);
  if (!status.ok()) return Error::Plain(std::string(status.message()));
  return bootstrap;
}

}  // namespace lr::conf
