// How far the peer of a TCP connection has taken what was sent to it.
#pragma once

#include <cstdint>
#include <optional>

namespace lr::http {

// The bytes the peer has acknowledged so far; none when the socket cannot tell. A client that
// stops reading stops acknowledging once its receive window is full.
std::optional<uint64_t> AckedBytes(int fd);

}  // namespace lr::http
