/*
 * Turns a request path below the static folder into a canonical file path, and that into a reply.
 * Find cleans the name, resolves links, checks the result against the resolved root, then picks a
 * redirect, an index page, a listing or ServeFile. ServeFile works from one open descriptor and
 * settles the validators first, then the type, then the range, so a 304 is answered before any
 * content is read. Serve wraps Find so that redirects and errors carry the nosniff header too. The
 * object keeps only its folder names; the folders are resolved anew at each request, relative to
 * the working folder.
 */
#include "internal/server/http/routes/static_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "internal/server/http/reply/entity_tag.h"
#include "internal/server/http/reply/http_date.h"
#include "internal/server/http/reply/mime_types.h"
#include "internal/server/http/routes/redirect.h"
#include "internal/server/http/routes/url_path.h"

namespace lr::http {

namespace {

HttpReply NotFound() {
  HttpReply r;
  r.status = 404;
  r.SetHeader("Content-Type", "text/plain; charset=utf-8");
  r.SetHeader("X-Content-Type-Options", "nosniff");
  r.body = "404 page not found\n";
  return r;
}

// Gives nothing for a path that does not exist, so callers use it as the existence test too.
std::optional<std::string> RealPath(const std::string& p) {
  char buf[PATH_MAX];
  if (::realpath(p.c_str(), buf) == nullptr) return std::nullopt;
  return std::string(buf);
}

// Both paths must be canonical. The slash test keeps out siblings: with root "/srv/static",
// "/srv/static2/a" has '2' at index 11 and is refused. Root "/" is a case apart because it already
// ends in the slash.
bool Inside(const std::string& root, const std::string& p) {
  if (p == root) return true;
  if (root == "/") return true;
  return p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/';
}

// Quotes are escaped as well because Listing puts the result inside a double-quoted attribute.
std::string HtmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

HttpReply Listing(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return NotFound();
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // Flag 0 follows links, so a link to a folder gets the slash too; an entry that cannot be
    // examined is still listed, without one. The slash is added before the sort and takes part in
    // it: "a.txt" comes before "a/".
    if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) name += '/';
    names.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  HttpReply r;
  r.SetHeader("Content-Type", "text/html; charset=utf-8");
  r.body = "<pre>\n";
  for (const std::string& name : names) {
    std::string href = EscapePath(name);
    // A name like "a:b" must not read as a scheme.
    if (href.find(':') != std::string::npos) href = "./" + href;
    // Two layers, in this order: percent-encoding for the URL, then entities for the HTML.
    // EscapePath keeps "&" and the apostrophe, so "a&b" becomes "a&amp;b" only here.
    r.body += "<a href=\"" + HtmlEscape(href) + "\">" + HtmlEscape(name) + "</a>\n";
  }
  r.body += "</pre>\n";
  return r;
}

struct ByteRange {
  uint64_t start;
  uint64_t length;
};

// kNone and kIgnored both end in the whole file, kUnsatisfiable in a 416, for malformed headers as
// well. The parsed range counts only with kOne.
enum class RangeParse { kNone, kOne, kUnsatisfiable, kIgnored };

// A single "bytes=" range; several ranges are answered with the whole file.
RangeParse ParseRange(std::string_view header, uint64_t size, ByteRange* out) {
  if (header.empty()) return RangeParse::kNone;
  if (header.substr(0, 6) != "bytes=") return RangeParse::kUnsatisfiable;
  std::string_view spec = header.substr(6);
  if (spec.find(',') != std::string_view::npos) return RangeParse::kIgnored;
  size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return RangeParse::kUnsatisfiable;
  auto number = [](std::string_view s, uint64_t* v) {
    // Nineteen digits stay below 10^19, which fits 64 bits, so the sum below cannot overflow.
    if (s.empty() || s.size() > 19) return false;
    uint64_t n = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    *v = n;
    return true;
  };
  std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  uint64_t first = 0, last = 0;
  if (a.empty()) {  // the last N bytes
    if (!number(b, &last) || last == 0) return RangeParse::kUnsatisfiable;
    // A suffix longer than the file means all of it: "bytes=-500" of 100 bytes gives start 0,
    // length 100.
    if (last > size) last = size;
    *out = {size - last, last};
    return size == 0 ? RangeParse::kUnsatisfiable : RangeParse::kOne;
  }
  // This also refuses an empty file, so size - 1 below cannot wrap around.
  if (!number(a, &first) || first >= size) return RangeParse::kUnsatisfiable;
  if (b.empty()) {
    last = size - 1;
  } else {
    if (!number(b, &last) || last < first) return RangeParse::kUnsatisfiable;
    // The end is inclusive and is cut to the file: "bytes=900-2000" of 1000 bytes gives last 999,
    // length 100.
    if (last >= size) last = size - 1;
  }
  *out = {first, last - first + 1};
  return RangeParse::kOne;
}

// Types that a browser opened on the file would run as a page, scripts and all.
bool OpensAsPage(std::string_view type) {
  // Parameters are dropped first, so "text/html; charset=utf-8" compares as "text/html"; without a
  // ";" the whole text is taken.
  std::string_view bare = type.substr(0, type.find(';'));
  return bare == "text/html" || bare == "image/svg+xml" || bare == "text/xml" ||
         bare == "application/xml" || bare == "application/xhtml+xml";
}

// From the size and the modification time, without reading the file: a rewrite changes it.
std::string CheapEntityTag(const struct stat& st) {
  // Three numbers of at most 16 hex digits, two separators, two quotes and the final zero make 53
  // characters at most.
  char buf[64];
  std::snprintf(
      buf, sizeof buf, "\"%llx.%lx-%llx\"", static_cast<unsigned long long>(st.st_mtim.tv_sec),
      static_cast<unsigned long>(st.st_mtim.tv_nsec), static_cast<unsigned long long>(st.st_size));
  return buf;
}

// SVG is excluded although its type begins with "image/", because it can carry scripts.
bool IsPicture(std::string_view type) {
  return type.substr(0, 6) == "image/" && !OpensAsPage(type);
}

HttpReply ServeFile(const HttpRequest& req, const std::string& real, const std::string& name,
                    bool uploaded) {
  // The path is already resolved, so a link found in its last place appeared afterwards;
  // O_NOFOLLOW turns that into a 404.
  int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return NotFound();
  struct stat st {};
  // Asking the descriptor, not the path, ties the size and the tag to the very file whose bytes
  // are sent.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return NotFound();
  }
  auto size = static_cast<uint64_t>(st.st_size);
  // From here the FileBody carries the descriptor, and the returns below close nothing by hand.
  auto file = std::make_shared<FileBody>(fd, 0, size);

