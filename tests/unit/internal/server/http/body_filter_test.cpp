// The filter in front of the request parser, fed as a socket feeds it: heads that break the
// framing rules end the connection, bodies without a route's rule are read into memory only
// within the threshold and the budget (a file takes the others), and "100 Continue" is due only
// for a request accepted from its head.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "internal/server/http/connection/body_budget.h"
#include "internal/server/http/connection/body_filter.h"
#include "tests/unit/internal/server/http/filter_feed.h"

namespace lr::http {
namespace {

constexpr char kStreamed[] = "/v1/tag/batchadd";  // the route's own rule: kRuleLimit
// The four sizes are ordered 40 < 64 < 100 < 200 so that a case can cross one of them alone: 41
// bytes pass the threshold but still fit the budget, and 65 bytes break the route's rule while
// staying well under the server's limit.
constexpr uint64_t kRuleLimit = 64;
constexpr uint64_t kBudget = 100;
constexpr uint64_t kThreshold = 40;
constexpr uint64_t kLimit = 200;  // the server's limit of a body
// What the parser is handed in place of a refused request; the refusal cases expect exactly this
// one byte after whatever was passed on before.
constexpr char kUnreadable[] = "\x7f";

// The target must match exactly. nullopt leaves the body to the threshold, budget and limit in
// MemoryBodies.
std::optional<BodyRule> Rule(const RequestHead& head) {
  if (head.target == kStreamed) return BodyRule(kRuleLimit);
  return std::nullopt;
}

// extra is pasted between two header lines, so it must hold whole lines, each with its own CRLF.
std::string Post(const std::string& path, const std::string& body, const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\n" + extra +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string PostChunked(const std::string& path, const std::vector<std::string>& chunks) {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" +
         httptest::Chunked(chunks);
}

// The head the parser sees for a body that went to a file.
std::string Spooled(const std::string& path) {
  // The framing header gives way to a length of 0, whether the body was declared or chunked, so
  // the parser waits for no body bytes and reads what follows as the next request.
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n";
}

const std::string kGet = "GET /a HTTP/1.1\r\nHost: t\r\n\r\n";

using Outcome = httptest::FilterOutcome;

// Fed in slices through a filter of its own, which gives back all it took when it goes.
httptest::FilterRun FeedAll(const std::string& bytes, size_t slice, BodyBudget* budget) {
  // Compared with the level at the start rather than with 0, because a case may have taken part of
  // the budget for other connections.
  const uint64_t before = budget->taken();
  httptest::FilterRun run;
  {
    // The inner block destroys the filter before the budget is checked below; run is declared
    // outside it to outlive the filter.
    BodyFilter filter(Rule, MemoryBodies{budget, kThreshold, kLimit});
    run = httptest::FeedInSlices(filter, bytes, slice, budget);
  }
  EXPECT_EQ(budget->taken(), before) << "the connection gave back all it took";
  return run;
}

TEST(BodyFilterTest, BodiesAreReadIntoMemoryOnlyWithinTheThresholdAndTheBudget) {
  using S = BodyState;
  struct Case {
    const char* name;
    uint64_t taken_before;  // by other connections
    std::string in;
    std::string out;
    std::vector<Outcome> outcomes;
    // The peak this connection held, without taken_before: the budget case expects 0 although 80
    // bytes are taken by others.
    uint64_t held;
    // The status of the refusal, or 0 for none; the loop also derives from it whether the filter
    // must have stopped.
    int refusal;
  };
  const std::string wide(kThreshold + 1, 'w');
  // The sizes isolate one cause per row. With 80 of 100 bytes taken, a body of 30 is under the
  // threshold but would bring the budget to 110, so it is spooled. Chunks of 150 and 60 make 210,
  // past 200 only at the second chunk, and the GET behind them must not come out. "one" and "two"
  // peak at 3 bytes, not 6, which shows the first is given back before the second is held.
  const std::vector<Case> cases = {
      {"a small body is read in memory", 0, Post("/a", "hello"), Post("/a", "hello"), {}, 5, 0},
      {"past the threshold it goes to a file",
       0,
       Post("/a", wide),
       Spooled("/a"),
       {{S::kSpooled, wide}},
       0,
       0},
      {"what the budget cannot hold now goes to a file",
       kBudget - 20,
       Post("/a", std::string(30, 'b')),
       Spooled("/a"),
       {{S::kSpooled, std::string(30, 'b')}},
       0,
       0},
      {"a chunked body goes to a file",
       0,
       PostChunked("/a", {"ab", "c"}),
       Spooled("/a"),
       {{S::kSpooled, "abc"}},
       0,
       0},
      {"a chunked body past the server's limit is refused here",
       0,
       PostChunked("/a", {std::string(150, 'a'), std::string(60, 'b')}) + kGet,
       kUnreadable,
       {},
       0,
       413},
      // The parser answers 413 from the head.
      {"a declared length past the server's limit is left to the parser",
       0,
       Post("/a", std::string(kLimit + 1, 'x')),
       Post("/a", std::string(kLimit + 1, 'x')),
       {},
       0,
       0},
      {"bodies in memory of one connection are held one at a time",
       0,
       Post("/a", "one") + kGet + Post("/a", "two"),
       Post("/a", "one") + kGet + Post("/a", "two"),
       {},
       3,
       0},
      {"a route's own rule comes first",
       0,
       Post(kStreamed, "small"),
       Spooled(kStreamed),
       {{S::kSpooled, "small"}},
       0,
       0},
  };
  for (const Case& c : cases) {
    // One byte at a time puts a slice boundary at every position, 7 cuts inside tokens and line
    // ends, and the full size delivers all at once. The results must not depend on it.
    for (size_t slice : {size_t{1}, size_t{7}, c.in.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", slices of " + std::to_string(slice));
      BodyBudget budget(kBudget);
      // Kept in a local so the share lasts through the run below. Most rows take 0, which must
      // succeed as well.
      std::optional<BodyBudget::Share> others = budget.Take(c.taken_before);
      ASSERT_TRUE(others.has_value());
      const httptest::FilterRun run = FeedAll(c.in, slice, &budget);
      EXPECT_EQ(run.out, c.out);
      EXPECT_EQ(run.outcomes, c.outcomes);
      EXPECT_EQ(run.most_held, c.held);
      EXPECT_EQ(run.refusal, c.refusal);
      EXPECT_EQ(run.stopped, c.refusal != 0);
    }
  }
}

TEST(BodyFilterTest, HeadsBreakingTheFramingRulesEndTheConnectionAfterTheRequestsBefore) {
  // What a reader that took the bad head otherwise would see as the next request.
  const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: t\r\n\r\n";
  // Where a bad head declares a length, it is exactly that of the request behind it: a reader
  // honouring the header would swallow that request as a body, and one ignoring the header would
  // answer it.
  const std::string n = std::to_string(smuggled.size());
  const std::string post = "POST /a HTTP/1.1\r\nHost: t\r\n";
  struct Case {
    const char* name;
    std::string head;
  };
  // The rows starting from post already carry one valid Host, so their only fault is the framing
  // header. In the last row the value alone is 1048576 bytes, so the whole head is larger.
  const Case cases[] = {
      {"a space before the colon", post + "Content-Length : " + n + "\r\n\r\n"},
      {"a folded length", post + "Content-Length:\r\n " + n + "\r\n\r\n"},
      {"a folded line in a bodiless head", "GET /a HTTP/1.1\r\nHost: t\r\nX-A: a\r\n b\r\n\r\n"},
      {"a name with a space", "GET /a HTTP/1.1\r\nHost: t\r\nX Bad: 1\r\n\r\n"},
      {"chunked twice",
       post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
      {"no host", "GET /a HTTP/1.1\r\nAccept: */*\r\n\r\n"},
      {"two hosts", "GET /a HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n"},
      {"a route's own body behind a bad head", "POST " + std::string(kStreamed) +
                                                   " HTTP/1.1\r\nHost: t\r\nHost: u\r\n"
                                                   "Content-Length: " +
                                                   n + "\r\n\r\n"},
      {"a head past a mebibyte",
       "GET /a HTTP/1.1\r\nHost: t\r\nX-A: " + std::string(size_t{1} << 20, 'a') + "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    const std::string in = kGet + c.head + smuggled;
    for (size_t slice : {size_t{1}, size_t{7}, in.size()}) {
      // Skips only the row with the huge head, which would need over a million feeds; it still
      // runs in slices of 7 and whole.
      if (slice == 1 && in.size() > 100000) continue;
      SCOPED_TRACE(std::string(c.name) + ", slices of " + std::to_string(slice));
      BodyBudget budget(kBudget);
      const httptest::FilterRun run = FeedAll(in, slice, &budget);
      // An exact match: the good request comes out untouched, and neither a part of the bad head
      // nor the request behind it leaks through, even when the head arrives in pieces.
      EXPECT_EQ(run.out, kGet + kUnreadable);
      EXPECT_TRUE(run.outcomes.empty());
      EXPECT_TRUE(run.stopped);
      EXPECT_EQ(run.refusal, 400);
    }
  }
}

TEST(BodyFilterTest, ContinueIsDueOnlyForARequestAcceptedFromItsHeadBeforeItsBody) {
  const std::string expect = "Expect: 100-continue\r\n";
  // Declares a length but appends no body, the state of a client that waits for the go-ahead
  // before sending.
  auto head = [&](const std::string& path, uint64_t length, const std::string& extra = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: t\r\n" + extra + expect +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool due;
  };
  // Lengths sit just past the limits: 41 still earns a continue since a file takes it, while 201
  // and 65 do not. One body byte out of 41 is enough to cancel it. The refused head is HTTP/1.1
  // without a Host.
  const Case cases[] = {
      {"a body read in memory", head("/a", 5), true},
      {"a body going to a file", head("/a", kThreshold + 1), true},
      {"a route's own body", head(kStreamed, 10), true},
      {"asked in other letter case",
       "POST /a HTTP/1.1\r\nHost: t\r\nexpect: 100-Continue\r\nContent-Length: 5\r\n\r\n", true},
      {"declared past the server's limit", head("/a", kLimit + 1), false},
      {"declared past the route's own limit", head(kStreamed, kRuleLimit + 1), false},
      {"the body came with the head", head("/a", 5) + "hello", false},
      {"the body of a file came with the head", head("/a", kThreshold + 1) + "x", false},
      {"no body", head("/a", 0), false},
      {"a refused head", "POST /a HTTP/1.1\r\n" + expect + "Content-Length: 5\r\n\r\n", false},
      {"an HTTP/1.0 client", "POST /a HTTP/1.0\r\n" + expect + "Content-Length: 5\r\n\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyBudget budget(kBudget);
    // Driven directly rather than through FeedAll, since the filter must still be alive to be
    // asked.
    BodyFilter filter(Rule, MemoryBodies{&budget, kThreshold, kLimit});
    std::string out;
    // A single call, so body bytes in a row really arrive together with their head.
    filter.Feed(c.bytes.data(), c.bytes.size(), &out);
    // Asking also clears the answer, so the second call must be false even where the first was
    // true.
    EXPECT_EQ(filter.TakeContinue(), c.due);
    EXPECT_FALSE(filter.TakeContinue()) << "once per request";
  }
}

}  // namespace
}  // namespace lr::http
