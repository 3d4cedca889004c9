// The answer to a request the connection library's parser refuses. The library closes such a
// connection without a word (a body over the size limit, a malformed request); its log call
// names the cause just before it shuts the socket down, so the logger notes the refusal and the
// socket writes the answer before the shutdown.
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <restinio/asio_include.hpp>

namespace lr::http {

// The library tells of a parser's failure only in its log text, and calls its logger with no word
// of the connection: this board is the one place that bridges the two. The library logs the
// failure and shuts the connection's socket down in one go, on the connection's serving thread,
// so the refusal is noted for the serving context running on the calling thread and taken by the
// socket of that context. One board per server, its slots fixed while the server serves.
class RefusalBoard {
 public:
  // The serving contexts, before any of them runs a connection; none: nothing is noted.
  void Serve(const std::vector<asio::io_context*>& contexts);
  // Noted for the serving context running on this thread; nothing on any other thread.
  void Note(int status);
  // The status noted for the context (0 for none), which is then cleared.
  int Take(const asio::io_context& context);

 private:
  struct Slot {
    asio::io_context* context;
    int status;  // written and read on the context's own thread only
  };
  std::vector<Slot> slots_;
};

// The status a log line of the library asks for: 413 for a body over the limit, 400 for another
// parser failure, 0 for a line that is not a parser failure.
int RefusalInLog(std::string_view line);

// The connection library's logger: silent, except that it notes why a request is refused on
// the board (none: it notes nothing).
class RefusalLogger {
 public:
  explicit RefusalLogger(RefusalBoard* board = nullptr) : board_(board) {}

  template <class Builder>
  void trace(Builder&&) const noexcept {}
  template <class Builder>
  void info(Builder&&) const noexcept {}
  template <class Builder>
  void warn(Builder&&) const noexcept {}
  template <class Builder>
  void error(Builder&& builder) const noexcept {
    try {
      if (board_ == nullptr) return;
      if (int status = RefusalInLog(builder())) board_->Note(status);
    } catch (...) {
    }
  }

 private:
  RefusalBoard* board_;
};

// Writes the answer to a refusal (413, 501 or 400) straight on the socket, never blocking, and
// reads away what the client already sent: the connection is closed right after. target is the
// refused request's, as far as it was read: the management routes' answers are marked as their
// replies are.
void WriteRefusal(int fd, int status, std::string_view target = {});

// Reads away, unseen, what the client already sent of a refused request, so that the close does
// not reset the connection before the answer is read.
void DrainUnread(int fd);

}  // namespace lr::http
