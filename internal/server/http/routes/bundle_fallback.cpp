/*
 * Answers the requests that matched no other route with files built into the program. NoRoute
 * picks a bundle by the start of the path and looks the cleaned name up in it; a missing page name
 * gets the bundle's index page, a missing image a 404. Each file found goes through FileReply,
 * which settles the frame and caching rules before BundleFileReply builds the reply.
 */
#include "internal/server/http/routes/bundle_fallback.h"

#include <string>
#include <string_view>

#include "internal/server/http/reply/error_writer.h"
#include "internal/server/http/reply/mime_types.h"
#include "internal/server/http/routes/bundle_reply.h"
#include "internal/server/http/routes/url_path.h"
#include "resource/bundles.h"

namespace lr::http {

namespace {

using resource::Bundle;
using resource::BundleFile;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The folder where the bundle's build puts the files whose names carry a content hash; empty for
// none.
std::string_view HashedFolder(Bundle bundle) {
  switch (bundle) {
    case Bundle::kMgr:
      return "mgr/assets/";
    case Bundle::kWeb:
      return "web/assets/";
    case Bundle::kH5:
      return "h5/static/";
    case Bundle::kImages:
      break;
  }
  return {};
}

HttpReply FileReply(const HttpRequest& req, Bundle bundle, const BundleFile& file,
                    std::string_view type, bool stands_in) {
  BundleReplyRules rules;
  rules.own_frames_and_scripts = bundle == Bundle::kMgr || bundle == Bundle::kWeb;
  std::string_view hashed = HashedFolder(bundle);
  // An index page standing in for a missing name must stay revalidated: kept for a year under that
  // address, it would hide the real file once a build has it. So "web/assets/a.js" is immutable
  // and "web/index.html" is not.
  rules.immutable = !stands_in && !hashed.empty() && StartsWith(file.name, hashed);
  return BundleFileReply(req, file, type, rules);
}

// A page bundle: the file when it exists, else the bundle's index page, which is labelled a page
// whatever the name asked for.
HttpReply PageBundle(const HttpRequest& req, Bundle bundle) {
  // Bundle names start with their top folder and no slash, so "/mgr/a.js" is looked up as
  // "mgr/a.js".
  std::string name = CleanName("./" + req.path);
  if (const BundleFile* file = resource::FindFile(bundle, name)) {
    return FileReply(req, bundle, *file, TypeByExtension(ExtensionOf(name)), false);
  }
  const BundleFile* index =
      resource::FindFile(bundle, std::string(resource::TopFolder(bundle)) + "/index.html");
  if (index == nullptr) return ResourceNotFoundReply();
  return FileReply(req, bundle, *index, TypeByExtension(".html"), true);
}

}  // namespace

HttpReply NoRoute(const HttpRequest& req) {
  std::string_view path = req.path;
  if (StartsWith(path, "/resource/images")) {
    // Only "/resource" is cut off, since "images" is part of the name: "/resource/images/a.png"
    // becomes "images/a.png".
    std::string name =
        CleanName("./" + std::string(path.substr(std::string_view("/resource").size())));
    const BundleFile* file = resource::FindFile(Bundle::kImages, name);
    if (file == nullptr) return ResourceNotFoundReply();
    return FileReply(req, Bundle::kImages, *file, TypeByExtension(ExtensionOf(name)), false);
  }
  // The root is compared whole; as a prefix, "/" would take every path.
  if (StartsWith(path, "/mgr") || path == "/") return PageBundle(req, Bundle::kMgr);
  if (StartsWith(path, "/web")) return PageBundle(req, Bundle::kWeb);
  if (StartsWith(path, "/h5")) return PageBundle(req, Bundle::kH5);
  return ResourceNotFoundReply();
}

}  // namespace lr::http
