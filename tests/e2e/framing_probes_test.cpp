// Request heads whose framing two readers could take apart (a proxy in front and this server):
// each is answered 400 (501 for a transfer coding the server cannot read) and ends its
// connection, and the request that rides behind it, in what one reader takes for its body, is
// never answered. Sound heads are served as before.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/harness/shared_server_test.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/raw_connection.h"

namespace lr::e2e {
namespace {

using namespace std::chrono_literals;

class FramingProbesTest : public SharedServerTest<FramingProbesTest> {
 protected:
  // Everything the server answers to the bytes, and whether it closed the connection.
  static std::vector<httptest::RawResponse> Answers(const std::string& bytes, bool* closed) {
    httptest::RawConnection conn(port_);
    EXPECT_TRUE(conn.connected());
    conn.Send(bytes);
    *closed = conn.ReadToClose(10s);
    return httptest::SplitResponses(conn.received());
  }
};

// Answered 200 whenever it is read as a request.
const std::string kSmuggled = "GET /v1/app/video?site_id=1 HTTP/1.1\r\nHost: t\r\n\r\n";

TEST_F(FramingProbesTest, ForbiddenFramingIsRefusedAndWhatRidesBehindIsNeverAnswered) {
  const std::string n = std::to_string(kSmuggled.size());
  const std::string post =
      "POST /v1/video/add HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> statuses;  // every answer there is
  };
  const Case cases[] = {
      {"a space before the colon of the length",
       post + "Content-Length : " + n + "\r\n\r\n" + kSmuggled,
       {400}},
      {"a length on a folded line",
       post + "Content-Length:\r\n " + n + "\r\n\r\n" + kSmuggled,
       {400}},
      {"a folded line in a head without a body",
       "GET /nope HTTP/1.1\r\nHost: t\r\nX-Note: a\r\n\tb\r\n\r\n" + kSmuggled,
       {400}},
      {"a header name with a space",
       "GET /nope HTTP/1.1\r\nHost: t\r\nX Note: a\r\n\r\n" + kSmuggled,
       {400}},
      {"chunked named twice",
       post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
           kSmuggled,
       {400}},
      {"no host", "GET /nope HTTP/1.1\r\nAccept: */*\r\n\r\n" + kSmuggled, {400}},
      {"two hosts", "GET /nope HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n" + kSmuggled, {400}},
      {"two hosts on a streamed route",
       "POST /v1/common/app_package/receive HTTP/1.1\r\nHost: a\r\nHost: b\r\n"
       "Content-Type: application/json\r\nContent-Length: " +
           n + "\r\n\r\n" + kSmuggled,
       {400}},
      {"a chunked body whose chunk is a request",
       post + "Transfer-Encoding: chunked\r\n\r\n" + kSmuggled,
       {400}},
      {"HTTP/1.0 with a chunked body",
       "POST /v1/video/add HTTP/1.0\r\nHost: t\r\nConnection: keep-alive\r\n"
       "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
           kSmuggled,
       {400}},
      {"a coding before chunked",
       post + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + kSmuggled,
       {501}},
      {"a coding after chunked",
       post + "Transfer-Encoding: chunked, gzip\r\n\r\n" + kSmuggled,
       {400}},
      {"a host with a space", "GET /nope HTTP/1.1\r\nHost: a b\r\n\r\n" + kSmuggled, {400}},
      {"two spaces before the target", "GET  /nope HTTP/1.1\r\nHost: t\r\n\r\n" + kSmuggled, {400}},
      {"two spaces before the version",
       "GET /nope  HTTP/1.1\r\nHost: t\r\n\r\n" + kSmuggled,
       {400}},
      {"version HTTP/1.9", "GET /nope HTTP/1.9\r\nHost: t\r\n\r\n" + kSmuggled, {400}},
      // The requests before a refused one are answered first, in order.
      {"a bad head behind good ones",
       "GET /nope HTTP/1.1\r\nHost: t\r\n\r\n" + kSmuggled + "GET /nope HTTP/1.1\r\n\r\n" +
           kSmuggled,
       {404, 200, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    const auto got = Answers(c.bytes, &closed);
    EXPECT_TRUE(closed) << "the connection ends";
    std::vector<int> statuses;
    for (const auto& r : got) statuses.push_back(r.status);
    EXPECT_EQ(statuses, c.statuses);
    if (got.empty()) continue;
    EXPECT_EQ(got.back().body,
              got.back().status == 501 ? "501 Not Implemented" : "400 Bad Request");
    EXPECT_EQ(got.back().Header("connection"), "close");
  }
}

TEST_F(FramingProbesTest, SoundHeadsAreServedAsBefore) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"HTTP/1.0 without a host", "GET /v1/app/video?site_id=1 HTTP/1.0\r\n\r\n"},
      {"lines ended by a bare line feed",
       "GET /v1/app/video?site_id=1 HTTP/1.1\nHost: t\nConnection: close\n\n"},
      {"a host with its port and blanks in values",
       "GET /v1/app/video?site_id=1 HTTP/1.1\r\nHost: 127.0.0.1:80\r\nX-Note:  a : b \r\n"
       "Connection: close\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    const auto got = Answers(c.bytes, &closed);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, 200) << got[0].body;
  }
}

}  // namespace
}  // namespace lr::e2e
