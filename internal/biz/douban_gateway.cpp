/*
 * Searches Douban for films and persons and downloads cover pictures into the static folder. Both
 * searches run through one template, which builds the address, fetches the reply and hands it to
 * the reader for its type. Searches and covers share the same GET helper, which ignores the
 * status, so each caller judges the body itself. Searches return their failures, whereas the cover
 * download answers with an empty string. A cover is written under a temporary name and renamed
 * last, so its final name never shows a partly written file.
 */
#include "internal/biz/douban_gateway.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/log/log.h"
#include "internal/util/httpc/exchange.h"
#include "internal/util/imagekind/image_kind.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr long kMaxRedirects = 10;
// Applies to covers alone; the searches take their time limit from the caller.
constexpr std::chrono::milliseconds kCoverTimeout{3000};

// Compares ASCII ranges rather than asking the locale, so bytes of accented or Chinese letters
// never pass. Escaping and file names both rely on this.
bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The reply body of one GET, or the failure; the status is not looked at.
Result<std::string> Fetch(const std::string& url, std::chrono::milliseconds timeout,
                          size_t max_body) {
  httpc::Request req;
  req.url = url;
  req.timeout = timeout;
  req.max_redirects = kMaxRedirects;
  req.max_body = max_body;
  auto res = httpc::Exchange(req);
  if (!res.ok()) return res.TakeError();
  // A body that broke off is a failure, so callers never see a partial one.
  if (res->read_error) return std::move(res->read_error);
  return std::move(res->body);
}

// The reader has three outcomes: a failure, true for a reply it took, and false for text that is
// not a JSON reply.
template <class Reply>
using ReplyReader = Result<bool> (*)(std::string_view, Reply*);

template <class Reply>
Result<Reply> Search(const Ctx& ctx, const std::string& base, const std::string& fixed,
                     const std::string& name, const std::string& id, const DoubanLimits& limits,
                     bool log_url, ReplyReader<Reply> read_reply) {
  if (base.empty()) return xerror::MissingConfiguration.ErrWithMsg("未配置豆瓣地址");
  const std::string url = DoubanSearchUrl(base, fixed, name, id);
  if (log_url) log::Info(ctx, "msg", "获取豆瓣影片信息Url: " + url);
  auto body = Fetch(url, limits.timeout, limits.max_body);
  if (!body.ok()) return body.TakeError();
  Reply reply;
  // An empty body or an empty list means no hits: the default reply is a success and the reader is
  // not called.
  if (body->empty() || *body == "[]") return reply;
  auto read = read_reply(*body, &reply);
  if (!read.ok()) return read.TakeError();
  // Text that is not JSON at all is no reply either.
  if (!*read && *body != "null") return Error::Plain("douban reply is not JSON");
  return reply;
}

