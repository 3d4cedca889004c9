#include "internal/server/middleware/recovery.h"

#include <execinfo.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "common/log/clip.h"
#include "internal/server/middleware/message_text.h"

namespace lr::middleware {

namespace {

constexpr size_t kMaxStackBytes = 64 * 1024;

// The frames of the thread at the point of recovery, one per line, at most 64 KiB.
std::string StackText() {
  void* frames[128];
  int n = backtrace(frames, 128);
  char** names = backtrace_symbols(frames, n);
  std::string out;
  if (names == nullptr) return out;
  for (int i = 0; i < n; ++i) {
    std::string line = names[i];
    if (out.size() + line.size() + 1 > kMaxStackBytes) break;
    out += line;
    out += '\n';
  }
  std::free(names);
  return out;
}

std::string Describe(std::exception_ptr ep) {
  try {
    std::rethrow_exception(ep);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

Error UnknownRequestError() {
  return Unanswered();
}

Middleware Recovery(std::shared_ptr<applog::Logger> log) {
  return [log = std::move(log)](Handler next) -> Handler {
    return [log, next = std::move(next)](const Ctx& ctx, const Message& req, Done done) {
      // Shared with the catch below: a failure thrown before the answer answers 500, one thrown
      // after it is only logged (the continuation answers once).
      auto answer = std::make_shared<Done>(std::move(done));
      try {
        next(ctx, req, [answer](Result<MessagePtr> res) { (*answer)(std::move(res)); });
      } catch (...) {
        std::string text = lr::log::Clip(Describe(std::current_exception()));
        text += ": ";
        text += RedactedText(req);
        text += '\n';
        text += StackText();
        text += '\n';
        applog::Logger& l = log ? *log : applog::Global();
        l.Error(ctx, "msg", text);
        (*answer)(UnknownRequestError());
      }
    };
  };
}

}  // namespace lr::middleware
