/*
 * Creates a temporary file and drops its name, leaving the descriptor as the only hold on it.
 */
#include "internal/server/transport/nameless_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lr::http {

Result<int> OpenNamelessFile(std::string_view kind) {
  const char* dir = std::getenv("TMPDIR");
  std::string tmpl = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/lumenreel-" +
                     std::string(kind) + "-XXXXXX";
  // mkostemp writes the chosen name over the X's, so it needs a writable, NUL-terminated copy;
  // tmpl keeps the pattern for the error text.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return Error::Plain("create " + std::string(kind) + " file in " + tmpl + ": " +
                        std::strerror(errno));
  }
  ::unlink(name.data());
  return fd;
}

}  // namespace lr::http
