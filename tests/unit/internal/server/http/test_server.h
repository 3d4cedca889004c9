// An in-process server on a free loopback port with a few fake operations, a token table held
// in memory and the application log captured, for the HTTP tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/server/http/http_server.h"

namespace lr::httptest {

inline constexpr char kJwtKey[] = "test-signing-key";

// Protected operations (the token check applies).
inline constexpr char kEchoPath[] = "/v1/test/echo";    // POST, EchoReq → EchoRes
inline constexpr char kAddPath[] = "/v1/test/add";      // POST only
inline constexpr char kQueryPath[] = "/v1/test/query";  // GET
// Open operations.
inline constexpr char kAppListPath[] = "/v1/app/test/list";  // GET
inline constexpr char kBoomPath[] = "/v1/app/test/boom";     // POST, throws
inline constexpr char kSlowPath[] = "/v1/test/slow";         // GET, waits for Release()

struct TestServerOptions {
  std::string addr = "127.0.0.1:0";
  int64_t timeout_seconds = 30;
  std::string static_dir;
  std::vector<http::PlainEndpoint> plain;
  std::chrono::steady_clock::duration stop_timeout = std::chrono::seconds(10);
  uint64_t max_body_bytes = 32u << 20;
  uint64_t body_budget = 0;  // 0: the machine's
  bool start = true;
};

// What the last handler call saw.
struct SeenCall {
  bool had_deadline = false;
  std::chrono::steady_clock::duration deadline_left{};
  std::string jti;
  std::string trace_id;
};

class TestServer {
 public:
  explicit TestServer(TestServerOptions options = {});
  ~TestServer();

  http::HttpServer& server() { return *server_; }
  uint16_t port() const { return server_->port(); }

  void StoreToken(const std::string& token);
  void SetMaintenance(bool on) { maintenance_ = on; }

  std::vector<std::string> LogLines() const;
  void ClearLog();
  int handler_calls() const { return handler_calls_; }
  SeenCall last_call() const;

  // The slow operation: waits until Release(); SlowStarted() tells when one is waiting.
  bool WaitSlowStarted(std::chrono::steady_clock::duration limit);
  void Release();

 private:
  std::unique_ptr<http::HttpServer> server_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::set<std::string> tokens_;
  std::vector<std::string> log_;
  std::atomic<bool> maintenance_{false};
  std::atomic<int> handler_calls_{0};
  SeenCall last_;
  int slow_waiting_ = 0;
  bool released_ = false;
};

// A server over deps, started; throws when it cannot be built or started.
std::unique_ptr<http::HttpServer> StartedServer(http::HttpServerDeps deps);

// Tokens made with the test key.
std::string ValidToken(const std::string& id = "7");
std::string ExpiredToken();
std::string OtherKeyToken();
std::string Hs384Token();

// True when the text is 32 lower-case hexadecimal characters.
bool IsTraceId(const std::string& s);

}  // namespace lr::httptest
