// Replies that may hold a whole table cost disk while they are written to their file and sent:
// a client that never reads its reply loses it after the stall limit and its file is freed,
// while one that keeps reading gets all of it; the files share a disk budget, and a request the
// budget has no room for is answered 503 with Retry-After at once, as is one whose time runs out
// while it waits for its turn.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/base/continuation.h"
#include "common/base/reply_stream.h"
#include "internal/server/http/connection/body_budget.h"
#include "internal/server/http/http_server.h"
#include "lumenreel/v1/app/app.pb.h"
#include "test_api.pb.h"
#include "tests/unit/internal/server/http/held_answers.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {
namespace {

using namespace std::chrono_literals;
namespace app_api = ::api::duvevi_vovi::v1::app;

constexpr char kStalledWholePath[] = "/v1/app/test/whole";
constexpr size_t kEntryBytes = 256 * 1024;
constexpr uint64_t kMiB = uint64_t{1} << 20;

// Reply files of this process still open.
int OpenReplyFiles() {
  int n = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(fd.path(), ec);
    if (!ec && target.string().find("lumenreel-reply") != std::string::npos) ++n;
  }
  return n;
}

// The path of a reply of count entries of kEntryBytes each (about count / 4 MiB).
std::string Whole(const std::string& name, int count) {
  return std::string(kStalledWholePath) + "?name=" + name + "&count=" + std::to_string(count);
}

struct Terms {
  int64_t timeout_seconds = 30;
  std::chrono::steady_clock::duration stall_limit = 60s;
  uint64_t budget = uint64_t{1} << 30;
};

class StalledReplies : public ::testing::Test, public HeldAnswers {
 protected:
  void Start(const Terms& terms) {
    // A write to a client that is gone must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    budget_ = std::make_unique<http::BodyBudget>(terms.budget);
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", terms.timeout_seconds};
    deps.io_threads = 1;
    deps.worker_threads = 1;
    deps.log = std::make_shared<applog::Logger>(applog::Level::kError, [](std::string_view) {});
    deps.stall_limit = terms.stall_limit;
    deps.reply_spool_budget = budget_.get();
    contract::Operation whole{
        "GET", kStalledWholePath, "/api.duvevi_vovi.v1.app.App/VideoListApp",
        &EchoReq::default_instance(),
        [this](const Ctx& ctx, const contract::Message& m, contract::Done done) {
          const auto& req = static_cast<const EchoReq&>(m);
          Serve(ctx, req.name(), static_cast<int>(req.count()), std::move(done));
        }};
    whole.unbounded = [](const contract::Message&) { return true; };
    deps.operations.push_back(std::move(whole));
    server_ = StartedServer(std::move(deps));
  }
  void TearDown() override {
    WakeHolders();
    if (server_) (void)server_->Stop();
  }

  // Requests named "hold..." keep their places until woken; the others stream their entries.
  void Serve(const Ctx& ctx, const std::string& name, int count, contract::Done done) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      served_.push_back(name);
    }
    if (name.rfind("hold", 0) == 0) {
      // Answered from the waking thread, as a batch's writer would: the server takes it back.
      auto held = std::make_shared<contract::Done>(std::move(done));
      std::lock_guard<std::mutex> lock(mu_);
      HoldLocked([held] { (*held)(contract::MessagePtr(std::make_unique<app_api::VideoList>())); });
      return;
    }
    done([&]() -> Result<contract::MessagePtr> {
      auto res = std::make_unique<app_api::VideoList>();
      ReplyStream* out = ReplyStreamOf(ctx);
      if (out == nullptr) return Error::Plain("the reply should go to a file");
      if (Error e = out->BeginList(*res, *res, app_api::VideoList::kListFieldNumber)) return e;
      app_api::Video entry;
      entry.set_play_url(std::string(kEntryBytes, 'p'));
      for (int i = 0; i < count; ++i) {
        entry.set_id(i + 1);
        if (Error e = out->Add(entry)) return e;
      }
      res->set_total(count);
      return contract::MessagePtr(std::move(res));
    }());
  }

  bool WasServed(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    return std::find(served_.begin(), served_.end(), name) != served_.end();
  }

  std::future<RawResponse> Ask(const std::string& path) {
    const uint16_t port = server_->port();
    return std::async(std::launch::async, [port, path] { return Send(port, "GET", path); });
  }

  // A connection with a small receive window that asks for the path; the caller reads it.
  int Connect(const std::string& path, int receive_buffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server_->port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    timeval limit{static_cast<time_t>(lr::testing::kWaitLimit.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const std::string bytes = "GET " + path + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    return fd;
  }

  // Reads until the server closes, pausing between reads; false when a read timed out.
  static bool ReadToClose(int fd, std::string* got, std::chrono::milliseconds pause) {
    char buf[64 * 1024];
    for (;;) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n == 0) return true;
      if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
      got->append(buf, static_cast<size_t>(n));
      if (pause > 0ms) std::this_thread::sleep_for(pause);
    }
  }

  std::unique_ptr<http::BodyBudget> budget_;
  std::unique_ptr<http::HttpServer> server_;
  std::vector<std::string> served_;
};

