/*
 * Runs a small HTTP server on loopback: one thread polls the listener and starts a thread per
 * connection, which reads one request, records it, picks a reply and writes it. Scripts, records,
 * open descriptors and flags sit in Shared under one mutex, and one condition variable wakes both
 * tests waiting for requests and connections waiting to answer. Destruction sets stopping, wakes
 * the blocked threads, then joins the acceptor before the connection threads. Two smaller peers
 * reuse Listen: one that never accepts and one whose port is closed again.
 */
#include "tests/support/fake_http/fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace lr::testing {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // std::tolower needs a value in the unsigned char range; a negative char would be undefined
  // behaviour.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

std::string PathOf(std::string_view target) {
  // Without a '?' find returns npos and the whole target is kept; "/a?x=1" gives "/a".
  return std::string(target.substr(0, target.find('?')));
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// A loopback listener on a free port.
int Listen(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("fake peer: socket failed");
  // sin_port stays 0, so the kernel picks a free port, which getsockname reads back below.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    throw std::runtime_error("fake peer: cannot listen on 127.0.0.1");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL turns a
    // write to a closed peer into an error return; SIGPIPE would by default end the test process.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads from fd into buf until it holds at least want bytes; false when the peer is gone first.
bool ReadUntil(int fd, std::string* buf, size_t want) {
  char chunk[8192];
  while (buf->size() < want) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buf->append(chunk, static_cast<size_t>(n));
  }
  return true;
}

// Finds the first line end at or after from, reading more into buf while there is none. *eol is an
// index into buf, and bytes read past the line stay there for the next step.
bool ReadLine(int fd, std::string* buf, size_t from, size_t* eol) {
  char chunk[8192];
  while ((*eol = buf->find("\r\n", from)) == std::string::npos) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buf->append(chunk, static_cast<size_t>(n));
  }
  return true;
}

// The body of a chunked request, starting at buf[at]; false on a malformed or cut stream.
bool ReadChunked(int fd, std::string* buf, size_t at, std::string* body) {
  // Each turn begins with at on a size line. For "5", CRLF, "hello", CRLF at index 40, eol is 41,
  // the data starts at 43, and at moves on by 5 + 2 to 50.
  while (true) {
    size_t eol = 0;
    if (!ReadLine(fd, buf, at, &eol)) return false;
    char* end = nullptr;
    const std::string size_text = buf->substr(at, eol - at);
    const unsigned long size = std::strtoul(size_text.c_str(), &end, 16);
    // No hex digit at the start means a malformed size. Text after the digits, such as a chunk
    // extension, is ignored.
    if (end == size_text.c_str()) return false;
    at = eol + 2;
    if (size == 0) return true;  // trailers are not read: the connection closes after the reply
    if (!ReadUntil(fd, buf, at + size + 2)) return false;
    body->append(*buf, at, size);
    at += size + 2;
  }
}

}  // namespace

std::string RecordedRequest::Path() const {
  return PathOf(target);
}

std::string RecordedRequest::Query() const {
  const size_t q = target.find('?');
  return q == std::string::npos ? std::string() : target.substr(q + 1);
}

std::string RecordedRequest::Header(std::string_view name) const {
  const std::string want = Lower(name);
  for (const auto& [k, v] : headers) {
    if (k == want) return v;
  }
  return {};
}

// State used by the test's thread, the acceptor and the connection threads; mu guards the data
// fields. Serve does its socket reads and writes without the lock, so a slow client does not block
// the others.
struct FakeHttpServer::Shared {
  mutable std::mutex mu;
  mutable std::condition_variable cv;  // a request arrived, a hold was released, or stopping
  std::map<std::pair<std::string, std::string>, std::vector<Reply>> routes;  // never empty
  std::map<std::pair<std::string, std::string>, Responder> responders;
  std::vector<RecordedRequest> requests;
  bool released = false;
  bool stopping = false;
  std::set<int> open_fds;
  std::vector<std::thread> workers;

