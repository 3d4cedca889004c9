// What the server takes from inside the connection library (RESTinio 0.6), checked on the
// library's own server with the server's traits, so that an upgrade that changes it fails here
// first: the accepting loop that keeps going after an accept fails for want of descriptors, and
// the way from a request to its client's socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/server/http/accept_retry.h"
#include "internal/server/http/client_socket.h"
#include "internal/server/http/server_traits.h"
#include "tests/unit/support/wait.h"

namespace lr::http {
namespace {

using namespace std::chrono_literals;
using Server = restinio::http_server_t<ServerTraits>;

constexpr char kRequest[] = "GET /x HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";

// The library's server with the server's traits on a loopback port, run by a thread of its own.
class RestinioInternals : public ::testing::Test {
 protected:
  void Open(std::function<restinio::request_handling_status_t(restinio::request_handle_t)> handle) {
    restinio::server_settings_t<ServerTraits> settings;
    settings
        .logger(std::make_shared<AcceptRetry>([this](const std::string& err) {
          std::lock_guard<std::mutex> lock(mu_);
          warnings_.push_back(err);
        }))
        .address(std::string("127.0.0.1"))
        .port(0)
        .concurrent_accepts_count(2)
        .acceptor_post_bind_hook(
            [this](asio::ip::tcp::acceptor& a) { port_ = a.local_endpoint().port(); })
        .request_handler(std::move(handle));
    server_ = std::make_unique<Server>(restinio::external_io_context(io_), std::move(settings));
    runner_ = std::thread([this] { io_.run(); });
    server_->open_sync();
  }

  void TearDown() override {
    if (server_) server_->close_sync();
    work_.reset();
    io_.stop();
    if (runner_.joinable()) runner_.join();
    server_.reset();
  }

  // A connected client with the request sent.
  int Client(int fd = -1) {
    if (fd < 0) fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const timeval limit{lr::testing::kWaitLimit.count(), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port_);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL),
              static_cast<ssize_t>(sizeof kRequest - 1));
    return fd;
  }

  std::vector<std::string> Warnings() {
    std::lock_guard<std::mutex> lock(mu_);
    return warnings_;
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  std::unique_ptr<Server> server_;
  std::thread runner_;
  uint16_t port_ = 0;
  std::mutex mu_;
  std::vector<std::string> warnings_;
};

// Takes every descriptor the process may still open (copies of fd), until released.
class DescriptorShortage {
 public:
  explicit DescriptorShortage(int fd) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = Open() + 8;
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int copy; (copy = ::dup(fd)) >= 0;) taken_.push_back(copy);
    error_ = errno;
  }
  ~DescriptorShortage() { Release(); }
  int error() const { return error_; }
  void Release() {
    for (int fd : taken_) ::close(fd);
    taken_.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  static rlim_t Open() {
    rlim_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }

  rlimit saved_{};
  std::vector<int> taken_;
  int error_ = 0;
};

TEST_F(RestinioInternals, AcceptsAgainOnceDescriptorsAreFree) {
  std::atomic<int> served{0};
  Open([&](restinio::request_handle_t req) {
    ++served;
    return req->create_response().set_body("ok").done();
  });
  // The client's socket is made first: connecting takes no descriptor, accepting does.
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  DescriptorShortage shortage(client);
  ASSERT_EQ(shortage.error(), EMFILE);
  Client(client);

  // Both accepting sockets fail again and again; one warning tells of it.
  ASSERT_TRUE(lr::testing::WaitUntil([&] { return !Warnings().empty(); }));
  std::this_thread::sleep_for(5 * AcceptRetry::kPause);
  EXPECT_EQ(served.load(), 0);
  shortage.Release();

  char reply[64] = {};
  ASSERT_GT(::recv(client, reply, sizeof reply - 1, 0), 0) << "never accepted";
  EXPECT_EQ(std::string(reply).rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_EQ(served.load(), 1);
  ::close(client);
  const std::vector<std::string> warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], std::error_code(EMFILE, std::generic_category()).message());

  // Every accepting socket is still at work: connections keep being answered.
  for (int i = 0; i < 4; ++i) {
    int more = Client();
    char again[64] = {};
    EXPECT_GT(::recv(more, again, sizeof again - 1, 0), 0) << i;
    ::close(more);
  }
  EXPECT_EQ(served.load(), 5);
}

TEST_F(RestinioInternals, RequestLeadsToItsClientsSocket) {
  std::mutex mu;
  restinio::request_handle_t held;
  Open([&](restinio::request_handle_t req) {
    std::lock_guard<std::mutex> lock(mu);
    held = std::move(req);
    return restinio::request_accepted();
  });
  EXPECT_EQ(ClientSocket(nullptr), -1);
  EXPECT_FALSE(ClientGone(-1));

  int client = Client();
  ASSERT_TRUE(lr::testing::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mu);
    return held != nullptr;
  }));
  const int fd = ClientSocket(held);
  ASSERT_GE(fd, 0);
  sockaddr_in peer{}, mine{};
  socklen_t peer_len = sizeof peer, mine_len = sizeof mine;
  ASSERT_EQ(::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len), 0);
  ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr*>(&mine), &mine_len), 0);
  EXPECT_EQ(ntohs(peer.sin_port), ntohs(mine.sin_port));
  EXPECT_EQ(ntohs(peer.sin_port), held->remote_endpoint().port());
  EXPECT_FALSE(ClientGone(fd));

  // More bytes from a client still there leave it there.
  ASSERT_EQ(::send(client, "G", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(lr::testing::WaitUntil([&] {
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
  }));
  EXPECT_FALSE(ClientGone(fd));
  char byte;
  ASSERT_EQ(::recv(fd, &byte, 1, 0), 1);

  ::close(client);
  EXPECT_TRUE(lr::testing::WaitUntil([&] { return ClientGone(fd); }));
  // The request goes on the server's thread, which owns the connection.
  std::promise<void> dropped;
  asio::post(io_, [&] {
    std::lock_guard<std::mutex> lock(mu);
    held.reset();
    dropped.set_value();
  });
  dropped.get_future().wait();
}

}  // namespace
}  // namespace lr::http
