// The framing rules every request head must keep before any of it is used. A head that breaks
// one is answered 400 and ends its connection: two readers of the same bytes could frame its
// body differently (a space before a colon, a folded line, a doubled Transfer-Encoding) or route
// it differently (no Host, or two), so whatever follows it on the connection is never read as
// a request.
#pragma once

#include <string_view>

namespace lr::http {

// head holds a request's head from its request line on, up to its blank line (which may be
// missing or cut short); lines may end with CR LF or a bare LF, and empty lines before the
// request line are skipped. True when no line is folded, every field name is a token directly
// followed by its colon, Host appears once (at most once in HTTP/1.0) and Transfer-Encoding at
// most once.
bool HeadIsSound(std::string_view head);

}  // namespace lr::http