  HttpReply r;
  std::string last_modified = FormatHttpDate(st.st_mtime);
  std::string etag = CheapEntityTag(st);
  r.SetHeader("Last-Modified", last_modified);
  r.SetHeader("ETag", etag);
  if (req.method == "GET" || req.method == "HEAD") {
    // A tag given decides; the date is asked only without one.
    bool unchanged = false;
    if (req.HasHeader("if-none-match")) {
      unchanged = ListsEntityTag(req.Header("if-none-match"), etag);
    } else if (auto since = ParseHttpDate(req.Header("if-modified-since"))) {
      unchanged = st.st_mtime <= *since;
    }
    if (unchanged) {
      r.status = 304;
      r.unmodified_size = size;
      return r;
    }
  }
  // The extension comes from the requested name, not from the target of a link.
  std::string_view type = TypeByExtension(ExtensionOf(name));
  std::string sniffed;
  if (type.empty()) {
    char head[512];
    // Reading at offset 0 leaves the descriptor's position alone; a failed read sniffs an empty
    // text.
    ssize_t n = ::pread(fd, head, sizeof head, 0);
    sniffed = std::string(SniffContentType(std::string_view(head, n > 0 ? n : 0)));
    type = sniffed;
  }
  if (uploaded && !IsPicture(type)) {
    // Only page types lose their own type; other uploads that are not pictures keep it and are
    // merely offered as a download.
    if (OpensAsPage(type)) type = "application/octet-stream";
    r.SetHeader("Content-Disposition", "attachment");
  }
  r.SetHeader("Content-Type", std::string(type));
  r.SetHeader("Accept-Ranges", "bytes");

