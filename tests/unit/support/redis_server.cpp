#include "tests/unit/support/redis_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace lr::testing {
namespace {

constexpr char kRedisServer[] = "/usr/bin/redis-server";

// A loopback socket bound to a port the system hands out; port is 0 when none could be had.
int BoundSocket(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  return fd;
}

// A port free for a moment: another process may take it before the server binds it, which
// Start notices.
int FreePort() {
  int port = 0;
  ::close(BoundSocket(port));
  return port;
}

// The process id in an INFO server reply; -1 when it names none.
int ServerPid(const std::string& info) {
  constexpr std::string_view kField = "process_id:";
  const size_t at = info.find(kField);
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + kField.size());
}

}  // namespace

std::string MissingRedis() {
  const char* v = std::getenv("LR_TEST_REDIS_ADDR");
  if (v == nullptr || *v == '\0') {
    return "no Redis server (LR_TEST_REDIS_ADDR unset; scripts/dbservers.sh starts one)";
  }
  return "";
}

redis::Endpoint SharedRedis() {
  auto e = redis::ParseAddress(std::getenv("LR_TEST_REDIS_ADDR"));
  if (!e.ok()) ADD_FAILURE() << e.error().message();
  return e.ok() ? *e : redis::Endpoint{};
}

std::string MissingRedisServer() {
  return ::access(kRedisServer, X_OK) == 0 ? "" : "redis-server is not installed";
}

std::string UniqueRedisPrefix() {
  static std::atomic<int> serial{0};
  std::random_device rd;
  return "lrtest:" + std::to_string(::getpid()) + ":" + std::to_string(rd()) + ":" +
         std::to_string(++serial) + ":";
}

redis::PoolOptions PatientPool(const redis::Endpoint& endpoint) {
  redis::PoolOptions o;
  o.endpoint = endpoint;
  o.size = 1;
  o.connect_timeout = std::chrono::seconds(10);
  o.command_timeout = std::chrono::seconds(10);
  return o;
}

RefusingPort::RefusingPort() {
  fd_ = BoundSocket(port_);
  if (port_ == 0) ADD_FAILURE() << "no loopback port to hold";
}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) ::close(fd_);
}

PrivateRedis::PrivateRedis(std::string password, int port) : password_(std::move(password)) {
  // A write to a server just killed must fail the call, not end the test process (the server
  // binary ignores the signal the same way).
  ::signal(SIGPIPE, SIG_IGN);
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = attempt == 0 && port > 0 ? port : FreePort();
    if (!Start()) Kill();
  }
  if (pid_ < 0) ADD_FAILURE() << "redis-server did not start";
}

PrivateRedis::~PrivateRedis() {
  Kill();
}

redis::Endpoint PrivateRedis::Endpoint() const {
  redis::Endpoint e;
  e.host = "127.0.0.1";
  e.port = port_;
  e.password = password_;
  return e;
}

bool PrivateRedis::Start() {
  if (pid_ > 0) return true;
  std::vector<std::string> args = {kRedisServer,
                                   "--port",
                                   std::to_string(port_),
                                   "--bind",
                                   "127.0.0.1",
                                   "--save",
                                   "",
                                   "--appendonly",
                                   "no",
                                   "--daemonize",
                                   "no",
                                   "--dir",
                                   std::filesystem::temp_directory_path().string(),
                                   "--logfile",
                                   ""};
  if (!password_.empty()) {
    args.push_back("--requirepass");
    args.push_back(password_);
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(kRedisServer, argv.data());
    ::_exit(127);
  }
  redis::PoolOptions o;
  o.endpoint = Endpoint();
  o.size = 1;
  redis::Pool probe(o);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;  // ended: the port was taken
      return false;
    }
    // Only an answer of this server counts: another test's may hold the port, and ours is
    // about to end on it.
    auto info = probe.Run({"INFO", "server"});
    if (info.ok()) return ServerPid(info->text) == pid_;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void PrivateRedis::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int st = 0;
  ::waitpid(pid_, &st, 0);
  pid_ = -1;
}

void PrivateRedis::Pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PrivateRedis::Resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

}  // namespace lr::testing
