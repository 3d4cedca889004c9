/*
 * Serves one connection at a time on a background thread: accept, read the request head, record
 * its first line, wait while held, send the reply, close. mu_ guards the recorded lines and the
 * held flag, which the test's thread shares with the server's, and the atomic stop flag ends the
 * loop.
 */
#include "tests/unit/upgrade/fake_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace lr::upgradetest {

FakeGateway::FakeGateway(int status, std::string body, bool hold, bool announce_length)
    : status_(status), body_(std::move(body)), announce_length_(announce_length), held_(hold) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 8) != 0) {
    throw std::runtime_error("fake gateway cannot listen");
  }
  // The address was bound with port 0, so the kernel picked a free port; getsockname reads it
  // back.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

FakeGateway::~FakeGateway() {
  // Set before Release, so that a thread woken from a held reply finds the flag at the loop's next
  // turn.
  stop_ = true;
  Release();
  thread_.join();
  ::close(listen_fd_);
}

void FakeGateway::Release() {
  std::lock_guard<std::mutex> lock(mu_);
  held_ = false;
  cv_.notify_all();
}

std::vector<std::string> FakeGateway::RequestLines() {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

void FakeGateway::Serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 50 ms timeout brings the loop back to check stop_ when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
    }
    {
      std::unique_lock<std::mutex> lock(mu_);
      // Recorded before the wait, so a test can see a request whose reply is still held.
      lines_.push_back(req.substr(0, req.find("\r\n")));
      cv_.wait(lock, [this] { return !held_; });
    }
    std::string head =
        "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Type: application/zip\r\n";
    if (announce_length_) head += "Content-Length: " + std::to_string(body_.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    const std::string all = head + body_;
    size_t done = 0;
    while (done < all.size()) {
      // A client that gives up mid-way must not end the test with SIGPIPE.
      const ssize_t n = ::send(fd, all.data() + done, all.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
}

}  // namespace lr::upgradetest
