// A failed system call on a file as an error: "what path: the system's text for errno".
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include "common/base/error.h"

namespace lr {

inline Error ErrnoError(const std::string& what, const std::string& path) {
  return Error::Plain(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace lr
