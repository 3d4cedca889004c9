// With every descriptor it may open in use by idle connections, the server goes on serving the
// connections it has, tells once in its log that accepts fail, and accepts again as soon as the
// idle connections are gone.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/support/wait.h"

namespace lr::e2e {
namespace {

using namespace std::chrono_literals;

constexpr char kWarning[] = "[HTTP] accept failed, retrying";
constexpr char kList[] = "GET /v1/app/video?site_id=1&limit=5 HTTP/1.1\r\nHost: t\r\n\r\n";

int Connect(uint16_t port) {
  return httptest::ConnectLoopback(port);
}

// Sends the request on fd and reads one answer; its status, 0 when none came within limit.
int Exchange(int fd, const std::string& request, std::chrono::milliseconds limit) {
  const timeval tv{static_cast<time_t>(limit.count() / 1000),
                   static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return 0;
  }
  std::string got;
  char buf[4096];
  for (;;) {
    const size_t head = got.find("\r\n\r\n");
    if (head != std::string::npos) {
      const size_t at = got.find("Content-Length: ");
      if (at != std::string::npos && at < head &&
          got.size() >= head + 4 + std::strtoul(got.c_str() + at + 16, nullptr, 10)) {
        return std::atoi(got.c_str() + got.find(' ') + 1);
      }
    }
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return 0;
    got.append(buf, static_cast<size_t>(n));
  }
}

int OpenDescriptors(int pid) {
  int n = 0;
  std::error_code ec;
  for (const auto& e :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    (void)e;
    ++n;
  }
  return n;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DescriptorShortage, ServesOpenConnectionsAndAcceptsAgainOnceDescriptorsAreFree) {
  Workdir dir;
  auto server = ServerProcess::Start(dir);
  const uint16_t port = server.port();

  // A kept-alive connection, its database connection opened by a first request.
  const int kept = Connect(port);
  ASSERT_GE(kept, 0);
  ASSERT_EQ(Exchange(kept, kList, 10s), 200);

  // The server may open a few more descriptors than it holds now; idle connections take them.
  const int held = OpenDescriptors(server.pid());
  rlimit limit{};
  ASSERT_EQ(::prlimit(server.pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
  rlimit low = limit;
  low.rlim_cur = static_cast<rlim_t>(held + 24);
  ASSERT_EQ(::prlimit(server.pid(), RLIMIT_NOFILE, &low, nullptr), 0);
  std::vector<int> idle;
  for (int i = 0; i < 100; ++i) {
    int fd = Connect(port);  // the system completes it before the server accepts it
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  ASSERT_TRUE(lr::testing::WaitUntil([&] {
    return OpenDescriptors(server.pid()) >= static_cast<int>(low.rlim_cur);
  })) << "the server never ran out of descriptors";
  std::this_thread::sleep_for(300ms);  // the accepts fail again and again meanwhile

  EXPECT_EQ(Exchange(kept, kList, 10s), 200) << "an open connection was not served";

  for (int fd : idle) ::close(fd);
  // The server has closed the idle connections it accepted, and taken the rest off its queue.
  ASSERT_TRUE(lr::testing::WaitUntil([&] { return OpenDescriptors(server.pid()) <= held + 4; }))
      << OpenDescriptors(server.pid()) << " open, " << held << " before";

  const int fresh = Connect(port);
  ASSERT_GE(fresh, 0);
  EXPECT_EQ(Exchange(fresh, kList, 1s), 200) << "a new connection was not answered";
  ::close(fresh);
  EXPECT_EQ(Exchange(kept, kList, 10s), 200);
  ::close(kept);

  EXPECT_EQ(Count(server.Stderr(), kWarning), 1u) << server.Stderr();
  EXPECT_EQ(server.Stop(), 0) << server.Stderr();
}

}  // namespace
}  // namespace lr::e2e