  void Serve(int fd);
};

// Handles one exchange. An early return sends no final reply; the thread that called it then
// closes the descriptor.
void FakeHttpServer::Shared::Serve(int fd) {
  std::string buf;
  size_t head_end = std::string::npos;
  char chunk[8192];
  while ((head_end = buf.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return;
    buf.append(chunk, static_cast<size_t>(n));
  }
  RecordedRequest req;
  const size_t line_end = buf.find("\r\n");
  const std::string line = buf.substr(0, line_end);
  const size_t sp1 = line.find(' ');
  const size_t sp2 = line.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return;
  req.method = line.substr(0, sp1);
  req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t at = line_end + 2;
  // The last header line ends at head_end itself, so eol is found on every turn. With no headers,
  // at starts at head_end + 2 and the loop is skipped.
  while (at < head_end) {
    const size_t eol = buf.find("\r\n", at);
    const std::string h = buf.substr(at, eol - at);
    const size_t colon = h.find(':');
    if (colon != std::string::npos) {
      req.headers.emplace_back(Lower(Trim(h.substr(0, colon))), Trim(h.substr(colon + 1)));
    }
    at = eol + 2;
  }
  const size_t body_at = head_end + 4;
  // Such a client may hold its body back until the interim reply comes, so this must be sent
  // before the body is read.
  if (Lower(req.Header("expect")) == "100-continue") {
    if (!WriteAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;
  }
  if (Lower(req.Header("transfer-encoding")).find("chunked") != std::string::npos) {
    if (!ReadChunked(fd, &buf, body_at, &req.body)) return;
  } else {
    // A missing or non-numeric length parses as 0 and gives an empty body.
    const size_t length = std::strtoul(req.Header("content-length").c_str(), nullptr, 10);
    if (!ReadUntil(fd, &buf, body_at + length)) return;
    req.body = buf.substr(body_at, length);
  }

  Reply reply(404);
  Responder responder;
  {
    std::lock_guard lock(mu);
    // Recorded before any delay or hold, so WaitForRequests can return while the reply is still
    // waiting.
    requests.push_back(req);
    cv.notify_all();
    auto r = responders.find({req.method, req.Path()});
    // Copied so that it can run after the lock is released; a responder may then call Release() on
    // this server without a deadlock.
    if (r != responders.end()) responder = r->second;
  }
  if (responder) reply = responder(req);
  {
    std::unique_lock lock(mu);
    auto it = routes.find({req.method, req.Path()});
    if (!responder && it != routes.end()) {
      reply = it->second.front();
      // The last reply stays in place: a script of A, B answers A, B, B and so on.
      if (it->second.size() > 1) it->second.erase(it->second.begin());
    }
    if (reply.delay.count() > 0) {
      // Only stopping ends a delay early; Release() and new arrivals also notify cv, but the wait
      // goes on. The lock is free meanwhile.
      cv.wait_for(lock, reply.delay, [this] { return stopping; });
    }
    if (reply.hold) cv.wait(lock, [this] { return released || stopping; });
    if (stopping) return;
  }

  std::string out =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
  for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
  if (reply.announce_length) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  // A HEAD reply may announce the length of the body but carries none.
  if (req.method != "HEAD") out += reply.body;
  if (!WriteAll(fd, out)) return;
  ::shutdown(fd, SHUT_WR);
  // Drain until the client closes, so it never sees a reset before it has read the reply.
  while (::read(fd, chunk, sizeof chunk) > 0) {
  }
}

FakeHttpServer::FakeHttpServer() : shared_(std::make_shared<Shared>()) {
  listen_fd_ = Listen(&port_);
  // Started last, because Accept uses the listener and shared_ at once.
  acceptor_ = std::thread([this] { Accept(); });
}

FakeHttpServer::~FakeHttpServer() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(shared_->mu);
    shared_->stopping = true;
    // shutdown wakes a thread blocked in read but keeps the descriptor number taken until that
    // thread closes it itself.
    for (int fd : shared_->open_fds) ::shutdown(fd, SHUT_RDWR);
    shared_->cv.notify_all();
  }
  // Once the acceptor has ended no worker can be added, so the swap below takes them all.
  acceptor_.join();
  {
    std::lock_guard lock(shared_->mu);
    workers.swap(shared_->workers);
  }
  // Joined without the lock, since each worker takes it once more before it ends.
  for (auto& t : workers) t.join();
  ::close(listen_fd_);
}

