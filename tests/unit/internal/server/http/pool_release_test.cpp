// Requests that end badly on a pool of one connection: a client that goes away while its request
// holds a transaction, a transaction that fails or throws half-way, and requests whose deadline
// passes while they wait for the connection or hold it. Each gives the connection back, leaves
// no half-written row, and the pool never opens a second connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>

#include "internal/data/query/query.h"
#include "internal/server/http/http_server.h"
#include "test_api.pb.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/support/data_fixture.h"

namespace lr::httptest {
namespace {

using namespace std::chrono_literals;

constexpr char kHoldPath[] = "/v1/test/hold";         // a transaction that writes, then waits
constexpr char kReadPath[] = "/v1/test/read?name=r";  // counts the rows written so far

// Lets a test hold a handler in the middle of its transaction.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  int entered = 0;
  bool open = false;

  void Enter() {
    std::unique_lock<std::mutex> lock(mu);
    ++entered;
    cv.notify_all();
    cv.wait_for(lock, 30s, [this] { return open; });
  }
  bool WaitEntered(int n) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, 30s, [&] { return entered >= n; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mu);
    open = true;
    cv.notify_all();
  }
};

class PoolReleaseTest : public lr::testing::DataFixture {
 protected:
  void SetUp() override {
    max_idle_conns_ = 1;
    max_open_conns_ = 1;
    SetUpData();
  }
  void TearDown() override {
    gate_.Open();
    if (server_) (void)server_->Stop();
  }

  // The server with the two operations; timeout_seconds is every request's deadline.
  void Start(int64_t timeout_seconds) {
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", timeout_seconds};
    deps.log = std::make_shared<applog::Logger>(applog::Level::kError, [](std::string_view) {});
    // Named as open operations: no token involved.
    deps.operations.push_back(
        {"GET", kHoldPath, "/api.duvevi_vovi.v1.admin.AdminSrv/AdminLogin",
         &EchoReq::default_instance(),
         contract::AnsweringAtOnce([this](const Ctx& ctx, const contract::Message& m) {
           return Hold(ctx, static_cast<const EchoReq&>(m));
         })});
    deps.operations.push_back(
        {"GET", "/v1/test/read", "/api.duvevi_vovi.v1.admin.AdminSrv/GetVerificationCode",
         &EchoReq::default_instance(),
         contract::AnsweringAtOnce(
             [this](const Ctx& ctx, const contract::Message&) { return Read(ctx); })});
    auto server = http::NewHTTPServer(std::move(deps));
    ASSERT_TRUE(server.ok()) << server.error().message();
    server_ = std::move(*server);
    ASSERT_FALSE(server_->Start());
  }

  // Writes a row named after the request, waits at the gate, then fails (count 1), throws
  // (count 2) or reads once more (the statement the deadline stops) and commits.
  Result<contract::MessagePtr> Hold(const Ctx& ctx, const EchoReq& req) {
    Error err = data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      auto q = query::Use(data_->DB(tx));
      model::Token row{.token = "hold-" + req.name(), .admin_id = 1, .created_at = 1};
      if (Error e = q.Token.WithContext(tx).Create(&row)) return e;
      gate_.Enter();
      if (req.count() == 1) return Error::Plain("failed on purpose");
      if (req.count() == 2) throw std::runtime_error("thrown on purpose");
      auto n = q.Token.WithContext(tx).Where(q.Token.Token.Eq(row.token)).Count();
      return n.ok() ? Error() : n.TakeError();
    });
    if (err) return err;
    auto res = std::make_unique<EchoRes>();
    res->set_name(req.name());
    return contract::MessagePtr(std::move(res));
  }

  Result<contract::MessagePtr> Read(const Ctx& ctx) {
    auto q = query::Use(data_->DB(ctx));
    auto n = q.Token.WithContext(ctx).Where(q.Token.Token.Like("hold-%")).Count();
    if (!n.ok()) return n.TakeError();
    auto res = std::make_unique<EchoRes>();
    res->set_count(*n);
    return contract::MessagePtr(std::move(res));
  }

  RawResponse Get(const std::string& target) { return Send(server_->port(), "GET", target); }

  // The rows written by requests that committed, through a request of its own: it gets the
  // connection only when every earlier request gave it back.
  std::string Committed() {
    RawResponse r = Get(kReadPath);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body;
  }

  void ExpectOneConnectionAllIdle() {
    const db::Pool::Stats s = data_->MainDB()->pool().stats();
    EXPECT_EQ(s.opened_total, 1);
    EXPECT_EQ(s.open, 1);
    EXPECT_EQ(s.idle, 1);
    EXPECT_EQ(s.waiting, 0);
  }

  Gate gate_;
  std::unique_ptr<http::HttpServer> server_;
};

int Connect(uint16_t port) {
  return httptest::ConnectLoopback(port);
}

void SendAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

TEST_F(PoolReleaseTest, ClientsThatGoAwayLeaveTheConnectionFree) {
  Start(5);
  // Gone while its request holds the transaction: the request ends on its own and commits.
  int fd = Connect(server_->port());
  ASSERT_GE(fd, 0);
  SendAll(fd, std::string("GET ") + kHoldPath + "?name=gone HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(gate_.WaitEntered(1));
  ::close(fd);
  gate_.Open();
  EXPECT_EQ(Committed(), R"({"name":"","count":"1","jti":""})");

  // Gone half-way through sending its body: nothing runs.
  fd = Connect(server_->port());
  ASSERT_GE(fd, 0);
  SendAll(fd, std::string("POST ") + kHoldPath +
                  " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                  "Content-Length: 100\r\n\r\n{\"name\":");
  ::close(fd);
  EXPECT_EQ(Committed(), R"({"name":"","count":"1","jti":""})");
  ExpectOneConnectionAllIdle();
}

TEST_F(PoolReleaseTest, FailuresHalfWayThroughATransactionRollBackAndGiveTheConnectionBack) {
  Start(30);
  gate_.Open();
  for (const char* target :
       {"/v1/test/hold?name=failed&count=1", "/v1/test/hold?name=threw&count=2"}) {
    SCOPED_TRACE(target);
    RawResponse r = Get(target);
    EXPECT_NE(r.status, 200);
    EXPECT_NE(r.status, 0);
  }
  // No row of either; the connection serves the next request.
  EXPECT_EQ(Committed(), R"({"name":"","count":"0","jti":""})");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_token"), 0);
  ExpectOneConnectionAllIdle();
}

TEST_F(PoolReleaseTest, DeadlinesEndWaitingAndHoldingRequestsAndFreeTheConnection) {
  Start(2);  // every request's deadline: two seconds
  auto holder = std::async(std::launch::async, [this] { return Get("/v1/test/hold?name=late"); });
  ASSERT_TRUE(gate_.WaitEntered(1));

  // The only connection is held: waiting for it ends at the deadline.
  RawResponse waited = Get(kReadPath);
  EXPECT_NE(waited.status, 200);
  EXPECT_NE(waited.body.find("context deadline exceeded"), std::string::npos) << waited.body;

  // The holder's deadline passed at the gate: its next statement is refused and all of it is
  // rolled back.
  gate_.Open();
  RawResponse held = holder.get();
  EXPECT_NE(held.status, 200);
  EXPECT_NE(held.body.find("context deadline exceeded"), std::string::npos) << held.body;

  EXPECT_EQ(Committed(), R"({"name":"","count":"0","jti":""})");
  ExpectOneConnectionAllIdle();
}

}  // namespace
}  // namespace lr::httptest
