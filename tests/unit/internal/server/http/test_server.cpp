/*
 * Runs a real HTTP server inside the test process, with small handlers that echo, throw or block
 * on demand, and makes the tokens tests send to it. The TestServer constructor hands the server
 * callbacks that read and write the object's own fields: log lines, stored tokens, the last call
 * seen and the maintenance flag. Server threads and the test thread share these, so most are
 * guarded by one mutex. A test of slow calls waits until one has started, acts, and then releases
 * it; the destructor releases before stopping.
 */
#include "tests/unit/internal/server/http/test_server.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <ctime>
#include <stdexcept>

#include "internal/util/log/app_log.h"
#include "internal/util/token/jwt.h"
#include "test_api.pb.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {

namespace {

using contract::Message;
using contract::MessagePtr;

int64_t Now() {
  return static_cast<int64_t>(std::time(nullptr));
}

// Encodes with the URL alphabet and no "=" padding, as JWT parts require. Three bytes give four
// characters; a rest of one byte gives two and a rest of two gives three.
std::string Base64Url(const unsigned char* data, size_t n) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < n because n - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < n; i += 3) {
    uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // The eight bits fill one character and a third of the next, the rest being zero. For the text
  // "7", byte 55, the indexes are 13 and 48, giving "Nw".
  if (n - i == 1) {
    uint32_t v = data[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (n - i == 2) {
    uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::string Base64Url(const std::string& s) {
  return Base64Url(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

}  // namespace

// The server is already running when the caller gets it. Either failure throws, so a test stops
// with the message instead of using a server that is not there.
std::unique_ptr<http::HttpServer> StartedServer(http::HttpServerDeps deps) {
  auto server = http::NewHTTPServer(std::move(deps));
  if (!server.ok()) throw std::runtime_error("NewHTTPServer: " + server.error().message());
  if (Error e = (*server)->Start()) throw std::runtime_error("Start: " + e.message());
  return std::move(server).value();
}

// Signed with the key the test server is given. The server's token lookup knows it only after
// StoreToken.
std::string ValidToken(const std::string& id) {
  auto t = util::GenJwtToken(id, kJwtKey, Now());
  if (!t.ok()) throw std::runtime_error("GenJwtToken failed");
  return *t;
}

// Dated three days back, 259200 seconds, which makes it expired as long as tokens live for less
// than that.
std::string ExpiredToken() {
  auto t = util::GenJwtToken("7", kJwtKey, Now() - 3 * 24 * 3600);
  if (!t.ok()) throw std::runtime_error("GenJwtToken failed");
  return *t;
}

std::string OtherKeyToken() {
  auto t = util::GenJwtToken("7", "another-key", Now());
  if (!t.ok()) throw std::runtime_error("GenJwtToken failed");
  return *t;
}

// Built by hand with the server's own key, a correct signature and an hour left to live, so its
// algorithm is what a test can see refused.
std::string Hs384Token() {
  std::string signing = Base64Url(std::string(R"({"alg":"HS384","typ":"JWT"})")) + "." +
                        Base64Url("{\"exp\":" + std::to_string(Now() + 3600) + ",\"jti\":\"7\"}");
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // The size less one leaves out the closing zero byte of the key. This works while kJwtKey is an
  // array; for a pointer, sizeof would give the pointer's size.
  HMAC(EVP_sha384(), kJwtKey, static_cast<int>(sizeof(kJwtKey) - 1),
       reinterpret_cast<const unsigned char*>(signing.data()), signing.size(), mac, &len);
  return signing + "." + Base64Url(mac, len);
}

bool IsTraceId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

TestServer::TestServer(TestServerOptions options) {
  // Lines can come from several server threads, so the sink takes the mutex before adding to the
  // list.
  auto log = std::make_shared<applog::Logger>(applog::Level::kInfo, [this](std::string_view line) {
    std::lock_guard<std::mutex> lock(mu_);
    log_.emplace_back(line);
  });

  auto echo = [this](const Ctx& ctx, const Message& m) -> Result<MessagePtr> {
    ++handler_calls_;
    // The cast is unchecked and holds because all operations below are registered with EchoReq as
    // their prototype.
    const auto& req = static_cast<const EchoReq&>(m);
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Starting from a blank record keeps the deadline or claims of an earlier call from showing
      // up in one that has none.
      last_ = SeenCall{};
      if (auto d = ctx.deadline()) {
        last_.had_deadline = true;
        last_.deadline_left = *d - std::chrono::steady_clock::now();
      }
      if (ctx.claims() != nullptr) last_.jti = ctx.claims()->jti;
      last_.trace_id = ctx.trace_id();
    }
    auto res = std::make_unique<EchoRes>();
    res->set_name(req.name());
    res->set_count(req.count());
    if (ctx.claims() != nullptr) res->set_jti(ctx.claims()->jti);
    return MessagePtr(std::move(res));
  };
  auto boom = [this](const Ctx&, const Message&) -> Result<MessagePtr> {
    ++handler_calls_;
    throw std::runtime_error("boom in handler");
  };
  auto slow = [this, echo](const Ctx& ctx, const Message& m) -> Result<MessagePtr> {
    {
      // The inner block frees the mutex before echo runs, since echo locks it again and would
      // otherwise deadlock. While waiting, the condition variable gives the mutex up, so other
      // calls proceed. After kWaitLimit the call goes on even without a release.
      std::unique_lock<std::mutex> lock(mu_);
      ++slow_waiting_;
      cv_.notify_all();
      cv_.wait_for(lock, lr::testing::kWaitLimit, [this] { return released_; });
    }
    return echo(ctx, m);
  };

  const Message* proto = &EchoReq::default_instance();
  http::HttpServerDeps deps;
  deps.http = http::HttpSettings{options.addr, options.timeout_seconds};
  deps.static_dir = options.static_dir;
  using contract::AnsweringAtOnce;
  deps.operations = {
      {"POST", kEchoPath, "/api.lumenreel.test.Echo/Echo", proto, AnsweringAtOnce(echo)},
      {"POST", kAddPath, "/api.lumenreel.test.Echo/Add", proto, AnsweringAtOnce(echo)},
      {"GET", kQueryPath, "/api.lumenreel.test.Echo/Query", proto, AnsweringAtOnce(echo)},
      {"GET", kAppListPath, "/api.duvevi_vovi.v1.app.App/VideoListApp", proto,
       AnsweringAtOnce(echo)},
      {"POST", kBoomPath, "/api.duvevi_vovi.v1.app.App/SearchApp", proto, AnsweringAtOnce(boom)},
      {"GET", kSlowPath, "/api.duvevi_vovi.v1.admin.AdminSrv/GetVerificationCode", proto,
       AnsweringAtOnce(slow)},
  };
  deps.plain = std::move(options.plain);
  deps.token_exist = [this](std::string_view token) {
    std::lock_guard<std::mutex> lock(mu_);
    return tokens_.count(std::string(token)) > 0;
  };
  deps.jwt_key = kJwtKey;
  deps.log = log;
  deps.maintenance = [this] { return maintenance_.load(); };
  deps.io_threads = 2;
  deps.worker_threads = 4;
  deps.max_body_bytes = options.max_body_bytes;
  deps.body_budget = options.body_budget;
  deps.stop_timeout = options.stop_timeout;

  auto server = http::NewHTTPServer(std::move(deps));
  if (!server.ok()) throw std::runtime_error("NewHTTPServer: " + server.error().message());
  server_ = std::move(server).value();
  if (options.start) {
    if (Error e = server_->Start()) throw std::runtime_error("Start: " + e.message());
  }
}

TestServer::~TestServer() {
  // Wakes blocked slow calls first, so that Stop does not have to wait for them.
  Release();
  (void)server_->Stop();
}

void TestServer::StoreToken(const std::string& token) {
  std::lock_guard<std::mutex> lock(mu_);
  tokens_.insert(token);
}

std::vector<std::string> TestServer::LogLines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return log_;
}

void TestServer::ClearLog() {
  std::lock_guard<std::mutex> lock(mu_);
  log_.clear();
}

SeenCall TestServer::last_call() const {
  std::lock_guard<std::mutex> lock(mu_);
  return last_;
}

// The count of slow calls does not go down, so once one has started this returns true at once,
// even after that call has ended.
bool TestServer::WaitSlowStarted(std::chrono::steady_clock::duration limit) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, limit, [this] { return slow_waiting_ > 0; });
}

// The flag stays set, so slow calls arriving later no longer block.
void TestServer::Release() {
  std::lock_guard<std::mutex> lock(mu_);
  released_ = true;
  cv_.notify_all();
}

}  // namespace lr::httptest
