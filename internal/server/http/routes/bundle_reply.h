// The answer for a file of an embedded bundle: the encoded form the request accepts, its
// validator and caching rule, and the headers that tell a browser what the reply is and where it
// may be shown.
#pragma once

#include <string_view>

#include "internal/server/transport/http_types.h"
#include "resource/bundles.h"

namespace lr::http {

struct BundleReplyRules {
  // The console's and the editor's pages: shown in no other site's frame, no outside or inline
  // script, no plugin, no other base address.
  bool own_frames_and_scripts = false;
  // The name carries a hash of the content: cached for a year without asking again. Otherwise
  // the browser revalidates with the file's entity tag each time.
  bool immutable = false;
};

// 200 with the file (or 304 when a GET or HEAD names its tag in If-None-Match), labelled type.
HttpReply BundleFileReply(const HttpRequest& req, const resource::BundleFile& file,
                          std::string_view type, const BundleReplyRules& rules);

}  // namespace lr::http
