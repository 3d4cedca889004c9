// Requests written back to back on one connection before any answer is read: each is answered,
// in the order written, whether they arrive in one write or split anywhere; a request that ends
// the connection (a body past a limit) is answered and nothing after it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"

namespace lr::httptest {
namespace {

constexpr char kStreamed[] = "/v1/tag/batchadd";  // streamed to a file, limit kStreamLimit
constexpr uint64_t kStreamLimit = 64;
constexpr uint64_t kBodyLimit = 4096;  // the server's limit of bodies read whole

std::string Get(const std::string& target, bool close = false) {
  return "GET " + target + " HTTP/1.1\r\nHost: t\r\n" + (close ? "Connection: close\r\n" : "") +
         "\r\n";
}

std::string Post(const std::string& path, const std::string& body, bool close = false) {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n" +
         (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

std::string List(const std::string& name, bool close = false) {
  return Get(std::string(kAppListPath) + "?name=" + name, close);
}

// An answer as the test expects it: the status and, when not empty, a text the body holds.
struct Want {
  int status;
  std::string body_part;
};

struct Case {
  const char* name;
  std::vector<std::string> requests;
  std::vector<Want> answers;  // all there are: the connection closes after the last
};

std::vector<Case> Cases(const std::string& token) {
  const std::string auth = "Authorization: Bearer " + token + "\r\n";
  const std::string echo_with_token = "POST " + std::string(kEchoPath) +
                                      " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" +
                                      auth + "Content-Length: 14\r\n\r\n{\"name\":\"tok\"}";
  const std::string too_long = std::string(kBodyLimit + 1, 'x');
  return {
      {"two unknown paths, then a call",
       {Get("/nope"), Get("/nope"), List("third", true)},
       {{404, ""}, {404, ""}, {200, "\"third\""}}},
      {"two refused calls, then a list",
       {Get(std::string(kQueryPath) + "?name=a"), Get(std::string(kQueryPath) + "?name=b"),
        List("list", true)},
       {{401, "USER_NOT_LOGIN"}, {401, "USER_NOT_LOGIN"}, {200, "\"list\""}}},
      {"twelve of every kind, bodies among them",
       {List("1"), Get("/nope"), Post(kEchoPath, "{\"name\":\"n\"}"), echo_with_token,
        Post(kEchoPath, "{\"name\":"), List("6"), Post(kStreamed, "streamed"), Get("/nope"),
        Get(std::string(kQueryPath) + "?name=q"), Post(kStreamed, "again"), List("11"),
        List("12", true)},
       {{200, "\"1\""},
        {404, ""},
        {401, "USER_NOT_LOGIN"},
        {200, "\"tok\""},
        {400, "CODEC"},
        {200, "\"6\""},
        {200, "1:streamed"},
        {404, ""},
        {401, ""},
        {200, "1:again"},
        {200, "\"11\""},
        {200, "\"12\""}}},
      {"a body past the server's limit ends the connection after its answer",
       {List("before"), Post(kEchoPath, too_long), List("after", true)},
       {{200, "\"before\""}, {413, "REQUEST_TOO_LARGE"}}},
      {"a streamed body past its limit ends the connection after its answer",
       {List("before"), Post(kStreamed, std::string(kStreamLimit + 1, 's')), List("after", true)},
       {{200, "\"before\""}, {200, "2:"}}},
  };
}

class PipelinedRequestsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestServerOptions opts;
    opts.max_body_bytes = kBodyLimit;
    opts.plain.push_back({kStreamed,
                          [](const Ctx&, const http::HttpRequest& req) {
                            http::HttpReply r;
                            r.body = std::to_string(static_cast<int>(req.body_state)) + ":" +
                                     std::string(req.body);
                            return r;
                          },
                          [](const http::HttpRequest&) { return kStreamLimit; }});
    server_ = new TestServer(std::move(opts));
    token_ = new std::string(ValidToken());
    server_->StoreToken(*token_);
  }
  static void TearDownTestSuite() {
    delete server_;
    delete token_;
  }

  static void Expect(const std::string& raw, const std::vector<Want>& answers) {
    std::vector<RawResponse> got = SplitResponses(raw);
    ASSERT_EQ(got.size(), answers.size()) << raw;
    for (size_t i = 0; i < answers.size(); ++i) {
      SCOPED_TRACE("answer " + std::to_string(i + 1));
      EXPECT_EQ(got[i].status, answers[i].status) << got[i].body;
      EXPECT_NE(got[i].body.find(answers[i].body_part), std::string::npos) << got[i].body;
    }
  }

  static TestServer* server_;
  static std::string* token_;  // stored: a token made a second later differs
};

TestServer* PipelinedRequestsTest::server_ = nullptr;
std::string* PipelinedRequestsTest::token_ = nullptr;

TEST_F(PipelinedRequestsTest, EveryRequestOfOneWriteIsAnsweredInOrder) {
  for (const Case& c : Cases(*token_)) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    for (const std::string& r : c.requests) bytes += r;
    Expect(ExchangeBytes(server_->port(), bytes), c.answers);
  }
}

TEST_F(PipelinedRequestsTest, TheSameBytesSplitAtEveryBoundary) {
  for (const Case& c : Cases(*token_)) {
    std::string bytes;
    for (const std::string& r : c.requests) bytes += r;
    // The long body of a refused request is not split at each of its bytes.
    const size_t step = bytes.size() > 2 * kBodyLimit ? 97 : 1;
    for (size_t at = 1; at < bytes.size(); at += step) {
      SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(at));
      Expect(ExchangeInParts(server_->port(), {bytes.substr(0, at), bytes.substr(at)}), c.answers);
      if (::testing::Test::HasFailure()) return;  // one broken split tells it all
    }
  }
}

TEST_F(PipelinedRequestsTest, ManyRequestsInOneWrite) {
  std::string bytes;
  std::vector<Want> answers;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "n" + std::to_string(i);
    bytes += i % 3 == 0 ? Post(kEchoPath, "{\"name\":\"" + name + "\"}") : List(name);
    answers.push_back(i % 3 == 0 ? Want{401, ""} : Want{200, "\"" + name + "\""});
  }
  bytes += List("last", true);
  answers.push_back({200, "\"last\""});
  Expect(ExchangeBytes(server_->port(), bytes), answers);
}

}  // namespace
}  // namespace lr::httptest