// The identifier as a file name stem: letters, digits, "-" and "_" only.
bool SafeStem(const std::string& id) {
  // Without this test an empty identifier would pass the loop and leave a file name made of the
  // extension alone.
  if (id.empty()) return false;
  for (char c : id) {
    if (!IsAlnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// The path's extension from its last "." unless a separator follows; one that is not a dot and
// up to 8 letters or digits is dropped.
std::string Extension(const std::string& path) {
  // "a/cover.jpg" gives ".jpg". "a.b/c" gives ".b/c", which holds a separator and is dropped, and
  // "p.jpg?x=1" gives ".jpg?x=1", which fails on the "?".
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  const std::string ext = path.substr(dot);
  if (ext.find('/') != std::string::npos || ext.find('\\') != std::string::npos) return "";
  // The size includes the dot, so 2 to 9 here means 1 to 8 characters after it.
  if (ext.size() < 2 || ext.size() > 9) return "";
  for (size_t i = 1; i < ext.size(); ++i) {
    if (!IsAlnum(ext[i])) return "";
  }
  return ext;
}

}  // namespace

std::string QueryEscape(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a signed byte above 127 would be negative and give a negative index into the
  // digit table. Text is escaped byte by byte: "é" in UTF-8 is C3 A9 and becomes "%C3%A9".
  for (unsigned char c : value) {
    if (IsAlnum(static_cast<char>(c)) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string DoubanSearchUrl(const std::string& base, const std::string& fixed,
                            const std::string& name, const std::string& id) {
  // With fixed part "limit=10&", name "a b" and no id, the query grows to "limit=10&key=a+b&" and
  // then loses its last "&". With all three empty the address still ends in "?".
  std::string url = base + "?" + fixed;
  if (!name.empty()) url += "key=" + QueryEscape(name) + "&";
  if (!id.empty()) url += "id=" + QueryEscape(id) + "&";
  while (!url.empty() && url.back() == '&') url.pop_back();
  return url;
}

Result<DoubanVideoReply> GetDoubanVideoList(const Ctx& ctx, const global::PlatformState& platform,
                                            const std::string& name, const std::string& id,
                                            const DoubanLimits& limits) {
  return Search<DoubanVideoReply>(ctx, platform.DoubanUrlVideo(), "", name, id, limits, true,
                                  ReadDoubanVideoReply);
}

Result<DoubanPersonReply> GetDoubanPersonList(const Ctx& ctx, const global::PlatformState& platform,
                                              const std::string& name, const std::string& id,
                                              const DoubanLimits& limits) {
  // The fixed part must bring its own trailing "&", since the name or id is appended straight
  // after it.
  return Search<DoubanPersonReply>(ctx, platform.DoubanUrlPerson(), "limit=10&", name, id, limits,
                                   false, ReadDoubanPersonReply);
}

std::string CollectingDoubanImage(const Ctx& ctx, const global::PlatformState& platform,
                                  const std::string& image_path, const std::string& douban_id,
                                  int32_t kind, size_t max_body) {
  namespace fs = std::filesystem;
  if (image_path.empty()) return "";
  // The identifier becomes part of a path, so it is checked before any folder is made or request
  // sent.
  if (!SafeStem(douban_id)) {
    log::Warn(ctx, "msg", "refused douban cover name", "id", douban_id);
    return "";
  }
  // The trailing slash lets the name be appended directly. The folder check below takes
  // parent_path of this text, which just removes that slash. Kinds other than 1 go to the person
  // folder.
  const std::string folder =
      kind == 1 ? "share/static/upload/images/video/" : "share/static/upload/images/person/";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      log::Warn(ctx, "msg", "create douban cover folder", "err", ec.message());
      return "";
    }
    // Creation is subject to the process's umask, so the mode is set afterwards. A failure here is
    // not examined and the download goes on.
    fs::permissions(folder, fs::perms::all, ec);
  }
  const std::string name = douban_id + Extension(image_path);
  const std::string file = folder + name;
  // The stem and extension keep to a safe alphabet; the file must still land in the folder.
  if (fs::path(file).lexically_normal().parent_path() != fs::path(folder).parent_path()) {
    log::Warn(ctx, "msg", "douban cover outside its folder", "file", file);
    return "";
  }
  const std::string url = platform.DoubanUrlCover() + image_path;
  log::Warn(ctx, "msg", "获取豆瓣封面请求url: " + url);
  // The body of an error page arrives here as a success too, since the status is ignored; the
  // picture test below turns it away.
  auto body = Fetch(url, kCoverTimeout, max_body);
  if (!body.ok()) {
    log::Warn(ctx, "msg", "douban cover download", "err", body.error());
    return "";
  }
  if (body->empty()) return "";
  // The file is served from the static folder: only a picture may lie there.
  if (util::ImageTypeOf(*body).empty()) {
    log::Warn(ctx, "msg", "douban cover is no image", "url", url);
    return "";
  }
  // The process id separates processes and the counter separates threads, so two downloads of one
  // cover never write to the same temporary file. Cover "123.jpg" in process 4711 starts with
  // ".123.jpg.4711.0.part".
  static std::atomic<unsigned> seq{0};
  const std::string part = folder + "." + name + "." + std::to_string(::getpid()) + "." +
                           std::to_string(seq.fetch_add(1)) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(body->data(), static_cast<std::streamsize>(body->size()));
    // Closing flushes the buffer, so the stream is tested after it; a full disk may show up just
    // at this point.
    out.close();
    if (!out) {
      std::remove(part.c_str());
      log::Warn(ctx, "msg", "douban cover write", "err", "cannot write " + part);
      return "";
    }
  }
  // Set before the rename, so the file already has its mode when it appears under its final name.
  fs::permissions(part,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::group_write | fs::perms::others_read | fs::perms::others_write,
                  ec);
  // Both names are in one folder, so this replaces an older cover in a single step and readers get
  // either the old picture or the new one whole.
  fs::rename(part, file, ec);
  if (ec) {
    std::remove(part.c_str());
    log::Warn(ctx, "msg", "douban cover write", "err", ec.message());
    return "";
  }
  return file;
}

}  // namespace lr::biz
