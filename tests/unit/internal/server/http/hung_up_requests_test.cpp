// Requests for whole tables wait for one of a few places; those whose clients hang up while they
// wait are dropped unserved, so that the request in line behind them is served as soon as a
// place frees, not after all of them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/base/continuation.h"
#include "internal/server/http/http_server.h"
#include "test_api.pb.h"
#include "tests/unit/internal/server/http/held_answers.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {
namespace {

using namespace std::chrono_literals;

constexpr char kWholePath[] = "/v1/app/test/whole";

class HungUpRequests : public ::testing::Test, public HeldAnswers {
 protected:
  void SetUp() override {
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", 30};
    deps.io_threads = 1;
    deps.worker_threads = 1;  // every connection on the same thread, in arrival order
    deps.log = std::make_shared<applog::Logger>(applog::Level::kError, [](std::string_view) {});
    contract::Operation whole{
        "GET", kWholePath, "/api.duvevi_vovi.v1.app.App/ActorListApp", &EchoReq::default_instance(),
        [this](const Ctx& ctx, const contract::Message& m, contract::Done done) {
          Serve(ctx, static_cast<const EchoReq&>(m).name(), std::move(done));
        }};
    whole.unbounded = [](const contract::Message&) { return true; };
    deps.operations.push_back(std::move(whole));
    server_ = StartedServer(std::move(deps));
  }
  void TearDown() override {
    WakeHolders();
    if (server_) (void)server_->Stop();
  }

  // Requests named "hold..." keep their places until woken, without holding the thread.
  void Serve(const Ctx&, const std::string& name, contract::Done done) {
    auto held = std::make_shared<contract::Done>(std::move(done));
    auto answer = [name, held] {
      auto res = std::make_unique<EchoRes>();
      res->set_name(name);
      (*held)(contract::MessagePtr(std::move(res)));
    };
    const bool hold = name.rfind("hold", 0) == 0;
    {
      std::lock_guard<std::mutex> lock(mu_);
      served_.push_back(name);
      if (hold) {
        // Answered from the waking thread, as a batch's writer would: the server takes it back.
        HoldLocked(answer);
      }
    }
    if (!hold) answer();
  }

  std::vector<std::string> Served() {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::string> names = served_;
    std::sort(names.begin(), names.end());
    return names;
  }

  // Sends the request and closes the connection without waiting for anything.
  void SendAndHangUp(const std::string& name) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server_->port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string bytes =
        "GET " + std::string(kWholePath) + "?name=" + name + " HTTP/1.1\r\nHost: t\r\n\r\n";
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }

  std::future<RawResponse> Ask(const std::string& name) {
    const uint16_t port = server_->port();
    return std::async(std::launch::async, [port, name] {
      return Send(port, "GET", std::string(kWholePath) + "?name=" + name);
    });
  }

  std::unique_ptr<http::HttpServer> server_;
  std::vector<std::string> served_;
};

TEST_F(HungUpRequests, AreDroppedFromTheLineUnserved) {
  // Both places are taken.
  auto hold_a = Ask("hold_a");
  auto hold_b = Ask("hold_b");
  ASSERT_TRUE(WaitHolders(2));

  for (int i = 0; i < 20; ++i) SendAndHangUp("gone" + std::to_string(i));
  // They reach the line on the server's one thread in the meantime; the pause only keeps the
  // next request behind them.
  std::this_thread::sleep_for(200ms);
  auto live = Ask("live");
  std::this_thread::sleep_for(100ms);

  WakeHolders();
  RawResponse answer = live.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find("\"live\""), std::string::npos) << answer.body;
  EXPECT_EQ(hold_a.get().status, 200);
  EXPECT_EQ(hold_b.get().status, 200);
  EXPECT_EQ(Served(), (std::vector<std::string>{"hold_a", "hold_b", "live"}));

  // The places are free again.
  auto next_a = Ask("next_a");
  auto next_b = Ask("next_b");
  EXPECT_EQ(next_a.get().status, 200);
  EXPECT_EQ(next_b.get().status, 200);
}

}  // namespace
}  // namespace lr::httptest
