#include "internal/server/http/connection/accept_retry.h"

#include <memory>

#include "internal/server/http/connection/server_traits.h"

namespace lr::http {

void AcceptRetry::Failed(const std::error_code& ec) {
  const Rep now = std::chrono::steady_clock::now().time_since_epoch().count();
  const Rep quiet = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kQuiet).count();
  const Rep previous = last_.exchange(now);
  if ((previous == kNever || now - previous >= quiet) && warn_) warn_(ec.message());
}

}  // namespace lr::http

// The library's own version of this member arms one accept and, on its completion, takes the
// connection only when there was no error: a failed accept (EMFILE, ENFILE, ENOBUFS, ENOMEM and
// the like) leaves the accepting socket idle for good. This one keeps every accepting socket
// going: after a failure it waits a moment, so as not to spin while no descriptor is free, and
// accepts again. Only a closed listener ends it, as before. An explicit specialization for the
// server's own traits may name the class's private members; the rest of the class is the
// library's.
template <>
void restinio::impl::acceptor_t<lr::http::ServerTraits>::call_accept_now(
    std::size_t index) noexcept {
  m_acceptor.async_accept(
      this->socket(index).lowest_layer(),
      asio::bind_executor(
          get_executor(), [index, ctx = this->shared_from_this()](const auto& ec) noexcept {
            if (!ec) return ctx->accept_current_connection(index, ec);
            if (ec == asio::error::operation_aborted || !ctx->m_acceptor.is_open()) return;
            if (lr::http::AcceptRetry* retry = ctx->m_logger.accept_retry()) retry->Failed(ec);
            // As in the library, a failure to allocate here ends the process (noexcept).
            auto pause = std::make_shared<asio::steady_timer>(ctx->get_executor(),
                                                              lr::http::AcceptRetry::kPause);
            pause->async_wait([index, ctx, pause](const std::error_code& waited) noexcept {
              if (waited || !ctx->m_acceptor.is_open()) return;
              ctx->call_accept_now(index);
            });
          }));
}
