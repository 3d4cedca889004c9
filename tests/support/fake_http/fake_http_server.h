// Scripted HTTP/1.1 peers on 127.0.0.1 for tests that stand in for outside services (platform
// gateways, seed sites, the Douban gateway).
//
//   lr::testing::FakeHttpServer peer;                        // a free loopback port
//   peer.On("POST", "/v1/config/domain", {200, R"({"domain":{}})"});
//   ... point the code under test at peer.Address() ...
//   peer.WaitForRequests("POST", "/v1/config/domain", 1);   // deadline-bounded
//   auto got = peer.Requests("POST", "/v1/config/domain");  // what it received
//
// A script is chosen by the method and the path without its query; a request nothing is scripted
// for gets 404 with an empty body. Every request is recorded before it is answered. Each
// connection is served on its own thread and closed after one reply, so a held or delayed reply
// never stops the others.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace lr::testing {

// How one route answers: Reply(404), Reply(200, "{}").WithHeader("X-A", "1").Held().
struct Reply {
  Reply() = default;
  Reply(int status, std::string body = {}) : status(status), body(std::move(body)) {}  // NOLINT

  Reply& WithHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  Reply& Delayed(std::chrono::milliseconds d) {
    delay = d;
    return *this;
  }
  Reply& Held() {
    hold = true;
    return *this;
  }
  // No Content-Length: the body ends when the connection closes.
  Reply& WithoutLength() {
    announce_length = false;
    return *this;
  }

  int status = 200;
  std::string body;
  // Sent besides "Connection: close" and Content-Length, which are always written (the length
  // unless WithoutLength()).
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};  // waited before answering
  bool hold = false;  // answered only after Release(); never, when it is not called
  bool announce_length = true;
};

struct RecordedRequest {
  std::string method;
  std::string target;                                        // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
  std::string body;

  std::string Path() const;   // the target without its query
  std::string Query() const;  // after "?", empty when there is none
  // The first header of that name, in any letter case; empty when absent.
  std::string Header(std::string_view name) const;
};

class FakeHttpServer {
 public:
  FakeHttpServer();
  // Lets held and delayed replies go unanswered, closes every connection and joins its threads.
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  std::string Address() const;  // "http://127.0.0.1:<port>", no trailing "/"
  int Port() const { return port_; }

  // Scripts a route, replacing what it answered before (requests already waiting keep theirs).
  void On(std::string method, std::string path, Reply reply);
  // The same with replies taken in turn, one per request; the last one answers every later one.
  void OnSequence(std::string method, std::string path, std::vector<Reply> replies);
  // Scripts a route whose reply is made per request (pages chosen by the query, say). The
  // function runs on the connection's thread, outside the server's lock.
  using Responder = std::function<Reply(const RecordedRequest&)>;
  void OnRequest(std::string method, std::string path, Responder responder);
  // Every held reply, waiting or still to come, is answered from now on.
  void Release();

  std::vector<RecordedRequest> Requests() const;  // in arrival order
  std::vector<RecordedRequest> Requests(std::string_view method, std::string_view path) const;
  // True once at least n requests of the route have arrived; false when the deadline passes.
  bool WaitForRequests(std::string_view method, std::string_view path, std::size_t n,
                       std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;

 private:
  struct Shared;
  void Accept();

  int listen_fd_ = -1;
  int port_ = 0;
  std::shared_ptr<Shared> shared_;
  std::thread acceptor_;
};

// A listener that completes connections but never reads or answers them: every exchange with it
// runs into its own time-out.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::string Address() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A loopback address where nothing listens, so connections are refused at once.
std::string ClosedPortAddress();

}  // namespace lr::testing
