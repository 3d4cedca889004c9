/*
 * Checks the CORS step by calling ApplyCors on hand-built requests and reading the outcome, with
 * no server or socket involved. An outcome either carries a finished reply in answer, as each
 * OPTIONS request here gets, or leaves answer empty so the request goes on, with allow_origin
 * saying whether an origin was sent. The preflight table states both what a reply must contain and
 * what it must leave out. The header spelling helper is tested apart, because the echoed header
 * list depends on its result.
 */
#include "internal/server/http/routes/cors_filter.h"

#include <gtest/gtest.h>

namespace lr::http {
namespace {

// Header names are stored exactly as given, so the tables write them in lower case, the form in
// which they look them up.
HttpRequest Req(std::string method, std::vector<std::pair<std::string, std::string>> headers) {
  HttpRequest r;
  r.method = std::move(method);
  r.path = "/v1/video/list";
  for (auto& [k, v] : headers) r.headers.emplace(k, v);
  return r;
}

// The rows follow the order of the checks: origin, then requested method, then requested headers.
// A simple method such as POST is accepted without being echoed, while DELETE is named in the
// reply. Likewise "Accept, origin,X-Requested-With" comes back as "X-Requested-With" alone, and
// one header outside the list refuses the whole preflight with 403.
TEST(CorsFilterTest, Preflights) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
    const char* allow_headers;  // nullptr: header absent
    const char* allow_methods;  // nullptr: header absent
  } cases[] = {
      {"no origin", {}, 200, nullptr, nullptr},
      {"no request method", {{"origin", "http://a.example"}}, 400, nullptr, nullptr},
      {"method not allowed",
       {{"origin", "http://a.example"}, {"access-control-request-method", "PATCH"}},
       405,
       nullptr,
       nullptr},
      {"method compared exactly",
       {{"origin", "http://a.example"}, {"access-control-request-method", "get"}},
       405,
       nullptr,
       nullptr},
      {"simple method, no headers",
       {{"origin", "http://a.example"}, {"access-control-request-method", "POST"}},
       200,
       nullptr,
       nullptr},
      {"other method is echoed",
       {{"origin", "http://a.example"}, {"access-control-request-method", "DELETE"}},
       200,
       nullptr,
       "DELETE"},
      {"lower-case names are canonical",
       {{"origin", "http://a.example"},
        {"access-control-request-method", "POST"},
        {"access-control-request-headers", "content-type, authorization"}},
       200,
       "Content-Type,Authorization",
       nullptr},
      {"always-allowed names are left out",
       {{"origin", "http://a.example"},
        {"access-control-request-method", "PUT"},
        {"access-control-request-headers", "Accept, origin,X-Requested-With"}},
       200,
       "X-Requested-With",
       "PUT"},
      {"only always-allowed names",
       {{"origin", "http://a.example"},
        {"access-control-request-method", "GET"},
        {"access-control-request-headers", "accept-language"}},
       200,
       nullptr,
       nullptr},
      {"a header outside the list",
       {{"origin", "http://a.example"},
        {"access-control-request-method", "POST"},
        {"access-control-request-headers", "Content-Type, X-Custom"}},
       403,
       nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    CorsOutcome out = ApplyCors(Req("OPTIONS", c.headers));
    // A fatal check, because the next line dereferences the optional.
    ASSERT_TRUE(out.answer.has_value()) << c.what;
    const HttpReply& r = *out.answer;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(r.body.empty()) << c.what;
    // Looks for the name itself, so that a header present with an empty value is not taken for an
    // absent one.
    auto has = [&](const char* name) {
      for (const auto& h : r.headers) {
        if (h.first == name) return true;
      }
      return false;
    };
    if (c.allow_headers) {
      EXPECT_EQ(r.Header("Access-Control-Allow-Headers"), c.allow_headers) << c.what;
    } else {
      EXPECT_FALSE(has("Access-Control-Allow-Headers")) << c.what;
    }
    if (c.allow_methods) {
      EXPECT_EQ(r.Header("Access-Control-Allow-Methods"), c.allow_methods) << c.what;
    } else {
      EXPECT_FALSE(has("Access-Control-Allow-Methods")) << c.what;
    }
    // Status 200 alone is not enough: an OPTIONS request without an origin also gets 200, but no
    // allow-origin header.
    bool passed = c.status == 200 && std::string(c.what) != "no origin";
    EXPECT_EQ(r.Header("Access-Control-Allow-Origin"), passed ? "*" : "") << c.what;
    EXPECT_FALSE(has("Access-Control-Allow-Credentials")) << c.what;
    EXPECT_FALSE(has("Access-Control-Max-Age")) << c.what;
  }
}

TEST(CorsFilterTest, OtherMethodsPassOn) {
  CorsOutcome with_origin = ApplyCors(Req("GET", {{"origin", "http://a.example"}}));
  EXPECT_FALSE(with_origin.answer.has_value());
  EXPECT_TRUE(with_origin.allow_origin);

  CorsOutcome without = ApplyCors(Req("POST", {}));
  EXPECT_FALSE(without.answer.has_value());
  EXPECT_FALSE(without.allow_origin);
}

TEST(CorsFilterTest, CanonicalHeaderKey) {
  EXPECT_EQ(CanonicalHeaderKey("content-type"), "Content-Type");
  EXPECT_EQ(CanonicalHeaderKey("X-REQUESTED-WITH"), "X-Requested-With");
  EXPECT_EQ(CanonicalHeaderKey("authorization"), "Authorization");
  // A space cannot occur in a header name, so the text comes back unchanged instead of as "Bad
  // header".
  EXPECT_EQ(CanonicalHeaderKey("bad header"), "bad header");
}

}  // namespace
}  // namespace lr::http