void FakeHttpServer::Accept() {
  while (true) {
    {
      std::lock_guard lock(shared_->mu);
      if (shared_->stopping) return;
    }
    pollfd p{listen_fd_, POLLIN, 0};
    // The 20 ms limit bounds how long an idle loop takes to notice stopping.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(shared_->mu);
    // Checked again because destruction may have begun since the poll; a descriptor added after
    // its sweep would not be shut down, and its thread could block the join.
    if (shared_->stopping) {
      ::close(fd);
      return;
    }
    shared_->open_fds.insert(fd);
    Shared* s = shared_.get();
    shared_->workers.emplace_back([s, fd] {
      s->Serve(fd);
      // Erasing and closing under one lock keeps the destructor from shutting down a number that
      // has been reused.
      std::lock_guard inner(s->mu);
      s->open_fds.erase(fd);
      ::close(fd);
    });
  }
}

std::string FakeHttpServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeHttpServer::On(std::string method, std::string path, Reply reply) {
  OnSequence(std::move(method), std::move(path), std::vector<Reply>{std::move(reply)});
}

void FakeHttpServer::OnSequence(std::string method, std::string path, std::vector<Reply> replies) {
  // Serve takes front() of this list, so it must hold at least one reply.
  if (replies.empty()) replies.emplace_back(404);
  std::lock_guard lock(shared_->mu);
  // A route lives in one map at a time. Serve prefers a responder, so one left here would hide the
  // new replies.
  shared_->responders.erase({method, path});
  shared_->routes[{std::move(method), std::move(path)}] = std::move(replies);
}

void FakeHttpServer::OnRequest(std::string method, std::string path, Responder responder) {
  std::lock_guard lock(shared_->mu);
  shared_->routes.erase({method, path});
  shared_->responders[{std::move(method), std::move(path)}] = std::move(responder);
}

void FakeHttpServer::Release() {
  std::lock_guard lock(shared_->mu);
  shared_->released = true;
  shared_->cv.notify_all();
}

std::vector<RecordedRequest> FakeHttpServer::Requests() const {
  std::lock_guard lock(shared_->mu);
  return shared_->requests;
}

std::vector<RecordedRequest> FakeHttpServer::Requests(std::string_view method,
                                                      std::string_view path) const {
  std::lock_guard lock(shared_->mu);
  std::vector<RecordedRequest> out;
  for (const auto& r : shared_->requests) {
    if (r.method == method && r.Path() == path) out.push_back(r);
  }
  return out;
}

bool FakeHttpServer::WaitForRequests(std::string_view method, std::string_view path, std::size_t n,
                                     std::chrono::milliseconds deadline) const {
  std::unique_lock lock(shared_->mu);
  // The count is checked before the first wait, so requests that came earlier are included and n
  // of 0 returns true at once.
  return shared_->cv.wait_for(lock, deadline, [&] {
    return std::count_if(shared_->requests.begin(), shared_->requests.end(), [&](const auto& r) {
             return r.method == method && r.Path() == path;
           }) >= static_cast<std::ptrdiff_t>(n);
  });
}

SilentListener::SilentListener() {
  // The kernel completes handshakes for a listening socket from its backlog, so no accept call is
  // needed.
  fd_ = Listen(&port_);
}

SilentListener::~SilentListener() {
  ::close(fd_);
}

std::string SilentListener::Address() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::string ClosedPortAddress() {
  int port = 0;
  const int fd = Listen(&port);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace lr::testing
