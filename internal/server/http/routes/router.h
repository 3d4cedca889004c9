// The route table, tried in this order: the static folder (when set), the nine plain endpoints
// (exact path, any method), the generated API routes (one verb, exact path) and the fallback.
// Paths not in clean form, and paths that differ from a plain or API route only by a trailing
// slash, are redirected (301). The cross-origin filter sees every request first.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/base/result.h"
#include "internal/server/contract/operation.h"
#include "internal/server/http/routes/api_route.h"
#include "internal/server/http/routes/static_folder.h"
#include "internal/server/middleware/middleware.h"
#include "internal/server/transport/http_types.h"

namespace lr::http {

struct RouterConfig {
  std::string static_dir;                       // empty: no folder route
  std::vector<PlainEndpoint> plain;             // replaces the stand-in of the same path
  std::vector<contract::Operation> operations;  // in registration order
  std::vector<middleware::Middleware> chain;    // outermost first
  std::optional<std::chrono::steady_clock::duration> request_timeout;  // empty: no deadline
  BodyBudget* spool_budget = nullptr;       // the reply files' disk; null: the process's
  DecodeThreads* decode_threads = nullptr;  // where long bodies are decoded; null: in place
};

// What serves one request, decided without running anything.
struct RouteMatch {
  enum class Kind { kAnswered, kStatic, kPlain, kApi, kFallback };
  Kind kind = Kind::kFallback;
  HttpReply answer;  // kAnswered: the filter's answer or a redirect
  const PlainEndpoint* plain = nullptr;
  const ApiRoute* api = nullptr;
  bool allow_origin = false;  // add "Access-Control-Allow-Origin: *"
  std::optional<std::chrono::steady_clock::time_point> deadline;
  bool small = false;  // kApi: a whole-table reply counted small (see WaitsTurn)
};

class Router {
 public:
  static Result<std::unique_ptr<Router>> Build(RouterConfig config);

  RouteMatch Route(const HttpRequest& req) const;
  // Whether an API match waits its turn for a whole-table reply (see ApiRoute::Weigh); one
  // counted small is marked so in the match instead. The count keeps the match's deadline.
  bool WaitsTurn(RouteMatch& match, const HttpRequest& req) const;
  // Runs the match (the cross-origin header included). answer gets the reply once, as
  // ApiRoute::Serve says; every other kind answers before Serve returns.
  void Serve(const RouteMatch& match, const HttpRequest& req,
             std::shared_ptr<const ServingThread> serving_thread, Then<HttpReply> answer) const;

 private:
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct ApiByVerb {
    const ApiRoute* get = nullptr;
    const ApiRoute* post = nullptr;
    const ApiRoute* Find(std::string_view verb) const;
  };

  Router() = default;
  const PlainEndpoint* FindPlain(std::string_view path) const;
  const ApiRoute* FindApi(std::string_view verb, std::string_view path) const;
  Ctx RequestCtx(const RouteMatch& match, const HttpRequest& req) const;

  std::optional<StaticFolder> static_folder_;
  std::vector<PlainEndpoint> plain_;
  std::vector<std::unique_ptr<ApiRoute>> api_;
  std::unordered_map<std::string, size_t, StringHash, std::equal_to<>> plain_by_path_;
  std::unordered_map<std::string, ApiByVerb, StringHash, std::equal_to<>> api_by_path_;
  std::optional<std::chrono::steady_clock::duration> timeout_;
};

}  // namespace lr::http
