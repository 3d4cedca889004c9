// The static folder route: every path that begins with "/" + the folder's name is served
// read-only from that folder under the working folder. Names are confined to the folder's
// canonical location: no "..", encoded or not, and no symbolic link leads out of it. Every
// reply says "nosniff"; below the upload folder, where operators' and the platform's bytes lie,
// only pictures are shown inline: anything else is offered as a download, and a type a browser
// would open as a page goes out as "application/octet-stream".
#pragma once

#include <string>
#include <string_view>

#include "internal/server/transport/http_types.h"

namespace lr::http {

// Where the uploads, cover downloads and app packages are written, under the working folder.
inline constexpr const char* kUploadFolder = "share/static/upload";

class StaticFolder {
 public:
  // folder: the setting's value, e.g. "share/static"; upload_folder: see kUploadFolder.
  explicit StaticFolder(std::string folder, std::string upload_folder = kUploadFolder);

  // A plain text prefix test: "/" + folder.
  bool Matches(std::string_view path) const;

  // Files with their type, ranges, and a validator (an entity tag from size and modification
  // time, and the date) for If-None-Match and If-Modified-Since; folders redirected to a
  // trailing slash, then answered by their "index.html" or a listing; "404 page not found"
  // otherwise.
  HttpReply Serve(const HttpRequest& req) const;

 private:
  HttpReply Find(const HttpRequest& req) const;
  // The file (a canonical path) lies below the upload folder.
  bool Uploaded(const std::string& real) const;

  std::string folder_;
  std::string prefix_;
  std::string upload_folder_;
};

}  // namespace lr::http
