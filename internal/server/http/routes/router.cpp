/*
 * Builds the route tables once, then decides which route answers a request and has it answered.
 * Route tries the cross-origin filter, the path's spelling, the static folder, the plain endpoints
 * and the API operations in that order, and leaves the rest to the fallback. WaitsTurn may then
 * weigh an API match, and Serve carries the match out. A RouteMatch points into the router's
 * tables, so the router must outlive it.
 */
#include "internal/server/http/routes/router.h"

#include <utility>

#include "internal/server/http/routes/bundle_fallback.h"
#include "internal/server/http/routes/cors_filter.h"
#include "internal/server/http/routes/plain_endpoints.h"
#include "internal/server/http/routes/redirect.h"
#include "internal/server/http/routes/url_path.h"
#include "internal/server/transport/operator_reply.h"

namespace lr::http {

const ApiRoute* Router::ApiByVerb::Find(std::string_view verb) const {
  // Verbs are matched exactly: HEAD on the path of a GET operation finds nothing and ends at the
  // fallback.
  if (verb == "GET") return get;
  if (verb == "POST") return post;
  return nullptr;
}

Result<std::unique_ptr<Router>> Router::Build(RouterConfig config) {
  std::unique_ptr<Router> r(new Router());
  r->timeout_ = config.request_timeout;
  if (!config.static_dir.empty()) r->static_folder_.emplace(config.static_dir);

  // Every path starts with the 501 handler, so one that the config leaves out still matches and
  // answers.
  for (const std::string& path : PlainEndpointPaths()) {
    r->plain_.push_back(
        {path, [](const Ctx&, const HttpRequest& req) { return NotImplementedReply(req); }});
  }
  // A configured endpoint replaces the handler in its slot and keeps the list's order. An unknown
  // path or an empty handler fails the build; a path given twice keeps the later handler.
  for (PlainEndpoint& p : config.plain) {
    bool known = false;
    for (PlainEndpoint& slot : r->plain_) {
      if (slot.path == p.path) {
        if (!p.handler) return Error::Plain("plain endpoint " + p.path + " has no handler");
        slot.handler = std::move(p.handler);
        known = true;
      }
    }
    if (!known) return Error::Plain("unknown plain endpoint " + p.path);
  }
  // The map holds positions in plain_, so it is filled once the list is complete.
  for (size_t i = 0; i < r->plain_.size(); ++i) r->plain_by_path_.emplace(r->plain_[i].path, i);

  for (contract::Operation& op : config.operations) {
    // Must be refused here: the slot choice below takes any verb but GET for POST.
    if (op.verb != "GET" && op.verb != "POST") {
      return Error::Plain("operation " + op.name + " has verb " + op.verb);
    }
    if (op.request_prototype == nullptr || !op.handler) {
      return Error::Plain("operation " + op.name + " has no request type or handler");
    }
    // Each route is allocated on its own, so the pointers kept in api_by_path_ stay good while
    // api_ grows. op is moved from here; its path and verb are read back from the route.
    r->api_.push_back(std::make_unique<ApiRoute>(std::move(op), config.chain, config.spool_budget,
                                                 config.decode_threads));
    const ApiRoute* route = r->api_.back().get();
    ApiByVerb& slot = r->api_by_path_[route->operation().path];
    // The first registration of a verb and path wins, as routes are tried in order.
    const ApiRoute*& target = route->operation().verb == "GET" ? slot.get : slot.post;
    if (target == nullptr) target = route;
  }
  return r;
}

const PlainEndpoint* Router::FindPlain(std::string_view path) const {
  auto it = plain_by_path_.find(path);
  return it == plain_by_path_.end() ? nullptr : &plain_[it->second];
}

const ApiRoute* Router::FindApi(std::string_view verb, std::string_view path) const {
  auto it = api_by_path_.find(path);
  return it == api_by_path_.end() ? nullptr : it->second.Find(verb);
}

RouteMatch Router::Route(const HttpRequest& req) const {
  RouteMatch m;
  // The clock starts at routing, so time spent waiting before Serve counts against the request's
  // timeout.
  if (timeout_) m.deadline = std::chrono::steady_clock::now() + *timeout_;
  // Comes first, so a preflight is answered whatever its path, even one that no route knows.
  CorsOutcome cors = ApplyCors(req);
  if (cors.answer) {
    m.kind = RouteMatch::Kind::kAnswered;
    m.answer = std::move(*cors.answer);
    return m;
  }
  m.allow_origin = cors.allow_origin;

  // The lookups below compare whole strings, so a path spelled another way is sent to its clean
  // form first: "/v1//tag" gets a 301 to "/v1/tag".
  std::string clean = CleanRequestPath(req.path);
  if (clean != req.path) {
    m.kind = RouteMatch::Kind::kAnswered;
    m.answer = Redirect(req, clean);
    return m;
  }
  if (static_folder_ && static_folder_->Matches(req.path)) {
    m.kind = RouteMatch::Kind::kStatic;
    return m;
  }
  std::string_view path = req.path;
  // Empty unless the path ends in a slash and is more than the root; "/v1/tag/template/" gives
  // "/v1/tag/template", which is redirected to when a route has it.
  std::string_view without_slash =
      path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : std::string_view();

  if (const PlainEndpoint* p = FindPlain(path)) {
    m.kind = RouteMatch::Kind::kPlain;
    m.plain = p;
    return m;
  }
  if (!without_slash.empty() && FindPlain(without_slash) != nullptr) {
    m.kind = RouteMatch::Kind::kAnswered;
    m.answer = Redirect(req, std::string(without_slash));
    return m;
  }
  if (const ApiRoute* a = FindApi(req.method, path)) {
    m.kind = RouteMatch::Kind::kApi;
    m.api = a;
    return m;
  }
  // Looked up with the request's own verb, so the redirect is given only where the target would
  // serve that method.
  if (!without_slash.empty() && FindApi(req.method, without_slash) != nullptr) {
    m.kind = RouteMatch::Kind::kAnswered;
    m.answer = Redirect(req, std::string(without_slash));
    return m;
  }
  // Unknown paths, and API paths called with another method, end here.
  m.kind = RouteMatch::Kind::kFallback;
  return m;
}

// Tells whether the request must wait before it is served. It also records in match.small what the
// weighing found, which Serve passes on to the route, so it has to run before Serve to have an
// effect. Only an API match is weighed, under the request's deadline, as the operation's count may
// take time.
bool Router::WaitsTurn(RouteMatch& match, const HttpRequest& req) const {
  if (match.kind != RouteMatch::Kind::kApi) return false;
  Ctx ctx;
  if (match.deadline) ctx = ctx.WithDeadline(*match.deadline);
  const ApiRoute::Size size = match.api->Weigh(ctx, req);
  match.small = size == ApiRoute::Size::kSmall;
  return size == ApiRoute::Size::kWhole;
}

Ctx Router::RequestCtx(const RouteMatch& match, const HttpRequest& req) const {
  Ctx ctx;
  if (match.deadline) ctx = ctx.WithDeadline(*match.deadline);
  auto t = std::make_shared<Transport>();
  t->method = req.method;
  t->url = req.target;
  t->path = req.path;
  t->remote_addr = req.remote_addr;
  t->headers = req.headers;
  if (match.plain != nullptr) t->path_template = match.plain->path;
  return ctx.WithTransport(std::move(t)).WithOperation(match.plain ? match.plain->path : "/");
}

// Hands the reply to answer. An API match may do so after this call has returned, so req must live
// until then; the other kinds answer before it returns.
void Router::Serve(const RouteMatch& match, const HttpRequest& req,
                   std::shared_ptr<const ServingThread> serving_thread,
                   Then<HttpReply> answer) const {
  if (match.kind == RouteMatch::Kind::kApi) {
    Ctx ctx;
    if (match.deadline) ctx = ctx.WithDeadline(*match.deadline);
    if (!match.allow_origin) {
      return match.api->Serve(ctx, req, std::move(serving_thread), std::move(answer), match.small);
    }
    // The operation may answer later, so the header is added in a wrapper around answer; a failed
    // result holds no reply to mark and passes through as it is.
    return match.api->Serve(
        ctx, req, std::move(serving_thread),
        [answer = std::move(answer)](Result<HttpReply> reply) {
          if (reply.ok()) reply->SetHeader("Access-Control-Allow-Origin", "*");
          answer(std::move(reply));
        },
        match.small);
  }
  HttpReply reply;
  switch (match.kind) {
    case RouteMatch::Kind::kAnswered:
      reply = match.answer;
      break;
    case RouteMatch::Kind::kStatic:
      reply = static_folder_->Serve(req);
      break;
    case RouteMatch::Kind::kPlain:
      reply = match.plain->handler(RequestCtx(match, req), req);
      break;
    // Returned above; the case is here so that the switch names this kind too.
    case RouteMatch::Kind::kApi:
      break;
    case RouteMatch::Kind::kFallback:
      reply = NoRoute(req);
      break;
  }
  // The folder's files are no replies of the management routes, whatever its name.
  if (match.kind != RouteMatch::Kind::kStatic && IsOperatorPath(req.path)) {
    MarkOperatorReply(&reply);
  }
  // Redirects and static files need it as well, or a page of another origin could not read them. A
  // reply made by the filter has allow_origin false and keeps its own headers.
  if (match.allow_origin) reply.SetHeader("Access-Control-Allow-Origin", "*");
  answer(std::move(reply));
}

}  // namespace lr::http
