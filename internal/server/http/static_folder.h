// The static folder route: every path that begins with "/" + the folder's name is served
// read-only from that folder under the working folder. Names are confined to the folder's
// canonical location: no "..", encoded or not, and no symbolic link leads out of it.
#pragma once

#include <string>
#include <string_view>

#include "internal/server/http/http_types.h"

namespace lr::http {

class StaticFolder {
 public:
  // folder: the setting's value, e.g. "share/static".
  explicit StaticFolder(std::string folder);

  // A plain text prefix test: "/" + folder.
  bool Matches(std::string_view path) const;

  // Files with their type, ranges and If-Modified-Since; folders redirected to a trailing slash,
  // then answered by their "index.html" or a listing; "404 page not found" otherwise.
  HttpReply Serve(const HttpRequest& req) const;

 private:
  std::string folder_;
  std::string prefix_;
};

}  // namespace lr::http
