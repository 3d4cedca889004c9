// The HTTP layer's own view of a request and its answer, free of the server library, shared by
// the router, the plain endpoints and the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/ctx.h"
#include "internal/server/transport/body_rule.h"
#include "internal/server/transport/body_spool.h"

namespace lr::http {

struct HttpRequest {
  std::string method;                               // "GET", "POST", ...
  std::string target;                               // path and query string as received
  std::string path;                                 // the decoded path
  std::string raw_query;                            // the text after "?", not decoded
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::string_view body;                            // valid while the request is being served
  std::string remote_addr;                          // "ip:port"
  // A route that streams its bodies to files: what became of this one. When spooled, body views
  // the mapped file, which body_file keeps.
  BodyState body_state = BodyState::kInMemory;
  std::shared_ptr<const SpooledBody> body_file;

  // The first value of the header, empty when absent.
  std::string Header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
  bool HasHeader(const std::string& lower_name) const { return headers.count(lower_name) > 0; }
};

// An open file, or a part of one, sent as the body (the static folder).
class FileBody {
 public:
  FileBody(int fd, uint64_t offset, uint64_t size) : fd_(fd), offset_(offset), size_(size) {}
  ~FileBody();
  FileBody(const FileBody&) = delete;
  FileBody& operator=(const FileBody&) = delete;

  uint64_t offset() const { return offset_; }
  uint64_t size() const { return size_; }
  // Hands the descriptor over to the caller, who then closes it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Reads the part into memory (tests, small files).
  std::string ReadAll() const;
  // What must live until the descriptor is closed (a reply file's share of its disk budget).
  void Hold(std::shared_ptr<void> held) { held_ = std::move(held); }
  std::shared_ptr<void> TakeHeld() { return std::move(held_); }

 private:
  std::shared_ptr<void> held_;
  int fd_;
  uint64_t offset_;
  uint64_t size_;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Bytes that live as long as the program (the embedded bundles), sent instead of body when set.
  std::string_view static_body;
  std::shared_ptr<FileBody> file;  // when set, the body is this file part
  // A 304's: the length of the content a 200 would carry, which its Content-Length must state.
  uint64_t unmodified_size = 0;

  // Replaces a header of the same name (compared without letter case) or adds it.
  void SetHeader(std::string name, std::string value);
  // The value of a header, empty when absent.
  std::string Header(std::string_view name) const;
  uint64_t BodySize() const {
    if (file) return file->size();
    return static_body.data() != nullptr ? static_body.size() : body.size();
  }
};

// A handler that writes its own answer, beside the middleware chain.
using PlainHandler = std::function<HttpReply(const Ctx& ctx, const HttpRequest& req)>;

// The byte limit of a route's body (a bare limit, or one raised by a watch over the body's first
// bytes), decided from the request's head; the body is then streamed to a temporary file
// instead of being held, and a longer one is refused unread.
using BodyLimit = std::function<BodyRule(const HttpRequest& head)>;

struct PlainEndpoint {
  PlainEndpoint(std::string p, PlainHandler h, BodyLimit limit = {})
      : path(std::move(p)), handler(std::move(h)), body_limit(std::move(limit)) {}

  std::string path;  // exact path, any method
  PlainHandler handler;
  BodyLimit body_limit;  // empty: the body is read whole under the server's own limit
};

}  // namespace lr::http
