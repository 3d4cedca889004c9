// The framing rules every request head must keep before any of it is used. A head that breaks
// one is answered 400 and ends its connection: two readers of the same bytes could frame its
// body differently (a space before a colon, a folded line, a doubled Transfer-Encoding, a coding
// after chunked, a Transfer-Encoding in HTTP/1.0) or route it differently (no Host, or two, or
// one that is no host name), so whatever follows it on the connection is never read as a
// request. A body in a transfer coding other than chunked alone is answered 501 in the same
// way: it cannot be read, so neither can what follows it.
#pragma once

#include <string_view>

namespace lr::http {

// head holds a request's head from its request line on, up to its blank line (which may be
// missing or cut short); lines may end with CR LF or a bare LF, and empty lines before the
// request line are skipped. 0 when the request line is a method, a target and an HTTP/1.0 or
// HTTP/1.1 version (or an HTTP/0 one) parted by single spaces, no line is folded, every field
// name is a token directly followed by its colon, Host appears once (at most once in HTTP/1.0)
// and holds a host and port only, and Transfer-Encoding appears at most once, not in HTTP/1.0,
// and ends with chunked. 501 when that Transfer-Encoding names a coding besides chunked; 400
// otherwise.
int HeadRefusal(std::string_view head);

// HeadRefusal(head) == 0.
inline bool HeadIsSound(std::string_view head) {
  return HeadRefusal(head) == 0;
}

}  // namespace lr::http
