/*
 * Runs Redis commands over a blocking hiredis context and copies each reply into a Reply tree.
 * Open connects, then uses Run for AUTH and SELECT, with one deadline for all the steps. Run keeps
 * two outcomes apart: broken_ stays set once the connection is lost, while refused_ describes only
 * the latest command.
 */
#include "common/redis/conn.h"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>

namespace lr::redis {
namespace {

// A wait of 200 microseconds is raised to 1000; one of 2.5 seconds gives tv_sec 2 and tv_usec
// 500000.
timeval ToTimeval(Conn::Duration d) {
  // A zero timeval means "wait for ever" to the socket options: never hand that over.
  const auto us =
      std::max<int64_t>(1000, std::chrono::duration_cast<std::chrono::microseconds>(d).count());
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(us / 1000000);
  tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
  return tv;
}

// Copies the tree recursively, so the result stays valid after the hiredis reply is freed.
Reply Convert(const redisReply& r) {
  Reply out;
  switch (r.type) {
    case REDIS_REPLY_STRING:
      out.kind = Reply::Kind::kText;
      out.text.assign(r.str, r.len);
      break;
    case REDIS_REPLY_STATUS:
      out.kind = Reply::Kind::kStatus;
      out.text.assign(r.str, r.len);
      break;
    case REDIS_REPLY_INTEGER:
      out.kind = Reply::Kind::kInteger;
      out.integer = r.integer;
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = Reply::Kind::kArray;
      for (size_t i = 0; i < r.elements; ++i) out.items.push_back(Convert(*r.element[i]));
      break;
    default:
      break;  // nil
  }
  return out;
}

}  // namespace

Result<std::unique_ptr<Conn>> Conn::Open(const Endpoint& endpoint, Duration timeout,
                                         bool* refused) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const std::string address = endpoint.Address();
  redisContext* ctx =
      redisConnectWithTimeout(endpoint.host.c_str(), endpoint.port, ToTimeval(timeout));
  if (ctx == nullptr) return Error::Plain("redis " + address + ": out of memory");
  if (ctx->err) {
    Error e = Error::Plain("redis " + address + ": " + ctx->errstr);
    redisFree(ctx);
    return e;
  }
  // conn owns ctx from here on, so the early returns below free it.
  std::unique_ptr<Conn> conn(new Conn(ctx, address));
  // With a timeout of 500 ms and 120 ms spent connecting, AUTH is given 380 ms.
  const auto left = [&] { return deadline - std::chrono::steady_clock::now(); };
  const auto failed = [&](Result<Reply>& r) {
    if (refused != nullptr) *refused = conn->refused();
    return r.TakeError();
  };
  if (!endpoint.password.empty()) {
    // The reply names no password, and neither does a failure made here.
    auto r = conn->Run({"AUTH", endpoint.password}, left());
    if (!r.ok()) return failed(r);
  }
  // A new connection starts in database 0, so that one needs no SELECT.
  if (endpoint.db != 0) {
    const std::string db = std::to_string(endpoint.db);
    auto r = conn->Run({"SELECT", db}, left());
    if (!r.ok()) return failed(r);
  }
  return conn;
}

Conn::~Conn() {
  redisFree(ctx_);
}

bool Conn::Stale() const {
  // An idle connection has nothing to read: anything readable is the server's close.
  pollfd p{};
  p.fd = ctx_->fd;
  p.events = POLLIN | POLLRDHUP;
  // The zero timeout makes poll return at once; its error result of -1 also counts as stale.
  return ::poll(&p, 1, 0) != 0;
}

Error Conn::Fail(const std::string& what) {
  return Error::Plain("redis " + address_ + ": " + what);
}

Result<Reply> Conn::Run(const std::vector<std::string_view>& argv, Duration timeout) {
  refused_ = false;
  if (broken_) return Fail("connection lost");
  // Nothing has been sent yet, so the connection is not marked broken.
  if (timeout <= Duration::zero()) return Fail("timed out");
  if (redisSetTimeout(ctx_, ToTimeval(timeout)) != REDIS_OK) {
    broken_ = true;
    return Fail(ctx_->errstr);
  }
  std::vector<const char*> words;
  std::vector<size_t> lengths;
  for (std::string_view w : argv) {
    words.push_back(w.data());
    lengths.push_back(w.size());
  }
  auto* reply = static_cast<redisReply*>(
      redisCommandArgv(ctx_, static_cast<int>(words.size()), words.data(), lengths.data()));
  if (reply == nullptr) {
    // After a timeout the reply may still arrive and would be taken for the answer to the next
    // command, so the connection cannot be used again.
    broken_ = true;
    const bool timed_out = ctx_->err == REDIS_ERR_IO && (errno == EAGAIN || errno == EWOULDBLOCK);
    return Fail(timed_out ? std::string("timed out") : std::string(ctx_->errstr));
  }
  std::unique_ptr<redisReply, void (*)(void*)> owned(reply, freeReplyObject);
  if (reply->type == REDIS_REPLY_ERROR) {
    // The error reply was read whole, so the connection is still in step and broken_ stays false.
    refused_ = true;
    return Fail(std::string(reply->str, reply->len));
  }
  return Convert(*reply);
}

}  // namespace lr::redis
