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
#include <thread>
#include <vector>

#include "common/redis/pool.h"

namespace lr::testing {
namespace {

constexpr char kRedisServer[] = "/usr/bin/redis-server";

// A port the system hands out for a moment; free enough for the server started next.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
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

PrivateRedis::PrivateRedis(std::string password) : password_(std::move(password)) {
  // A write to a server just killed must fail the call, not end the test process (the server
  // binary ignores the signal the same way).
  ::signal(SIGPIPE, SIG_IGN);
  for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
    port_ = FreePort();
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
    if (!probe.Ping()) return true;
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;  // ended: the port was taken
      return false;
    }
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
