// The answer to a request the connection library's parser refuses. The library closes such a
// connection without a word (a body over the size limit, a malformed request); its log call
// names the cause just before it shuts the socket down, so the logger notes the refusal and the
// socket writes the answer before the shutdown.
#pragma once

#include <string>
#include <string_view>

namespace lr::http {

// The refusal noted on this thread and not yet answered. A thread-local is sound because the
// library logs the parser's failure and shuts the connection's socket down in one go, on the
// thread that reads that connection: no other connection runs on it in between.
class ThreadRefusal {
 public:
  static void Note(int status);
  // The status noted (0 for none), which is then cleared.
  static int Take();
};

// The status a log line of the library asks for: 413 for a body over the limit, 400 for another
// parser failure, 0 for a line that is not a parser failure.
int RefusalInLog(std::string_view line);

// The connection library's logger: silent, except that it notes why a request is refused.
class RefusalLogger {
 public:
  template <class Builder>
  void trace(Builder&&) const noexcept {}
  template <class Builder>
  void info(Builder&&) const noexcept {}
  template <class Builder>
  void warn(Builder&&) const noexcept {}
  template <class Builder>
  void error(Builder&& builder) const noexcept {
    try {
      if (int status = RefusalInLog(builder())) ThreadRefusal::Note(status);
    } catch (...) {
    }
  }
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
