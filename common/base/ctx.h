// The request context: a small copyable value handed down every layer. It carries the deadline,
// the trace, the verified token claims, the request transport, the open transaction and the
// counts a read-only operation shares between its lists.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lr {

namespace db {
class Tx;  // the data layer's transaction, pinned to one pooled connection
}
class ReplyStream;    // common/base/reply_stream.h
class CountMemo;      // common/base/count_memo.h
class ServingThread;  // common/base/continuation.h

// Registered claims of a verified token.
struct Claims {
  std::string iss, sub, aud, jti;
  int64_t exp = 0, nbf = 0, iat = 0;
};

// What the HTTP layer knows of the request. Header names are lower case.
struct Transport {
  std::string kind = "http";
  std::string method;
  std::string url;            // path and query string as received
  std::string path;           // decoded path
  std::string path_template;  // the route's path
  std::string remote_addr;    // peer "ip:port"
  std::multimap<std::string, std::string> headers;
  // Headers added to the reply on the way out (the trace header). Shared, so that code holding
  // a const Transport can still add to it; null outside the HTTP server.
  std::shared_ptr<std::vector<std::pair<std::string, std::string>>> reply_headers;
  // Where a reply that may hold a whole table is written as it is made; null: built whole.
  std::shared_ptr<ReplyStream> reply_stream;
  // Where the request's continuations go on (see common/base/continuation.h); null: on the
  // thread that has the outcome.
  std::shared_ptr<const ServingThread> serving_thread;

  std::string Header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class Ctx {
 public:
  using Clock = std::chrono::steady_clock;

  Ctx() = default;
  static Ctx Background() { return Ctx(); }

  // Deadline: absent means none.
  std::optional<Clock::time_point> deadline() const { return deadline_; }
  bool Expired() const { return deadline_ && Clock::now() >= *deadline_; }
  Ctx WithDeadline(Clock::time_point t) const {
    Ctx c = *this;
    c.deadline_ = t;
    return c;
  }
  Ctx WithTimeout(Clock::duration d) const { return WithDeadline(Clock::now() + d); }

  const std::string& trace_id() const { return trace_id_; }
  const std::string& span_id() const { return span_id_; }
  Ctx WithTrace(std::string trace_id, std::string span_id) const {
    Ctx c = *this;
    c.trace_id_ = std::move(trace_id);
    c.span_id_ = std::move(span_id);
    return c;
  }

  const std::string& operation() const { return operation_; }
  Ctx WithOperation(std::string op) const {
    Ctx c = *this;
    c.operation_ = std::move(op);
    return c;
  }

  const Claims* claims() const { return claims_.get(); }
  Ctx WithClaims(Claims claims) const {
    Ctx c = *this;
    c.claims_ = std::make_shared<const Claims>(std::move(claims));
    return c;
  }

  const Transport* transport() const { return transport_.get(); }
  Ctx WithTransport(std::shared_ptr<const Transport> t) const {
    Ctx c = *this;
    c.transport_ = std::move(t);
    return c;
  }

  const std::shared_ptr<db::Tx>& tx() const { return tx_; }
  Ctx WithTx(std::shared_ptr<db::Tx> tx) const {
    Ctx c = *this;
    c.tx_ = std::move(tx);
    return c;
  }

  // Where the counts of this operation are kept and looked up; null: every count reads. Only an
  // operation that writes nothing opens one, since a count kept before a write would be stale.
  CountMemo* counts() const { return counts_.get(); }
  Ctx WithCounts(std::shared_ptr<CountMemo> counts) const {
    Ctx c = *this;
    c.counts_ = std::move(counts);
    return c;
  }

 private:
  std::optional<Clock::time_point> deadline_;
  std::string trace_id_, span_id_, operation_;
  std::shared_ptr<const Claims> claims_;
  std::shared_ptr<const Transport> transport_;
  std::shared_ptr<db::Tx> tx_;
  std::shared_ptr<CountMemo> counts_;
};

}  // namespace lr
