// Memory after large bodies, through the real binary: rounds of parallel 30 MiB bodies that are
// refused before the token check leave the process near the size it had before them, not at
// the peak they took; a crowd of large bodies that stall before their end never takes their
// size in memory; and a body read from its file decodes as one read into memory.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/raw_connection.h"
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

std::string PostHead(const std::string& path, const std::string& framing) {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" + framing +
         "\r\n";
}

TEST(BodyMemoryTest, StalledLargeBodiesOfAnOrdinaryRouteStayOutOfMemory) {
  constexpr int kStalled = 20;
  constexpr size_t kDeclared = size_t{31} << 20;
  constexpr size_t kSent = size_t{30} << 20;
  constexpr int64_t kAllowanceKiB = 150 * 1024;
  Workdir dir;
  ServerProcess server = ServerProcess::Start(dir);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(server.Post("/v1/video/add", R"({"video_name":[1)").status, 400);
  }
  const int64_t idle = ResidentKiB(server.pid());
  ASSERT_GT(idle, 0);
  ASSERT_LT(PeakResidentKiB(server.pid()), idle + kAllowanceKiB) << "the start alone";

  // Each connection sends all but the last MiB of its body and then waits.
  const std::string head =
      PostHead("/v1/video/add", "Content-Length: " + std::to_string(kDeclared) + "\r\n");
  const std::string part(kSent, ' ');
  std::vector<std::unique_ptr<httptest::RawConnection>> stalled;
  for (int i = 0; i < kStalled; ++i) {
    stalled.push_back(std::make_unique<httptest::RawConnection>(server.port()));
    ASSERT_TRUE(stalled.back()->connected());
    ASSERT_TRUE(stalled.back()->Send(head + part)) << "connection " << i;
  }
  // What the sockets still held when the last send returned is read meanwhile.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const int64_t peak = PeakResidentKiB(server.pid());
  EXPECT_LT(peak, idle + kAllowanceKiB) << "idle " << idle << " KiB, peak " << peak << " KiB";

  stalled.clear();
  int64_t now = 0;
  EXPECT_TRUE(lr::testing::WaitUntil([&] {
    now = ResidentKiB(server.pid());
    return now > 0 && now * 2 <= idle * 3;
  })) << "idle "
      << idle << " KiB, now " << now << " KiB";
  // The server still serves as before.
  EXPECT_EQ(server.Post("/v1/video/add", R"({"video_name":[1)").status, 400);
}

TEST(BodyMemoryTest, ABodyReadFromItsFileDecodesAsOneReadIntoMemory) {
  Workdir dir;
  ServerProcess server = ServerProcess::Start(dir);
  const uint16_t port = server.port();
  // Blanks that JSON skips make a body past the size that goes to a file.
  const std::string pad(size_t{2} << 20, ' ');
  auto sized = [](const std::string& body) {
    return PostHead("/v1/video/add", "Content-Length: " + std::to_string(body.size()) +
                                         "\r\nConnection: close\r\n") +
           body;
  };
  auto chunked = [](const std::string& body) {
    std::string out =
        PostHead("/v1/video/add", "Transfer-Encoding: chunked\r\nConnection: close\r\n");
    for (size_t at = 0; at < body.size(); at += 1 << 16) {
      const std::string piece = body.substr(at, 1 << 16);
      char size[32];
      snprintf(size, sizeof size, "%zx\r\n", piece.size());
      out += size + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::string small;
    std::string large;  // the same message
  };
  const std::string name_too_long = std::string(60, 'v');
  const Case cases[] = {
      {"a message its rules refuse", R"({"video_name":"x","video_origin":1})",
       R"({"video_name":"x",)" + pad + R"("video_origin":1})"},
      {"a name past its rule", R"({"video_name":")" + name_too_long + R"("})",
       R"({"video_name":")" + name_too_long + R"(")" + pad + "}"},
      {"a valid message without a token", R"({"video_name":"x","video_origin":1,"video_status":1})",
       R"({"video_name":"x","video_origin":1,)" + pad + R"("video_status":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const httptest::RawResponse want = httptest::Exchange(port, sized(c.small));
    ASSERT_NE(want.status, 0);
    for (const std::string& request : {sized(c.large), chunked(c.large)}) {
      const httptest::RawResponse got = httptest::Exchange(port, request);
      EXPECT_EQ(got.status, want.status);
      EXPECT_EQ(got.body, want.body);
    }
  }
}

}  // namespace
}  // namespace lr::e2e
