// "Expect: 100-continue" on every kind of route: a client that waits for the interim answer
// gets it as soon as the head is accepted, before it sends the body, and then the same final
// answer as without the expectation; a head refused as it stands gets its final answer and no
// interim one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/raw_connection.h"

namespace lr::e2e {
namespace {

using namespace std::chrono_literals;

// sizeof counts the closing NUL too, so the text on the wire is sizeof kContinue - 1, 25 bytes.
constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

class ExpectContinueTest : public SharedServerTest<ExpectContinueTest> {
 protected:
  // One server serves all tests of the suite; the file gives the static folder's case a real
  // target.
  static void SetUpTestSuite() {
    ServerConfig cfg;
    cfg.static_dir = "share/static";
    StartServer(cfg, {{"share/static/hello.txt", "hello static"}});
  }

  // The length is passed apart from any body, so a test can announce a body it sends later or
  // never. "Connection: close" lets the tests read until the server ends the connection.
  static std::string HeadOf(const std::string& path, const std::string& type, uint64_t length,
                            bool expect) {
    return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n" +
           (expect ? "Expect: 100-continue\r\n" : "") + "Connection: close\r\n\r\n";
  }
};

TEST_F(ExpectContinueTest, TheInterimAnswerComesBeforeTheBodyOnEveryKindOfRoute) {
  struct Case {
    const char* name;
    std::string path;
    std::string type;
    std::string body;
  };
  // The interim answer depends on the head alone, so the cut-off JSON and the path without a route
  // must get it too.
  const Case cases[] = {
      {"an API operation", "/v1/video/add", "application/json", R"({"video_name":"x"})"},
      {"an API operation refusing the message", "/v1/video/add", "application/json",
       R"({"video_name":[)"},
      {"a plain endpoint", "/v1/common/access_token/get", "application/json", R"({"key":"no"})"},
      {"a plain endpoint streaming its body", "/v1/common/app_package/receive", "application/json",
       R"({"key":"","file_name":"a"})"},
      {"the static folder", "/share/static/hello.txt", "text/plain", "x"},
      {"no route", "/nope", "text/plain", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same request without the expectation, sent in one piece, sets the final answer to
    // compare with.
    const httptest::RawResponse want =
        httptest::Exchange(port_, HeadOf(c.path, c.type, c.body.size(), false) + c.body);
    ASSERT_NE(want.status, 0);

    httptest::RawConnection conn(port_);
    ASSERT_TRUE(conn.Send(HeadOf(c.path, c.type, c.body.size(), true)));
    // Nothing of the body has been sent yet.
    EXPECT_TRUE(conn.ReadUntil("\r\n\r\n", 10s)) << "no interim answer";
    // Exact equality also catches a final answer sent along with the interim one, before the body
    // has arrived.
    EXPECT_EQ(conn.received(), kContinue);
    conn.Send(c.body);
    EXPECT_TRUE(conn.ReadToClose(20s));
    // rfind from position 0 only checks that the text starts with the interim answer; what follows
    // those 25 bytes must be exactly one final answer.
    ASSERT_EQ(conn.received().rfind(kContinue, 0), 0u) << conn.received();
    const auto got = httptest::SplitResponses(conn.received().substr(sizeof kContinue - 1));
    ASSERT_EQ(got.size(), 1u) << conn.received();
    EXPECT_EQ(got[0].status, want.status);
    EXPECT_EQ(got[0].body, want.body);
  }
}

// No body is ever sent here, so a server that waited for one would not close the connection in
// time and ReadToClose would fail.
TEST_F(ExpectContinueTest, AHeadRefusedAsItStandsGetsItsFinalAnswerAlone) {
  struct Case {
    const char* name;
    std::string head;
    int status;
  };
  // 33 << 20 announces 34603008 bytes. A status of 0 sets no fixed number: that case is only held
  // against its twin without the expectation.
  const Case cases[] = {
      {"a body past the server's limit",
       HeadOf("/v1/video/add", "application/json", uint64_t{33} << 20, true), 413},
      {"an upload without a token",
       HeadOf("/v1/common/img/upload", "multipart/form-data; boundary=b", 1000, true), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same head without the expectation: answered without its body as well.
    std::string plain = c.head;
    // The expectation's line is 22 bytes with its line end; taking out exactly those leaves the
    // other headers whole.
    plain.erase(plain.find("Expect: 100-continue\r\n"), 22);
    const httptest::RawResponse want = httptest::Exchange(port_, plain);
    ASSERT_NE(want.status, 0);
    if (c.status != 0) {
      EXPECT_EQ(want.status, c.status);
    }

    httptest::RawConnection conn(port_);
    ASSERT_TRUE(conn.Send(c.head));
    EXPECT_TRUE(conn.ReadToClose(20s));
    const auto got = httptest::SplitResponses(conn.received());
    ASSERT_EQ(got.size(), 1u) << conn.received();
    EXPECT_EQ(got[0].status, want.status);
    EXPECT_EQ(got[0].body, want.body);
  }
}

// On one connection the answers must keep the order of the requests: the 404 first, then the
// interim answer for the second request.
TEST_F(ExpectContinueTest, TheInterimAnswerFollowsTheAnswersBeforeIt) {
  const std::string body = R"({"video_name":"x"})";
  const httptest::RawResponse want = httptest::Exchange(
      port_, HeadOf("/v1/video/add", "application/json", body.size(), false) + body);
  ASSERT_NE(want.status, 0);
  httptest::RawConnection conn(port_);
  // Both heads go out in one write. The GET carries no "Connection: close", as the connection has
  // to live on for the POST.
  ASSERT_TRUE(conn.Send("GET /nope HTTP/1.1\r\nHost: t\r\n\r\n" +
                        HeadOf("/v1/video/add", "application/json", body.size(), true)));
  EXPECT_TRUE(conn.ReadUntil(kContinue, 10s)) << conn.received();
  // What stands before the interim answer must be one whole response, so the two are not mixed.
  const std::string before = conn.received().substr(0, conn.received().find(kContinue));
  const auto first = httptest::SplitResponses(before);
  ASSERT_EQ(first.size(), 1u) << conn.received();
  EXPECT_EQ(first[0].status, 404);
  // The body goes out only now, after the interim answer, as a waiting client would send it.
  conn.Send(body);
  EXPECT_TRUE(conn.ReadToClose(20s));
  const auto last = httptest::SplitResponses(
      conn.received().substr(conn.received().find(kContinue) + sizeof kContinue - 1));
  ASSERT_EQ(last.size(), 1u) << conn.received();
  EXPECT_EQ(last[0].status, want.status);
  EXPECT_EQ(last[0].body, want.body);
}

}  // namespace
}  // namespace lr::e2e
