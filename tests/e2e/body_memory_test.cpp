// Memory after large bodies, through the real binary: rounds of parallel 30 MiB bodies that are
// refused before the token check leave the process near the size it had before them, not at
// the peak they took.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/unit/support/wait.h"

namespace lr::e2e {
namespace {

constexpr int kRounds = 3;
constexpr int kParallel = 12;
constexpr size_t kBodyBytes = size_t{30} << 20;

TEST(BodyMemoryTest, MemoryReturnsAfterRoundsOfLargeBodies) {
  Workdir dir;
  ServerProcess server = ServerProcess::Start(dir);
  // Bodies that decode but fail validation, and bodies that do not decode: both are answered
  // 400 before the token check is reached.
  const std::string too_long = R"({"video_name":")" + std::string(kBodyBytes - 20, 'v') + R"("})";
  const std::string broken = R"({"video_name":[)" + std::string(kBodyBytes - 20, '1');
  // The same requests small, so that everything they set up once is in place before the idle
  // size is taken.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(
        server.Post("/v1/video/add", R"({"video_name":")" + std::string(60, 'v') + R"("})").status,
        400);
    ASSERT_EQ(server.Post("/v1/video/add", R"({"video_name":[1)").status, 400);
  }
  const int64_t idle = ResidentKiB(server.pid());
  ASSERT_GT(idle, 0);

  int64_t peak = idle;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<int> statuses(kParallel);
    std::vector<std::string> errors(kParallel);
    std::vector<std::thread> senders;
    for (int i = 0; i < kParallel; ++i) {
      senders.emplace_back([&, i] {
        // What is measured is memory, not speed: a busy machine may take long to move the
        // bodies, so the client waits for the answer well past its usual limit.
        HttpRequest req{.method = "POST",
                        .url = "/v1/video/add",
                        .headers = {{"Content-Type", "application/json"}},
                        .body = i % 2 == 0 ? too_long : broken,
                        .timeout_seconds = 300};
        const HttpResponse res = server.Do(std::move(req));
        statuses[i] = res.status;
        errors[i] = res.error;
      });
    }
    for (auto& t : senders) t.join();
    for (int i = 0; i < kParallel; ++i) {
      EXPECT_EQ(statuses[i], 400) << "request " << i << " " << errors[i];
    }
    peak = std::max(peak, ResidentKiB(server.pid()));
  }
  // The memory goes back once the last replies are out; how soon is not measured here.
  int64_t now = 0;
  EXPECT_TRUE(lr::testing::WaitUntil([&] {
    now = ResidentKiB(server.pid());
    return now > 0 && now * 2 <= idle * 3;
  })) << "idle "
      << idle << " KiB, peak " << peak << " KiB, now " << now << " KiB";
}

}  // namespace
}  // namespace lr::e2e
