/*
 * Gathers the endpoints that carry a body limit into a map by path and returns a callable that
 * looks a request up in it from its head alone. The callable owns its map, so the endpoint list
 * may go once it is built.
 */
#include "internal/server/http/connection/body_policy.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "internal/server/http/reply/header_words.h"
#include "internal/server/http/routes/url_path.h"

namespace lr::http {

BodyPolicy StreamedBodyPolicy(const std::vector<PlainEndpoint>& plain) {
  std::map<std::string, BodyLimit> streamed;
  for (const PlainEndpoint& p : plain) {
    // emplace keeps the first entry: a later endpoint with the same path does not replace its
    // limit.
    if (p.body_limit) streamed.emplace(p.path, p.body_limit);
  }
  if (streamed.empty()) return {};
  return [streamed = std::move(streamed)](const RequestHead& head) -> std::optional<BodyRule> {
    SplitTarget split = SplitRequestTarget(head.target);
    std::optional<std::string> path = PercentDecode(split.raw_path);
    if (!path) return std::nullopt;
    auto it = streamed.find(*path);
    if (it == streamed.end()) return std::nullopt;
    HttpRequest hr;
    hr.method = head.method;
    hr.target = head.target;
    hr.path = std::move(*path);
    hr.raw_query = std::move(split.raw_query);
    for (const auto& [name, value] : head.headers) hr.headers.emplace(LowerName(name), value);
    return it->second(hr);
  };
}

}  // namespace lr::http
