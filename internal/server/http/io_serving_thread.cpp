/*
 * Runs a continuation on the one thread that runs io_: inline when the caller is that thread,
 * otherwise as a handler posted to the context.
 */
#include "internal/server/http/io_serving_thread.h"

#include <exception>
#include <string>
#include <utility>

namespace lr::http {

void IoServingThread::Run(Then<void> step) const {
  if (io_.get_executor().running_in_this_thread()) return step(Error());
  asio::post(io_, [this, step = std::move(step)] {
    // An exception escaping a posted handler would come out of the context's run call, so it ends
    // here.
    try {
      step(Error());
    } catch (const std::exception& e) {
      applog::Logger& log = log_ ? *log_ : applog::Global();
      log.Error(Ctx::Background(), "msg", std::string("http handler failed: ") + e.what());
    } catch (...) {
    }
  });
}

}  // namespace lr::http
