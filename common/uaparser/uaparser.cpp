/*
 * Keeps one process-wide parser behind a mutex and turns parsed clients into short display texts.
 * QueryInfo fetches the current parser and passes its result to Summarise.
 */
#include "common/uaparser/uaparser.h"

#include <mutex>

namespace lr::uaparser {
namespace {

// Guards the pointer alone; parsing runs without the lock.
std::mutex g_mu;
std::shared_ptr<const Parser> g_parser;

// Parts joined by "." after the first, each only when not empty.
std::string Version(std::initializer_list<const std::string*> parts) {
  std::string v;
  bool first = true;
  for (const std::string* p : parts) {
    if (first) {
      v = *p;
      first = false;
    } else if (!p->empty()) {
      // Parts "10", "15" and two empty ones give "10.15".
      v += "." + *p;
    }
  }
  return v;
}

std::string WithVersion(const std::string& family, const std::string& version) {
  return version.empty() ? family : family + " " + version;
}

}  // namespace

Error Init(const std::string& path) {
  auto parser = Parser::Load(path);
  // A failed load returns before Install, so a parser installed earlier stays in place.
  if (!parser.ok()) return parser.TakeError();
  Install(std::move(parser).value());
  return Error();
}

void Install(std::shared_ptr<const Parser> parser) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_parser = std::move(parser);
}

std::shared_ptr<const Parser> Installed() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_parser;
}

Info Summarise(const Client& c) {
  const UserAgent& ua = c.user_agent;
  const Os& os = c.os;
  return Info{
      WithVersion(ua.family, Version({&ua.major, &ua.minor, &ua.patch})),
      WithVersion(os.family, Version({&os.major, &os.minor, &os.patch, &os.patch_minor})),
      c.device.family,
  };
}

Info QueryInfo(std::string_view user_agent) {
  // This reference keeps the parser alive until the call ends, even if Install replaces it
  // meanwhile.
  auto parser = Installed();
  return Summarise(parser ? parser->Parse(user_agent) : Client());
}

}  // namespace lr::uaparser
