// Bodies that routes stream to temporary files: the bytes the request parser sees, the body the
// handler gets, the refusal of a body past its limit before it is read, keep-alive and pipelined
// requests around a streamed one, and no temporary file left open or named afterwards.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "internal/server/http/connection/body_filter.h"
#include "tests/unit/internal/server/http/filter_feed.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {
namespace {

constexpr char kStreamed[] = "/v1/tag/batchadd";             // streamed, limit kLimit
constexpr char kWhole[] = "/v1/common/app_package/receive";  // read whole as usual
constexpr uint64_t kLimit = 64;

// The value of extra must hold whole header lines, each with its own line end, because it is
// pasted between Host and Content-Length. The length is taken from the body, so an empty body
// yields "Content-Length: 0" and the text equals what Head builds for the same path and extra.
std::string Post(const std::string& path, const std::string& body, bool close = false,
                 const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\n" + extra +
         "Content-Length: " + std::to_string(body.size()) + "\r\n" +
         (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

// Connection: close is part of each chunked request, which is why the heads expected for chunked
// cases below carry that line too.
std::string PostChunked(const std::string& path, const std::vector<std::string>& chunks) {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n" +
         "Connection: close\r\n\r\n" + Chunked(chunks);
}

// This is the head the parser should see once a body has been taken out: the header that framed
// the body is gone, the other headers keep their order, and "Content-Length: 0" stands last.
// Without that zero length the parser could wait for bytes that went to the file instead.
std::string Head(const std::string& path, const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\n" + extra + "Content-Length: 0\r\n\r\n";
}

// Matching by prefix lets a target with a query, such as the path followed by "?site_id=2", count
// as streamed too. An empty result leaves the body to the parser.
std::optional<uint64_t> Policy(const http::RequestHead& head) {
  if (head.target.rfind(kStreamed, 0) == 0) return kLimit;
  return std::nullopt;
}

// ---- the filter alone, fed as a socket would feed it

using Outcome = FilterOutcome;

// A new filter for each run keeps half-read heads, outcomes and the stopped state of one slicing
// from reaching the next.
FilterRun FeedStreamed(const std::string& bytes, size_t slice) {
  http::BodyFilter filter(Policy);
  return FeedInSlices(filter, bytes, slice);
}

// Each case compares three things after feeding raw request bytes: what was passed on to the
// parser, which bodies were kept aside, and whether the filter gave up on the connection.
TEST(BodyFilterTest, StreamedBodiesLeaveTheParserAndOthersPassUnchanged) {
  using S = http::BodyState;
  const std::string get = "GET /v1/x?a=1 HTTP/1.1\r\nHost: t\r\n\r\n";
  struct Case {
    const char* name;
    std::string in;
    std::string out;
    // One entry per body taken from the stream, in request order. It stays empty when the parser
    // gets everything, as with an empty body on the streamed path.
    std::vector<Outcome> outcomes;
    bool stopped;
  };
  // With kLimit at 64, the sized refusal declares 65 bytes. The chunked one passes the limit
  // inside its second chunk, as 40 + 40 = 80, so its last chunk has no effect on the result.
  const std::vector<Case> cases = {
      {"other routes pass byte for byte",
       get + Post(kWhole, "abc") + get + PostChunked("/y", {"q"}),
       get + Post(kWhole, "abc") + get + PostChunked("/y", {"q"}),
       {},
       false},
      {"a sized body goes to the file",
       Post(kStreamed, "hello"),
       Head(kStreamed),
       {{S::kSpooled, "hello"}},
       false},
      {"a chunked body arrives whole",
       PostChunked(kStreamed, {"ab", "cde"}),
       Head(kStreamed, "Connection: close\r\n"),
       {{S::kSpooled, "abcde"}},
       false},
      {"a sized body past the limit is refused unread",
       Post(kStreamed, std::string(kLimit + 1, 'x')),
       Head(kStreamed),
       {{S::kTooLarge, ""}},
       true},
      {"a chunked body is refused once past the limit",
       PostChunked(kStreamed, {std::string(40, 'a'), std::string(40, 'b'), "c"}),
       Head(kStreamed, "Connection: close\r\n"),
       {{S::kTooLarge, ""}},
       true},
      {"the client's own headers stay",
       Post(kStreamed, "hi", false, "X-Lumenreel-Body: 1\r\n"),
       Head(kStreamed, "X-Lumenreel-Body: 1\r\n"),
       {{S::kSpooled, "hi"}},
       false},
      {"pipelined requests keep their order and bodies",
       Post(kStreamed, "one") + get + Post(kStreamed + std::string("?site_id=2"), "two"),
       Head(kStreamed) + get + Head(kStreamed + std::string("?site_id=2")),
       {{S::kSpooled, "one"}, {S::kSpooled, "two"}},
       false},
      {"an empty body is no stream", Post(kStreamed, ""), Post(kStreamed, ""), {}, false},
      // Heads that declare no body pass unparsed; whatever could frame a body still goes to
      // the parser, so a streamed request behind them is found where the parser finds it.
      {"bodiless heads around a streamed one",
       get + get + Post(kStreamed, "one") + get,
       get + get + Head(kStreamed) + get,
       {{S::kSpooled, "one"}},
       false},
      {"a length named in lower case",
       "POST " + std::string(kStreamed) + " HTTP/1.1\r\nHost: t\r\ncontent-length: 3\r\n\r\nabc" +
           get,
       "POST " + std::string(kStreamed) + " HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n" + get,
       {{S::kSpooled, "abc"}},
       false},
      {"lines ended by a bare line feed",
       "GET /a HTTP/1.1\nHost: t\n\n" + Post(kStreamed, "two"),
       "GET /a HTTP/1.1\nHost: t\n\n" + Head(kStreamed),
       {{S::kSpooled, "two"}},
       false},
  };
  for (const Case& c : cases) {
    // Slices of one byte split the input at every possible place, within line ends, header names
    // and chunk sizes. Five bytes gives uneven splits, and the full size puts several pipelined
    // requests into one call. The result must not depend on the slicing.
    for (size_t slice : {size_t{1}, size_t{5}, c.in.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", slices of " + std::to_string(slice));
      const FilterRun fed = FeedStreamed(c.in, slice);
      EXPECT_EQ(fed.out, c.out);
      EXPECT_EQ(fed.outcomes, c.outcomes);
      EXPECT_EQ(fed.stopped, c.stopped);
    }
  }
}

// A body that proves itself with its first bytes: "yes" among them raises the limit to
// kProvenLimit, "no!" keeps kLimit. The watch counts what it was shown.
constexpr char kWatched[] = "/v1/common/app_package/receive";
constexpr uint64_t kProvenLimit = 256;

// The watch gathers what it has seen, because a proof may be split over calls: with one-byte
// slices "yes" arrives as three pieces and no single piece contains it.
struct YesWatch final : http::BodyWatch {
  explicit YesWatch(size_t* seen) : seen_(seen) {}
  // The whole text so far is searched on every call, and "yes" is looked for before "no!", so text
  // holding both counts as proven. With neither present the question stays open.
  Verdict See(std::string_view bytes) override {
    *seen_ += bytes.size();
    text_ += bytes;
    if (text_.find("yes") != std::string::npos) return Verdict::kProven;
    if (text_.find("no!") != std::string::npos) return Verdict::kUnproven;
    return Verdict::kUndecided;
  }
  // Points at a counter owned by the test, so the count can still be read after the filter has
  // dropped the watch. The counter must outlive the watch.
  size_t* seen_;
  std::string text_;
};

// The cases sit on both sides of the two limits, 64 and 256, for sized and chunked bodies, with
// the proof early, late, refused or absent.
TEST(BodyFilterTest, AWatchRaisesTheLimitOnlyOnAProofWithinTheFirstBytes) {
  using S = http::BodyState;
  struct Case {
    const char* name;
    std::string request;
    S state;
    std::string body;  // what the file holds when spooled
  };
  // Together with the three bytes of "yes" this makes exactly 256 bytes, the largest body a proof
  // allows. One more "x" makes 257 and must be refused.
  const std::string wide = std::string(kProvenLimit - 3, 'x');
  const std::string post = "POST " + std::string(kWatched) + " HTTP/1.1\r\nHost: t\r\n";
  // The 64 leading bytes use up the unproven limit, so the proof would begin at byte 65.
  const std::string late = std::string(kLimit, 'x') + "yes";
  // The last two cases send far fewer bytes than they declare. A declared 257 fails on the head
  // alone, while a declared 256 is still possible until "no!" settles the limit at 64.
  const Case cases[] = {
      {"proven: up to the raised limit", Post(kWatched, "yes" + wide), S::kSpooled, "yes" + wide},
      {"proven, past the raised limit", Post(kWatched, "yes" + wide + "x"), S::kTooLarge, ""},
      {"unproven: the limit stays", Post(kWatched, "no!" + std::string(kLimit, 'x')), S::kTooLarge,
       ""},
      {"unproven but small", Post(kWatched, "no!"), S::kSpooled, "no!"},
      {"undecided but small", Post(kWatched, "abc"), S::kSpooled, "abc"},
      // A proof past the unproven limit is never seen.
      {"proof too late", Post(kWatched, late), S::kTooLarge, ""},
      {"chunked and proven", PostChunked(kWatched, {"ye", "s" + wide}), S::kSpooled, "yes" + wide},
      {"chunked and unproven", PostChunked(kWatched, {"n", "o!" + std::string(kLimit, 'x')}),
       S::kTooLarge, ""},
      // Past the raised limit by its head alone; past the unproven one once the watch says no.
      {"declared past the raised limit",
       post + "Content-Length: " + std::to_string(kProvenLimit + 1) + "\r\n\r\nyes", S::kTooLarge,
       ""},
      {"declared past the limit, then unproven",
       post + "Content-Length: " + std::to_string(kProvenLimit) + "\r\n\r\nno!", S::kTooLarge, ""},
  };
  for (const Case& c : cases) {
    for (size_t slice : {size_t{1}, size_t{7}, c.request.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", slices of " + std::to_string(slice));
      size_t seen = 0;
      // The rule gives both limits and a new watch per matching request, so text gathered for one
      // body cannot prove another. The counter is captured by reference and is declared before the
      // filter, hence destroyed after it.
      auto policy = [&seen](const http::RequestHead& head) -> std::optional<http::BodyRule> {
        if (head.target != kWatched) return std::nullopt;
        return http::BodyRule(kLimit, kProvenLimit, std::make_shared<YesWatch>(&seen));
      };
      http::BodyFilter filter(policy);
      std::string out;
      // The position moves by what Feed reports as used, not by the slice size, so bytes it left
      // are offered again on the next turn. A refusal ends the loop, and so does a call that uses
      // nothing, which would otherwise repeat forever.
      for (size_t at = 0; at < c.request.size() && !filter.stopped();) {
        const std::string chunk = c.request.substr(at, slice);
        const size_t used = filter.Feed(chunk.data(), chunk.size(), &out);
        if (used == 0) break;
        at += used;
      }
      auto kept = filter.TakeKept();
      ASSERT_TRUE(kept.has_value());
      const http::SpoolOutcome& outcome = kept->outcome;
      EXPECT_EQ(outcome.state, c.state);
      // A refused body has no file to view, so a null body is compared as empty text.
      EXPECT_EQ(outcome.body ? std::string(outcome.body->view()) : "", c.body);
      EXPECT_EQ(filter.stopped(), c.state == S::kTooLarge);
      // The watch is only ever shown bytes within the unproven limit.
      EXPECT_LE(seen, kLimit);
    }
  }
}

// ---- through the server

// The descriptors of this process that lead into the folder.
std::vector<std::string> OpenIn(const std::string& dir) {
  // A file whose name was removed while still open reads here as its old path with " (deleted)"
  // after it, so the prefix match finds it as well. A descriptor can vanish between the listing
  // and the read, and the error code lets the loop skip it.
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(e.path(), ec);
    if (!ec && target.string().rfind(dir, 0) == 0) out.push_back(target.string());
  }
  return out;
}

// One server and one temporary folder serve all tests of the suite, so each test has to leave the
// folder empty and TMPDIR pointing at it.
class StreamedBodyServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The path is worked out before TMPDIR changes, since temp_directory_path reads that variable
    // itself. The process id keeps test processes running side by side in separate folders.
    tmp_ = new std::string(std::filesystem::temp_directory_path() /
                           ("lr-streamed-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*tmp_);
    ::setenv("TMPDIR", tmp_->c_str(), 1);
    // The reply shows the body state as a number, then a colon and the body. The tests expect 0
    // for a body read as usual, 1 for one streamed to a file, 2 for one past the limit and 3 for
    // one that could not be stored.
    auto echo = [](const Ctx&, const http::HttpRequest& req) {
      http::HttpReply r;
      r.body = std::to_string(static_cast<int>(req.body_state)) + ":" + std::string(req.body);
      return r;
    };
    TestServerOptions opts;
    // The third member gives this route its body limit; the route below has none, and its bodies
    // are read whole.
    opts.plain.push_back({kStreamed, echo, [](const http::HttpRequest&) { return kLimit; }});
    opts.plain.push_back({kWhole, echo});
    server_ = new TestServer(std::move(opts));
  }
  static void TearDownTestSuite() {
    // The server goes first, so no request can still be using the folder when it is removed.
    delete server_;
    ::unsetenv("TMPDIR");
    std::filesystem::remove_all(*tmp_);
    delete tmp_;
  }

  // Nothing of the bodies is left: no name in the folder, no descriptor open on one.
  static void ExpectNoBodyFiles() {
    // The client can have its reply before the server lets go of the file, so this check waits.
    // The folder check below finds names, which an open but unlinked file no longer has, so both
    // are needed.
    EXPECT_TRUE(lr::testing::WaitUntil([] { return OpenIn(*tmp_).empty(); }))
        << OpenIn(*tmp_).size() << " still open";
    EXPECT_TRUE(std::filesystem::is_empty(*tmp_));
  }

  static TestServer* server_;
  static std::string* tmp_;
};

TestServer* StreamedBodyServerTest::server_ = nullptr;
std::string* StreamedBodyServerTest::tmp_ = nullptr;

TEST_F(StreamedBodyServerTest, HandlersGetTheBodyOrItsRefusal) {
  struct Case {
    const char* name;
    std::string request;
    std::string body;
    // Checked when true; a false value asserts nothing, since several of those requests ask for
    // the close themselves.
    bool closes;
  };
  const Case cases[] = {
      {"sized", Post(kStreamed, "hello", true), "1:hello", false},
      {"chunked", PostChunked(kStreamed, {"he", "llo"}), "1:hello", false},
      {"read whole elsewhere", Post(kWhole, "hello", true), "0:hello", false},
      {"a client's mark elsewhere", Post(kWhole, "hi", true, "X-Lumenreel-Body: 1\r\n"), "0:hi",
       false},
      // Only the head is sent: the answer comes without waiting for the body.
      {"declared past the limit",
       "POST " + std::string(kStreamed) + " HTTP/1.1\r\nHost: t\r\nContent-Length: 1000000\r\n\r\n",
       "2:", true},
      {"chunked past the limit",
       PostChunked(kStreamed, {std::string(50, 'a'), std::string(50, 'b')}), "2:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawResponse res = Exchange(server_->port(), c.request);
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, c.body);
    if (c.closes) {
      EXPECT_EQ(res.Header("connection"), "close");
    }
  }
  ExpectNoBodyFiles();
}

// TMPDIR is pointed at a folder that does not exist, so creating the file fails although five
// bytes are well within the limit. The handler still runs and sees state 3, and the connection
// closes though the client did not ask for it.
TEST_F(StreamedBodyServerTest, ABodyThatCannotBeStoredEndsTheConnectionAfterTheReply) {
  ::setenv("TMPDIR", (*tmp_ + "/missing").c_str(), 1);
  RawResponse res = Exchange(server_->port(), Post(kStreamed, "hello"));
  ::setenv("TMPDIR", tmp_->c_str(), 1);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "3:");
  EXPECT_EQ(res.Header("connection"), "close");
  ExpectNoBodyFiles();
}

// Four requests go out together, streamed and whole in turn; leftover bytes of one body would
// spoil the request behind it.
TEST_F(StreamedBodyServerTest, KeepAliveAndPipelinedRequestsAroundAStreamedOne) {
  const std::string raw =
      ExchangeBytes(server_->port(), Post(kStreamed, "one") + Post(kWhole, "mid") +
                                         Post(kStreamed, "two") + Post(kWhole, "end", true));
  std::vector<std::string> bodies;
  for (const char* b : {"1:one", "0:mid", "1:two", "0:end"}) {
    // The blank line ties the match to the start of a reply body. What is stored is its offset as
    // text, or an empty string when the reply is absent.
    size_t at = raw.find(std::string("\r\n\r\n") + b);
    EXPECT_NE(at, std::string::npos) << b << " in " << raw;
    bodies.push_back(at == std::string::npos ? "" : std::to_string(at));
  }
  // In the order sent.
  for (size_t i = 1; i < bodies.size(); ++i) {
    // Skipping absent replies keeps std::stoul from throwing on an empty string; the absence was
    // already reported above.
    if (!bodies[i - 1].empty() && !bodies[i].empty()) {
      EXPECT_LT(std::stoul(bodies[i - 1]), std::stoul(bodies[i]));
    }
  }
  ExpectNoBodyFiles();
}

// Requests without a body sent in one write with a streamed one reach the parser with it: each
// handler still gets its own request's body, and no other.
TEST_F(StreamedBodyServerTest, EachPipelinedRequestGetsItsOwnBody) {
  // A GET without a body on the whole-read route answers "0:", so a neighbour's body handed to it
  // would show after the colon.
  const std::string get = "GET " + std::string(kWhole) + " HTTP/1.1\r\nHost: t\r\n\r\n";
  const std::string last =
      "GET " + std::string(kWhole) + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> bodies;
  };
  // The streamed request stands second, third, or second and fourth, so a body matched to the
  // wrong request in the batch changes the list.
  const Case cases[] = {
      {"one before", get + Post(kStreamed, "one") + last, {"0:", "1:one", "0:"}},
      {"two before", get + get + Post(kStreamed, "one") + last, {"0:", "0:", "1:one", "0:"}},
      {"two streamed",
       get + Post(kStreamed, "one") + get + Post(kStreamed, "two") + last,
       {"0:", "1:one", "0:", "1:two", "0:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> bodies;
    for (const RawResponse& r : SplitResponses(ExchangeBytes(server_->port(), c.bytes))) {
      bodies.push_back(r.body);
    }
    EXPECT_EQ(bodies, c.bodies);
  }
  ExpectNoBodyFiles();
}

}  // namespace
}  // namespace lr::httptest
