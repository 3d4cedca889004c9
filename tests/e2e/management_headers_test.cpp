// Every reply under the management routes, failures included, forbids caches to keep it and
// browsers to guess its type; the front end's replies and the other paths' stay as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/e2e/harness/shared_server_test.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/raw_connection.h"

namespace lr::e2e {
namespace {

using namespace std::chrono_literals;

// The fixture starts a server whose share directory holds a tag template but no area template, so
// one download can succeed and its sibling fail. Both tests build a table of requests, check the
// status first, then look at the same two headers: present with exact values in one test, absent
// in the other. A route that changes sides has to move from one table to the other.
class ManagementHeadersTest : public SharedServerTest<ManagementHeadersTest> {
 public:
  static void SetUpTestSuite() {
    StartServer({}, {{"share/file/file_template/tag.xlsx", "PK\x03\x04 a workbook"}});
  }

 protected:
  // The answer to a head that declares a body past the server's 32 MiB, which is never sent.
  static httptest::RawResponse TooLarge(const std::string& path) {
    // A raw connection lets the head announce 41943040 bytes (40 MiB) with no body following, so
    // the reply must come from the declared length alone. Reading until the peer closes also
    // checks that the server drops the connection within 10 seconds.
    httptest::RawConnection conn(port_);
    EXPECT_TRUE(conn.connected());
    conn.Send("POST " + path +
              " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
              "Content-Length: 41943040\r\n\r\n");
    EXPECT_TRUE(conn.ReadToClose(10s));
    return httptest::SplitResponses(conn.received()).at(0);
  }
};

TEST_F(ManagementHeadersTest, EveryManagementReplyIsMarkedFailuresIncluded) {
  struct Case {
    const char* name;
    httptest::RawResponse res;
    int status;
  };
  // The requests run while the array is being filled, before the loop checks anything. Bodies are
  // compared by index further down, so a new case belongs at the end.
  const Case cases[] = {
      {"a body past the limit", TooLarge("/v1/admin/add"), 413},
      {"an unknown path", httptest::Send(port_, "GET", "/v1/admin/nope"), 404},
      {"a route called with another verb", httptest::Send(port_, "GET", "/v1/admin/add"), 404},
      {"a route called with a verb no route has", httptest::Send(port_, "DELETE", "/v1/admin/list"),
       404},
      {"the tag template", httptest::Send(port_, "GET", "/v1/tag/template"), 200},
      {"the missing area template", httptest::Send(port_, "GET", "/v1/video/area/template"), 500},
      {"an operation refused without a token", httptest::Send(port_, "GET", "/v1/admin/list"), 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.res.status, c.status) << c.res.body;
    EXPECT_EQ(c.res.Header("cache-control"), "no-store");
    EXPECT_EQ(c.res.Header("x-content-type-options"), "nosniff");
  }
  // This body carries an empty metadata object while the 404 body below has none; whole-text
  // comparison pins that difference.
  EXPECT_EQ(cases[0].res.body,
            R"({"code":413,"reason":"REQUEST_TOO_LARGE","message":"request body too large",)"
            R"("metadata":{}})");
  EXPECT_EQ(cases[1].res.body,
            R"({"code":404,"reason":"RESOURCE_NOT_FOUND","message":"资源为未找到"})");
  EXPECT_EQ(cases[4].res.body, "PK\x03\x04 a workbook");
}

TEST_F(ManagementHeadersTest, OtherRepliesStayUnmarked) {
  struct Case {
    const char* name;
    httptest::RawResponse res;
    int status;
  };
  const Case cases[] = {
      {"a front-end body past the limit", TooLarge("/v1/app/video"), 413},
      {"an unknown front-end path", httptest::Send(port_, "GET", "/v1/app/nope"), 404},
      {"an unknown path outside the API", httptest::Send(port_, "GET", "/nope"), 404},
      {"an unknown path below no management route",
       httptest::Send(port_, "GET", "/v1/nothing/here"), 404},
      {"a platform call without its key",
       httptest::Send(port_, "GET", "/v1/common/custom_content/get"), 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.res.status, c.status) << c.res.body;
    // Absence is tested, so a header sent with an empty value would fail too.
    EXPECT_FALSE(c.res.HasHeader("cache-control"));
    EXPECT_FALSE(c.res.HasHeader("x-content-type-options"));
  }
}

}  // namespace
}  // namespace lr::e2e