  std::string range = req.Header("range");
  if (!range.empty()) {
    // A Range that comes with an If-Range of another date or tag is ignored.
    std::string if_range = req.Header("if-range");
    // The comparison is by exact text. A cleared range parses as kNone and gives a 200 with the
    // whole file.
    if (!if_range.empty() && if_range != last_modified && if_range != etag) range.clear();
  }
  ByteRange br{};
  switch (ParseRange(range, size, &br)) {
    case RangeParse::kOne:
      r.status = 206;
      r.SetHeader("Content-Range", "bytes " + std::to_string(br.start) + "-" +
                                       std::to_string(br.start + br.length - 1) + "/" +
                                       std::to_string(size));
      // Release hands the descriptor over, so that the old body and the new one do not both hold
      // it.
      r.file = std::make_shared<FileBody>(file->Release(), br.start, br.length);
      return r;
    case RangeParse::kUnsatisfiable: {
      // A fresh reply, so that the tag, date and type of the file do not go out with the error
      // text.
      HttpReply bad;
      bad.status = 416;
      bad.SetHeader("Content-Range", "bytes */" + std::to_string(size));
      bad.SetHeader("Content-Type", "text/plain; charset=utf-8");
      bad.body = "invalid range\n";
      return bad;
    }
    case RangeParse::kNone:
    case RangeParse::kIgnored:
      break;
  }
  r.status = 200;
  r.file = std::move(file);
  return r;
}

}  // namespace

// prefix_ is built from folder_, not from the argument, which has been moved from by then; this
// relies on folder_ being declared first.
StaticFolder::StaticFolder(std::string folder, std::string upload_folder)
    : folder_(std::move(folder)),
      prefix_("/" + folder_),
      upload_folder_(std::move(upload_folder)) {}

bool StaticFolder::Matches(std::string_view path) const {
  return path.substr(0, prefix_.size()) == prefix_;
}

HttpReply StaticFolder::Serve(const HttpRequest& req) const {
  HttpReply r = Find(req);
  r.SetHeader("X-Content-Type-Options", "nosniff");
  return r;
}

HttpReply StaticFolder::Find(const HttpRequest& req) const {
  // Call only after Matches accepted the path: substr throws when the path is shorter than the
  // prefix.
  std::string_view rest = std::string_view(req.path).substr(prefix_.size());
  // The leading slash makes the name rooted, so ".." cannot climb: "/../../x" becomes "/x" and is
  // looked up below the root.
  std::string name = CleanName("/" + std::string(rest));
  // The system calls take C strings and would stop at the zero byte, looking up a shorter name
  // than the one given.
  if (name.find('\0') != std::string::npos) return NotFound();

  std::optional<std::string> root = RealPath("./" + folder_);
  if (!root) return NotFound();
  std::optional<std::string> real = RealPath(*root + name);
  // Whatever the name or its links say, nothing outside the folder is served.
  if (!real || !Inside(*root, *real)) return NotFound();

  struct stat st {};
  if (::stat(real->c_str(), &st) != 0) return NotFound();
  bool slash = !req.path.empty() && req.path.back() == '/';
  if (S_ISDIR(st.st_mode)) {
    // Relative links in the listing or index page resolve inside the folder only when the URL ends
    // in a slash.
    if (!slash) return Redirect(req, req.path + "/");
    std::optional<std::string> index = RealPath(*real + "/index.html");
    struct stat ist {};
    // The index may itself be a link, so it passes the same check; one that leads outside falls
    // through to the listing.
    if (index && Inside(*root, *index) && ::stat(index->c_str(), &ist) == 0 &&
        S_ISREG(ist.st_mode)) {
      return ServeFile(req, *index, "index.html", Uploaded(*index));
    }
    return Listing(*real);
  }
  if (slash) {
    std::string without = req.path.substr(0, req.path.size() - 1);
    return Redirect(req, without);
  }
  return ServeFile(req, *real, name, Uploaded(*real));
}

bool StaticFolder::Uploaded(const std::string& real) const {
  // Asked at every file: the folder may appear after start, and may be reached through a link.
  std::optional<std::string> uploads = RealPath("./" + upload_folder_);
  // A missing upload folder means that no file counts as uploaded.
  return uploads && Inside(*uploads, real);
}

}  // namespace lr::http
