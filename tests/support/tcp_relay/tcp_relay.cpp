/*
 * Passes bytes both ways between clients on a loopback port and one target, using a single thread
 * that polls the listener, a wake pipe and both sockets of each pair. Cut closes the pairs and has
 * new clients closed on arrival until Mend. The pairs and their generation number are shared under
 * mu_, and a byte in the pipe gets the thread out of poll after a cut or at the end.
 */
#include "tests/support/tcp_relay/tcp_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace lr::testing {
namespace {

// host must be a dotted IPv4 address, as no name is looked up.
int ConnectTo(const std::string& host, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Moves what one side has to the other; false when that side is done or the copy failed.
bool Pass(int from, int to) {
  char buf[16384];
  ssize_t n = ::read(from, buf, sizeof buf);
  if (n <= 0) return false;
  for (ssize_t done = 0; done < n;) {
    ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
    if (w <= 0) return false;
    done += w;
  }
  return true;
}

}  // namespace

TcpRelay::TcpRelay(std::string target_host, int target_port)
    : host_(std::move(target_host)), target_port_(target_port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    throw std::runtime_error("relay: cannot listen on loopback");
  }
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Loop(); });
}

TcpRelay::~TcpRelay() {
  // Set before the wake byte is written, so the loop finds it when the byte ends its poll.
  stop_ = true;
  (void)!::write(wake_[1], "x", 1);
  thread_.join();
  CloseAll();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void TcpRelay::Cut() {
  // Set before the lock is taken: a client accepted earlier has its pair closed below, and a later
  // one meets cut_.
  cut_ = true;
  std::lock_guard<std::mutex> lock(mu_);
  CloseAll();
  // Marks the copy of the pairs in Loop as stale; its closed descriptor numbers may soon belong to
  // other sockets.
  ++generation_;
  (void)!::write(wake_[1], "x", 1);
}

void TcpRelay::Mend() {
  cut_ = false;
}

// The caller holds mu_ or has already joined the thread.
void TcpRelay::CloseAll() {
  for (Pair& p : pairs_) {
    ::shutdown(p.client, SHUT_RDWR);
    ::close(p.client);
    ::close(p.server);
  }
  pairs_.clear();
}

void TcpRelay::Loop() {
  while (!stop_) {
    std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    std::vector<Pair> pairs;
    int generation = 0;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Polling works on a copy, so mu_ is not held during the wait and Cut can get in.
      pairs = pairs_;
      generation = generation_;
    }
    for (const Pair& p : pairs) {
      fds.push_back({p.client, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), 200) < 0) continue;
    if (fds[1].revents != 0) {
      char drain[64];
      (void)!::read(wake_[0], drain, sizeof drain);
      continue;  // the pairs may have changed
    }
    std::lock_guard<std::mutex> lock(mu_);
    if (generation != generation_) continue;  // a cut closed what poll saw
    if (fds[0].revents & POLLIN) {
      int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        int server = cut_ ? -1 : ConnectTo(host_, target_port_);
        if (server < 0) {
          ::close(client);
        } else {
          pairs_.push_back({client, server});
        }
      }
    }
    // Two fixed entries come first in fds, so pair 1 has its client at 4 and its server at 5. A
    // pair accepted just above is not in this copy and waits for the next turn.
    for (size_t i = 0; i < pairs.size(); ++i) {
      const Pair& p = pairs[i];
      bool alive = true;
      // Any event counts, not just POLLIN, so a hang-up or error also reaches read, which reports
      // the end.
      if (fds[2 + 2 * i].revents != 0) alive = Pass(p.client, p.server);
      if (alive && fds[3 + 2 * i].revents != 0) alive = Pass(p.server, p.client);
      if (alive) continue;
      for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
        // Looked up by descriptor, because earlier erasures shift positions in pairs_ but not in
        // the copy.
        if (it->client != p.client) continue;
        ::close(it->client);
        ::close(it->server);
        pairs_.erase(it);
        break;
      }
    }
  }
}

}  // namespace lr::testing