TEST_F(StalledReplies, AReplyNeverReadIsDroppedAfterTheStallLimitAndItsFileFreed) {
  Start({.stall_limit = 1s});
  // 16 MiB: far more than the sockets' buffers take in.
  const int fd = Connect(Whole("stalled", 64), 4096);
  ASSERT_TRUE(lr::testing::WaitUntil([&] { return budget_->taken() >= 16 * kMiB; }))
      << budget_->taken();
  EXPECT_EQ(OpenReplyFiles(), 1);

  EXPECT_TRUE(lr::testing::WaitUntil([&] { return budget_->taken() == 0; }))
      << budget_->taken() << " bytes of reply files still held";
  EXPECT_TRUE(lr::testing::WaitUntil([] { return OpenReplyFiles() == 0; }));
  // The connection went with its reply: what was sent before ends early.
  std::string got;
  EXPECT_TRUE(ReadToClose(fd, &got, 0ms)) << "the connection is closed";
  EXPECT_LT(got.size(), 16 * kMiB);
  ::close(fd);

  // The server serves on.
  RawResponse next = Ask(Whole("next", 2)).get();
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(next.body.size(), std::stoull(next.Header("content-length")));
}

TEST_F(StalledReplies, AClientThatKeepsReadingGetsAllOfItsReplyPastTheStallLimit) {
  Start({.stall_limit = 2s});
  const int fd = Connect(Whole("slow", 64), 64 * 1024);
  std::string got;
  // About 16 MiB read in small steps with pauses: several times the stall limit in all.
  ASSERT_TRUE(ReadToClose(fd, &got, 20ms));
  ::close(fd);
  std::vector<RawResponse> answers = SplitResponses(got);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200);
  EXPECT_GT(answers[0].body.size(), 16 * kMiB);
  EXPECT_EQ(answers[0].body.size(), std::stoull(answers[0].Header("content-length")));
  EXPECT_TRUE(lr::testing::WaitUntil([&] { return budget_->taken() == 0; }));
}

TEST_F(StalledReplies, ARequestTheDiskBudgetHasNoRoomForIsRefusedAtOnce) {
  Start({.budget = 8 * kMiB});
  // Both places of the gate are taken: a request let into the line would wait.
  auto hold_a = Ask(Whole("hold_a", 0));
  auto hold_b = Ask(Whole("hold_b", 0));
  ASSERT_TRUE(WaitHolders(2));

  std::optional<http::BodyBudget::Share> all = budget_->Take(budget_->size());
  ASSERT_TRUE(all.has_value());
  RawResponse refused = Ask(Whole("refused", 1)).get();
  EXPECT_EQ(refused.status, 503) << refused.body;
  EXPECT_EQ(refused.Header("retry-after"), "10");
  EXPECT_NE(refused.body.find("\"code\":503"), std::string::npos) << refused.body;
  EXPECT_FALSE(WasServed("refused"));
  all.reset();

  WakeHolders();
  EXPECT_EQ(hold_a.get().status, 200);
  EXPECT_EQ(hold_b.get().status, 200);

  // A reply that outgrows the budget on the way answers the same and gives its bytes back.
  RawResponse outgrown = Ask(Whole("outgrown", 64)).get();
  EXPECT_EQ(outgrown.status, 503) << outgrown.body.substr(0, 200);
  EXPECT_EQ(outgrown.Header("retry-after"), "10");
  EXPECT_TRUE(lr::testing::WaitUntil([&] { return budget_->taken() == 0; }));
  EXPECT_TRUE(lr::testing::WaitUntil([] { return OpenReplyFiles() == 0; }));

  RawResponse fits = Ask(Whole("fits", 4)).get();
  EXPECT_EQ(fits.status, 200);
}

TEST_F(StalledReplies, ARequestWhoseTimeRunsOutInLineAnswers503) {
  Start({.timeout_seconds = 1});
  auto hold_a = Ask(Whole("hold_a", 0));
  auto hold_b = Ask(Whole("hold_b", 0));
  ASSERT_TRUE(WaitHolders(2));

  // Answered once its one second has passed, while both places are still taken.
  RawResponse late = Ask(Whole("late", 1)).get();
  EXPECT_EQ(late.status, 503) << late.body;
  EXPECT_EQ(late.Header("retry-after"), "10");
  EXPECT_FALSE(WasServed("late"));

  WakeHolders();
  EXPECT_EQ(hold_a.get().status, 200);
  EXPECT_EQ(hold_b.get().status, 200);
}

}  // namespace
}  // namespace lr::httptest
