// Taking a request in: its head and body as the handlers see them, its route, and the road it
// takes from there.

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/server/http/connection/client_socket.h"
#include "internal/server/http/connection/listen_address.h"
#include "internal/server/http/reply/error_writer.h"
#include "internal/server/http/reply/reply_spool.h"
#include "internal/server/http/routes/url_path.h"
#include "internal/server/http/server_impl.h"
#include "internal/server/transport/operator_reply.h"

namespace lr::http {

namespace {

std::string LowerHeaderName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

restinio::request_handling_status_t HttpServer::Impl::Handle(
    const restinio::request_handle_t& req) {
  in_flight_.fetch_add(1);
  try {
    HttpRequest hr;
    const auto& h = req->header();
    hr.method = h.method().c_str();
    hr.target = std::string(h.request_target());
    SplitTarget split = SplitRequestTarget(hr.target);
    std::optional<std::string> path = PercentDecode(split.raw_path);
    hr.raw_query = std::move(split.raw_query);
    h.for_each_field([&](const restinio::http_header_field_t& f) {
      hr.headers.emplace(LowerHeaderName(f.name()), std::string(f.value()));
    });
    hr.body = req->body();
    hr.remote_addr = EndpointText(req->remote_endpoint());
    // A body the connection streamed to a file travels with the connection.
    if (std::optional<SpoolOutcome> outcome = TakeBodyOutcome(req)) {
      hr.body_state = outcome->state;
      hr.body_file = std::move(outcome->body);
      hr.body = hr.body_file ? hr.body_file->view() : std::string_view();
    }
    if (!path) {
      HttpReply bad = PlainTextReply(400, "400 Bad Request");
      if (IsOperatorPath(hr.target)) MarkOperatorReply(&bad);
      Answer(req, TermsOf(hr), std::move(bad));
      return restinio::request_accepted();
    }
    hr.path = std::move(*path);
    // Served right here, on the connection's own thread, whatever the route: waiting for a disk
    // or a database holds only the connections of this thread.
    RouteMatch match = router_->Route(hr);
    if (router_->WaitsTurn(match, hr)) {
      // Its reply would go to a file that the disk budget has no room for: refused at once
      // rather than kept waiting for a turn that would fail.
      if (contract::RepliesJson(hr.Header("accept")) && !SpoolBudgetHasRoom(SpoolBudget())) {
        Answer(req, TermsOf(hr), BusyAnswer(match.allow_origin, hr));
        return restinio::request_accepted();
      }
      WaitTurn(req, std::move(hr), std::move(match));
      return restinio::request_accepted();
    }
    if (match.kind == RouteMatch::Kind::kApi) {
      ServeApi(req, std::move(hr), std::move(match));
      return restinio::request_accepted();
    }
    Answer(req, TermsOf(hr), Serve(match, hr));
  } catch (...) {
    // Nothing was written for this request; answer it bare and keep serving.
    Answer(req, ReplyTerms(), PlainTextReply(500, "500 Internal Server Error"));
  }
  return restinio::request_accepted();
}

}  // namespace lr::http
