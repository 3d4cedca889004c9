// Two servers in one process share nothing of their connections: the memory budget of the
// bodies read whole is each server's own, so a crowd of stalled bodies on one leaves the other's
// bodies in memory.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "internal/server/http/connection/body_budget.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {
namespace {

constexpr char kIsolatedPath[] = "/v1/common/app_package/receive";  // a plain endpoint

// Says where the handler found the body.
http::HttpReply WhereTheBodyIs(const Ctx&, const http::HttpRequest& req) {
  http::HttpReply r;
  r.body = req.body_file ? "file" : "memory";
  return r;
}

// A budget of a few bodies: a crowd of a few connections fills it.
constexpr uint64_t kBudgetBodies = 4;

TestServerOptions WholeBodies() {
  TestServerOptions opts;
  opts.plain.push_back({kIsolatedPath, WhereTheBodyIs});
  opts.body_budget = kBudgetBodies * http::kMemoryBodyThreshold;
  return opts;
}

// The head of a body of the size the budget takes whole, whose bytes never come.
int StalledBody(uint16_t port) {
  const int fd = ConnectLoopback(port, lr::testing::kWaitLimit);
  EXPECT_GE(fd, 0);
  const std::string head =
      std::string("POST ") + kIsolatedPath +
      " HTTP/1.1\r\nHost: t\r\nContent-Length: " + std::to_string(http::kMemoryBodyThreshold) +
      "\r\n\r\n";
  EXPECT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  return fd;
}

std::string WhereABodyGoes(uint16_t port) {
  const std::string body(http::kMemoryBodyThreshold, 'b');
  return Send(port, "POST", kIsolatedPath, {}, body).body;
}

TEST(ServerIsolation, OneServersStalledBodiesLeaveTheOthersBudgetWhole) {
  TestServer crowded(WholeBodies());
  TestServer other(WholeBodies());
  ASSERT_EQ(WhereABodyGoes(crowded.port()), "memory");

  // Enough stalled bodies to take all of the crowded server's budget.
  std::vector<int> stalled;
  for (uint64_t i = 0; i <= kBudgetBodies; ++i) stalled.push_back(StalledBody(crowded.port()));
  std::string seen;
  auto goes_to = [&seen](uint16_t port, const char* where) {
    return [&seen, port, where] {
      seen = WhereABodyGoes(port);
      if (seen == where) return true;
      // Each probe is a connection of its own: not too many of them.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return false;
    };
  };
  // A probe read while a stalled head is still unread takes a share that head then misses, and
  // gives it back: one more stalled body takes it.
  auto crowd_fills = [&] {
    if (goes_to(crowded.port(), "file")()) return true;
    stalled.push_back(StalledBody(crowded.port()));
    return false;
  };
  ASSERT_TRUE(lr::testing::WaitUntil(crowd_fills))
      << "the crowd never filled its server's budget; a body went to \"" << seen << "\"";

  EXPECT_EQ(WhereABodyGoes(other.port()), "memory") << "the other server's budget was taken too";

  for (int fd : stalled) ::close(fd);
  // The crowd's shares come back with its connections.
  EXPECT_TRUE(lr::testing::WaitUntil(goes_to(crowded.port(), "memory"))) << seen;
}

}  // namespace
}  // namespace lr::httptest
