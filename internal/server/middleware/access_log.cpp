#include "internal/server/middleware/access_log.h"

#include <chrono>
#include <utility>

#include "common/log/clip.h"
#include "internal/server/middleware/message_text.h"

namespace lr::middleware {

std::string ErrorDetails(const Error& err) {
  // The message and the cause may quote what the request sent.
  using lr::log::Clip;
  std::string out = "error: code = " + std::to_string(err.HttpStatus()) +
                    " reason = " + err.reason() + " message = " + Clip(err.message()) +
                    " metadata = {";
  bool first = true;
  for (const auto& [k, v] : err.metadata()) {
    if (!first) out += ", ";
    first = false;
    out += k + ": " + Clip(v);
  }
  out += "} cause = ";
  out += err.cause().empty() ? std::string("<nil>") : Clip(err.cause());
  return out;
}

namespace {

// The request's line: an info line (sampled) on success, an error line with the failure's details.
void Write(const std::shared_ptr<applog::Logger>& log, const Ctx& ctx, const Message& req,
           std::chrono::steady_clock::time_point start, const Result<MessagePtr>& res) {
  double latency = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  applog::Logger& l = log ? *log : applog::Global();
  const Transport* t = ctx.transport();
  std::string component = t != nullptr ? t->kind : "http";
  if (res.ok()) {
    // Most success lines fall to the sampling under load: their text is made only when
    // the line is written.
    if (auto now = l.Sample(applog::Level::kInfo)) {
      l.Write(applog::Level::kInfo, *now, ctx,
              lr::log::MakeValues("kind", "server", "component", component, "operation",
                                  ctx.operation(), "args", RedactedText(req), "code", 0, "reason",
                                  "", "stack", "", "latency", latency));
    }
  } else {
    const Error& err = res.error();
    l.Error(ctx, "kind", "server", "component", component, "operation", ctx.operation(), "args",
            RedactedText(req), "code", err.HttpStatus(), "reason", err.reason(), "stack",
            ErrorDetails(err), "latency", latency);
  }
}

}  // namespace

Middleware AccessLog(std::shared_ptr<applog::Logger> log) {
  return [log = std::move(log)](Handler next) -> Handler {
    return [log, next = std::move(next)](const Ctx& ctx, const Message& req, Done done) {
      auto start = std::chrono::steady_clock::now();
      // The request message lives until done has been called.
      next(ctx, req, [log, ctx, &req, start, done = std::move(done)](Result<MessagePtr> res) {
        Write(log, ctx, req, start, res);
        done(std::move(res));
      });
    };
  };
}

}  // namespace lr::middleware
