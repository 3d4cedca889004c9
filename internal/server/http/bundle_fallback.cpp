#include "internal/server/http/bundle_fallback.h"

#include <optional>
#include <string>

#include "internal/server/http/error_writer.h"
#include "internal/server/http/mime_types.h"
#include "internal/server/http/url_path.h"
#include "resource/bundles.h"

namespace lr::http {

namespace {

using resource::Bundle;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

HttpReply FileReply(std::string_view requested_name, std::string_view bytes) {
  HttpReply r;
  r.status = 200;
  // Labelled by the name asked for, even when the index page stands in for it.
  r.SetHeader("Content-Type", std::string(TypeByExtension(ExtensionOf(requested_name))));
  r.static_body = bytes;
  return r;
}

// A page bundle: the file when it exists, else the bundle's index page.
HttpReply PageBundle(Bundle bundle, std::string_view path) {
  std::string name = CleanName("./" + std::string(path));
  std::optional<std::string_view> bytes = resource::ReadFile(bundle, name);
  if (!bytes) {
    // The 404 below is left for a bundle whose index page is missing too.
    bytes = resource::ReadFile(bundle, std::string(resource::TopFolder(bundle)) + "/index.html");
  }
  if (!bytes) return ResourceNotFoundReply();
  return FileReply(name, *bytes);
}

}  // namespace

HttpReply NoRoute(std::string_view path) {
  if (StartsWith(path, "/resource/images")) {
    // Cuts off "/resource" alone: "/resource/images/a.png" reaches CleanName as ".//images/a.png".
    std::string name =
        CleanName("./" + std::string(path.substr(std::string_view("/resource").size())));
    std::optional<std::string_view> bytes = resource::ReadFile(Bundle::kImages, name);
    if (!bytes) return ResourceNotFoundReply();
    return FileReply(name, *bytes);
  }
  // "/" is compared whole, since as a prefix it would match "/web" and "/h5" too.
  if (StartsWith(path, "/mgr") || path == "/") return PageBundle(Bundle::kMgr, path);
  if (StartsWith(path, "/web")) return PageBundle(Bundle::kWeb, path);
  if (StartsWith(path, "/h5")) return PageBundle(Bundle::kH5, path);
  return ResourceNotFoundReply();
}

}  // namespace lr::http
