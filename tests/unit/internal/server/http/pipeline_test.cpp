// The API route pipeline through a real socket: decoding, then the chain in its order
// (recovery, validation, tracing, trace header, access log, maintenance, token check).
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"

namespace lr::httptest {
namespace {

// The error reply's JSON, with defaults that stand for missing keys.
struct ErrorBody {
  int code = 0;
  std::string reason, message;
  bool has_metadata = false;
};

// The check is not fatal because gtest's ASSERT macros need a function returning void; after a
// failure the caller goes on with whatever was parsed.
google::protobuf::Struct ParseJson(const std::string& body) {
  google::protobuf::Struct s;
  auto status = google::protobuf::util::JsonStringToMessage(body, &s);
  EXPECT_TRUE(status.ok()) << body;
  return s;
}

// Each key is looked for before it is read, so a reply without it gives 0 or an empty string and
// fails the caller's comparison instead of aborting in at(). For metadata only the presence
// counts, so an empty object is enough.
ErrorBody ErrorOf(const std::string& body) {
  google::protobuf::Struct s = ParseJson(body);
  ErrorBody e;
  const auto& f = s.fields();
  // Struct holds every JSON number as a double, hence the cast.
  if (f.count("code")) e.code = static_cast<int>(f.at("code").number_value());
  if (f.count("reason")) e.reason = f.at("reason").string_value();
  if (f.count("message")) e.message = f.at("message").string_value();
  e.has_metadata = f.count("metadata") > 0;
  return e;
}

const Headers kJson = {{"Content-Type", "application/json"}};

// Takes the headers by value, so extending kJson for one request leaves the shared constant as it
// was.
Headers With(Headers h, std::string name, std::string value) {
  h.emplace_back(std::move(name), std::move(value));
  return h;
}

// The access-log lines (those with "kind":"server").
std::vector<std::string> AccessLines(const TestServer& s) {
  std::vector<std::string> out;
  for (const std::string& l : s.LogLines()) {
    if (l.find("\"kind\":\"server\"") != std::string::npos) out.push_back(l);
  }
  return out;
}

class PipelineTest : public ::testing::Test {
 protected:
  // A new server for each test: the tests compare total handler calls and log lines, which would
  // otherwise include those of earlier tests.
  void SetUp() override { server_ = std::make_unique<TestServer>(); }
  uint16_t port() { return server_->port(); }
  std::unique_ptr<TestServer> server_;
};

// The first row's empty name would break validation too, yet it answers CODEC, which shows that
// decoding comes first. No row sends a token, so those answered by VALIDATOR show that validation
// comes before the token check.
TEST_F(PipelineTest, DecodingComesBeforeValidationAndTheTokenCheck) {
  struct Case {
    const char* what;
    Headers headers;
    std::string body;
    int status;
    const char* reason;
    const char* message;  // nullptr: not compared
  } cases[] = {
      {"no content type", {}, "{\"name\":\"\"}", 400, "CODEC", "unregister Content-Type: "},
      {"plain text",
       {{"Content-Type", "text/plain"}},
       "x",
       400,
       "CODEC",
       "unregister Content-Type: text/plain"},
      {"broken json", kJson, "{\"name\":", 400, "CODEC", nullptr},
      // Valid JSON that breaks a field rule: validation answers before the token check.
      {"empty name", kJson, "{\"name\":\"\"}", 400, "VALIDATOR", nullptr},
      {"long name", kJson, "{\"name\":\"far too long a name\"}", 400, "VALIDATOR", nullptr},
      // A valid message without a token reaches the token check.
      {"no token", kJson, "{\"name\":\"ok\"}", 401, "USER_NOT_LOGIN",
       "当前用户没有登录或者登录已失效，请重新登录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawResponse r = Send(port(), "POST", kEchoPath, c.headers, c.body);
    EXPECT_EQ(r.status, c.status);
    ErrorBody e = ErrorOf(r.body);
    // The body repeats the HTTP status as its code.
    EXPECT_EQ(e.code, c.status);
    EXPECT_EQ(e.reason, c.reason);
    if (c.message) {
      EXPECT_EQ(e.message, c.message);
    }
    EXPECT_TRUE(e.has_metadata);
    EXPECT_EQ(r.Header("content-type"), "application/json");
    // Decoding and validation sit outside tracing: no trace header, no access line.
    EXPECT_EQ(r.HasHeader("x-trace-id"), c.status == 401);
  }
  // Not even the valid message gets through, because it has no token.
  EXPECT_EQ(server_->handler_calls(), 0);
  EXPECT_EQ(AccessLines(*server_).size(), 1u);  // the token failure only
}

// Each row passes the checks before the one it names. A missing header is answered first, then a
// token that is not in the table, then a missing "Bearer ", and only after that the JWT itself is
// examined.
TEST_F(PipelineTest, TokenCheckFailuresInOrder) {
  const std::string valid = ValidToken("11");
  const std::string expired = ExpiredToken();
  const std::string other_key = OtherKeyToken();
  const std::string hs384 = Hs384Token();
  // Even the bad tokens are stored; otherwise the table lookup would refuse them and the checks on
  // format, expiry, signature and method would not be reached.
  for (const std::string& t : {valid, expired, other_key, hs384, std::string("not-a-jwt")}) {
    server_->StoreToken(t);
  }
  struct Case {
    const char* what;
    std::string authorization;  // empty: no header
    int status;
    const char* reason;
    const char* message;
  } cases[] = {
      {"absent", "", 401, "USER_NOT_LOGIN", "当前用户没有登录或者登录已失效，请重新登录"},
      {"not stored", "Bearer " + ValidToken("12") + "x", 401, "AUTHENTICATION_ERROR",
       "登录状态已过期"},
      {"stored but without the word", valid, 401, "UNAUTHORIZED", "JWT token is missing"},
      // Only "Bearer " with a capital letter is taken out before the table lookup.
      {"lower-case word", "bearer " + valid, 401, "AUTHENTICATION_ERROR", "登录状态已过期"},
      {"malformed", "Bearer not-a-jwt", 401, "UNAUTHORIZED", "请求未授权"},
      {"expired", "Bearer " + expired, 401, "UNAUTHORIZED", "登录状态已过期"},
      {"bad signature", "Bearer " + other_key, 401, "UNAUTHORIZED", "Fail to parse JWT token "},
      {"other method", "Bearer " + hs384, 401, "UNAUTHORIZED", "Wrong signing method"},
      {"valid", "Bearer " + valid, 200, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Headers h = kJson;
    if (!c.authorization.empty()) h = With(h, "Authorization", c.authorization);
    RawResponse r = Send(port(), "POST", kEchoPath, h, "{\"name\":\"ok\",\"count\":3}");
    EXPECT_EQ(r.status, c.status);
    // Refused requests carry a trace id as well, since tracing sits outside the token check.
    EXPECT_TRUE(IsTraceId(r.Header("x-trace-id"))) << r.Header("x-trace-id");
    if (c.status == 200) {
      google::protobuf::Struct s = ParseJson(r.body);
      EXPECT_EQ(s.fields().at("name").string_value(), "ok");
      EXPECT_EQ(s.fields().at("jti").string_value(), "11");  // the claims reached the handler
      continue;
    }
    ErrorBody e = ErrorOf(r.body);
    EXPECT_EQ(e.reason, c.reason);
    EXPECT_EQ(e.message, c.message);
  }
  // Only the last row, the valid token, reaches the handler.
  EXPECT_EQ(server_->handler_calls(), 1);
  // One line for each of the nine rows, whether refused or served.
  EXPECT_EQ(AccessLines(*server_).size(), std::size(cases));
}

// A traceparent value is version, trace id, parent span id and flags, joined by dashes. The trace
// id must come back in the reply header and also be the one the handler sees.
TEST_F(PipelineTest, TraceHeaderContinuesTheCallersTrace) {
  const std::string trace = "4bf92f3577b34da6a3ce929d0e0e4736";
  RawResponse r = Send(port(), "GET", std::string(kAppListPath) + "?name=x",
                       {{"traceparent", "00-" + trace + "-00f067aa0ba902b7-01"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("x-trace-id"), trace);
  EXPECT_EQ(server_->last_call().trace_id, trace);

  // An invalid one starts a trace of its own.
  r = Send(port(), "GET", std::string(kAppListPath) + "?name=x",
           {{"traceparent", "00-" + std::string(32, '0') + "-00f067aa0ba902b7-01"}});
  EXPECT_TRUE(IsTraceId(r.Header("x-trace-id")));
  // Makes sure that the zero id sent was not simply handed back.
  EXPECT_NE(r.Header("x-trace-id"), std::string(32, '0'));
}

// The match covers the whole URL, query included: during maintenance a management call with
// "/v1/app/x" in its query is refused like a front-end one, and the same call gets 200 otherwise.
// A token does not lift the refusal.
TEST_F(PipelineTest, MaintenanceRefusesFrontEndUrlsOnly) {
  const std::string token = ValidToken();
  server_->StoreToken(token);
  const Headers auth = {{"Authorization", "Bearer " + token}};
  struct Case {
    const char* what;
    bool maintenance;
    std::string target;
    Headers headers;
    int status;
  } cases[] = {
      {"open call", false, std::string(kAppListPath) + "?name=x", {}, 200},
      {"open call during maintenance", true, std::string(kAppListPath) + "?name=x", {}, 500},
      {"also with a token", true, std::string(kAppListPath) + "?name=x", auth, 500},
      {"management call", true, std::string(kQueryPath) + "?name=x", auth, 200},
      {"front-end text in the query", true, std::string(kQueryPath) + "?next=/v1/app/x&name=y",
       auth, 500},
      {"same query without maintenance", false, std::string(kQueryPath) + "?next=/v1/app/x&name=y",
       auth, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for every row, so no row depends on the one before it.
    server_->SetMaintenance(c.maintenance);
    RawResponse r = Send(port(), "GET", c.target, c.headers);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 500) {
      ErrorBody e = ErrorOf(r.body);
      EXPECT_EQ(e.reason, "SYSTEM_ERROR");
      EXPECT_EQ(e.message, "系统维护中，暂停服务");
    }
  }
}

// One served and one refused request. The second has no token, but its body is decoded before the
// token check, so its password reaches the log arguments and has to be masked there too.
TEST_F(PipelineTest, AccessLogPairsInOrderWithSecretsHidden) {
  const std::string token = ValidToken();
  server_->StoreToken(token);
  RawResponse ok = Send(port(), "POST", kEchoPath, With(kJson, "Authorization", "Bearer " + token),
                        "{\"name\":\"ok\",\"password\":\"hunter2\",\"seedKey\":\"abcdef\"}");
  ASSERT_EQ(ok.status, 200);
  RawResponse bad =
      Send(port(), "POST", kEchoPath, kJson, "{\"name\":\"ok\",\"password\":\"pw1pw1\"}");
  ASSERT_EQ(bad.status, 401);

  // Each Send returns only with its answer, so the requests do not overlap and the lines stand in
  // request order.
  std::vector<std::string> lines = AccessLines(*server_);
  ASSERT_EQ(lines.size(), 2u);
  const char* keys[] = {"\"kind\":", "\"component\":", "\"operation\":", "\"args\":",
                        "\"code\":", "\"reason\":",    "\"stack\":",     "\"latency\":"};
  for (const std::string& l : lines) {
    // Each search starts where the last key was found, so the keys must appear in the listed order
    // and not merely be present.
    size_t at = 0;
    for (const char* k : keys) {
      size_t p = l.find(k, at);
      ASSERT_NE(p, std::string::npos) << k << " in " << l;
      at = p;
    }
    EXPECT_NE(l.find("\"component\":\"http\""), std::string::npos) << l;
    EXPECT_NE(l.find("\"operation\":\"/api.lumenreel.test.Echo/Echo\""), std::string::npos) << l;
    EXPECT_EQ(l.find("hunter2"), std::string::npos) << l;
    EXPECT_EQ(l.find("pw1pw1"), std::string::npos) << l;
    EXPECT_EQ(l.find("abcdef"), std::string::npos) << l;
    EXPECT_NE(l.find("***"), std::string::npos) << l;
  }
  EXPECT_NE(lines[0].find("\"level\":\"INFO\""), std::string::npos) << lines[0];
  // Success is logged as code 0, not as HTTP status 200.
  EXPECT_NE(lines[0].find("\"code\":0"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"level\":\"ERROR\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"code\":401"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"reason\":\"USER_NOT_LOGIN\""), std::string::npos) << lines[1];
}

// The client gets a general message without the exception's text; the details go to the log, with
// the request's secrets masked.
TEST_F(PipelineTest, ThrowingHandlerAnswersUnknownAndTheServerGoesOn) {
  RawResponse r =
      Send(port(), "POST", kBoomPath, kJson, "{\"name\":\"x\",\"password\":\"pw9pw9\"}");
  EXPECT_EQ(r.status, 500);
  ErrorBody e = ErrorOf(r.body);
  EXPECT_EQ(e.reason, "UNKNOWN");
  EXPECT_EQ(e.message, "unknown request error");

  bool logged = false;
  // Collects the whole log, to be printed if the expected line is not found.
  std::string all;
  for (const std::string& l : server_->LogLines()) {
    all += l + "\n";
    if (l.find("boom in handler: ") == std::string::npos) continue;
    logged = true;
    EXPECT_NE(l.find("\"level\":\"ERROR\""), std::string::npos) << l;
    // The request text quotes the name, and the JSON log line escapes those quotes once more,
    // hence the backslashes searched for.
    EXPECT_NE(l.find("name: \\\"x\\\""), std::string::npos) << l;
    EXPECT_EQ(l.find("pw9pw9"), std::string::npos) << l;
  }
  EXPECT_TRUE(logged) << all;

  // Failing and good requests alternate, so a thread or connection lost to a throw would show in
  // the next answer.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Send(port(), "POST", kBoomPath, kJson, "{\"name\":\"x\"}").status, 500);
    EXPECT_EQ(Send(port(), "GET", std::string(kAppListPath) + "?name=y").status, 200);
  }
}

// Sends no content type, which a POST would be refused for: a GET takes its fields from the query.
// The reply is JSON all the same. Only name is compared; count just has to decode.
TEST_F(PipelineTest, QueryStringDecodesForGet) {
  RawResponse r = Send(port(), "GET", std::string(kAppListPath) + "?name=abc&count=7");
  ASSERT_EQ(r.status, 200);
  google::protobuf::Struct s = ParseJson(r.body);
  EXPECT_EQ(s.fields().at("name").string_value(), "abc");
  EXPECT_EQ(r.Header("content-type"), "application/json");
}

}  // namespace
}  // namespace lr::httptest
