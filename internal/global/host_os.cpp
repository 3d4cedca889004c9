/*
 * Builds the operating-system text in two steps: HostOs collects the uname name and the os-release
 * text, and HostOsFrom turns them into the result without touching the host.
 */
#include "internal/global/host_os.h"

#include <sys/utsname.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace lr::global {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The value of KEY=value in an os-release text, without its quotes.
std::string ReleaseValue(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // The '=' must follow the key directly, so "ID" matches ID=debian but not ID_LIKE=debian.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      std::string_view v = line.substr(key.size() + 1);
      while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.remove_suffix(1);
      // Only a matching pair is stripped: VERSION_ID="12" gives 12, while a lone quote stays.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
      }
      return std::string(v);
    }
  }
  return {};
}

}  // namespace

// Both blanks stay even when parts are empty: "Linux" without release text gives "linux" plus two
// blanks.
std::string HostOsFrom(std::string_view sysname, std::string_view os_release) {
  return Lower(sysname) + " " + ReleaseValue(os_release, "ID") + " " +
         ReleaseValue(os_release, "VERSION_ID");
}

std::string HostOs() {
  utsname u{};
  const std::string sysname = ::uname(&u) == 0 ? u.sysname : "";
  std::string release;
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    // The second path is a fallback only; the first file that opens is used alone.
    if (!in) continue;
    std::stringstream ss;
    ss << in.rdbuf();
    release = ss.str();
    break;
  }
  return HostOsFrom(sysname, release);
}

}  // namespace lr::global
