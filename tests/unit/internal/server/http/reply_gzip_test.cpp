// API replies built whole travel gzip-coded when the request accepts gzip, the form is JSON,
// XML or YAML and the text is long enough; decoded, they are the plain reply byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "internal/server/http/routes/api_route.h"
#include "lumenreel/v1/app/app.pb.h"
#include "tests/support/content_coding/content_coding.h"

namespace lr::http {
namespace {

namespace app_api = ::api::duvevi_vovi::v1::app;

// Even entries hold quotes and a backslash, odd ones a closing tag and a four-byte UTF-8
// character, so the decoded text also proves that escapes survive the coding. The run of 200 equal
// letters makes a long list compress well, which the size check in the test relies on; n = 0 gives
// the short reply.
app_api::VideoList CodedVideos(int n) {
  app_api::VideoList out;
  for (int i = 0; i < n; ++i) {
    app_api::Video* v = out.add_list();
    v->set_id(1000 + i);
    v->set_name(i % 2 == 0 ? "山 \"引号\"\\" : "</b>\xf0\x9f\x8e\xac");
    v->set_play_url("第1集$https://x.test/" + std::to_string(i) + ".m3u8#" + std::string(200, 'p'));
    v->set_score(7.1f);
  }
  out.set_total(n);
  return out;
}

TEST(ReplyGzip, CodesLongTextRepliesThatTheRequestAccepts) {
  struct Case {
    const char* name;
    // An empty string sends no Accept header.
    const char* accept;
    const char* accept_encoding;  // nullptr: no header
    int entries;
    bool coded;
    // Kept apart from coded: a text reply sent plain still depends on the request's
    // Accept-Encoding, so a cache must be told. Only the binary form, which is never coded here,
    // goes without it.
    bool varies;  // says "Vary: Accept-Encoding"
  };
  const Case cases[] = {
      {"a long JSON list", "", "gzip, deflate, br", 40, true, true},
      {"XML", "application/xml", "gzip", 40, true, true},
      {"YAML", "application/yaml", "br;q=1, gzip;q=0.5", 40, true, true},
      {"any coding", "", "*", 40, true, true},
      {"a short reply", "", "gzip", 0, false, true},
      {"no Accept-Encoding", "", nullptr, 40, false, true},
      {"gzip refused", "", "gzip;q=0, *", 40, false, true},
      {"another coding only", "", "br", 40, false, true},
      {"the binary form is not a text", "application/proto", "gzip", 40, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const app_api::VideoList whole = CodedVideos(c.entries);
    contract::Operation op;
    op.verb = "GET";
    op.path = "/v1/app/test/videos";
    op.name = "/lr.test/Videos";
    op.request_prototype = &app_api::VideoListReq::default_instance();
    // The handler holds its own copy of the list and hands out a new message on each call, as the
    // returned pointer owns what it points to.
    op.handler = contract::AnsweringAtOnce(
        [whole](const Ctx&, const contract::Message&) -> Result<contract::MessagePtr> {
          return contract::MessagePtr(new app_api::VideoList(whole));
        });
    ApiRoute route(std::move(op), {});

    HttpRequest req;
    req.method = "GET";
    req.path = req.target = "/v1/app/test/videos";
    if (*c.accept != '\0') req.headers.emplace("accept", c.accept);
    if (c.accept_encoding != nullptr) req.headers.emplace("accept-encoding", c.accept_encoding);
    HttpReply reply = route.Serve(Ctx(), req);

    const contract::Encoded want = contract::EncodeReply(c.accept, whole);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Header("Content-Type"), want.content_type);
    EXPECT_EQ(reply.Header("Vary"), c.varies ? "Accept-Encoding" : "");
    EXPECT_EQ(reply.Header("Content-Encoding"), c.coded ? "gzip" : "");
    if (c.coded) {
      // With 40 entries the runs of letters alone make 8000 bytes of text, so the bound is at
      // least 2000 bytes and repetition keeps the coded body under it.
      EXPECT_LT(reply.body.size(), want.body.size() / 4);
      EXPECT_EQ(lr::testing::Gunzip(reply.body), want.body);
    } else {
      EXPECT_EQ(reply.body, want.body);
    }
  }
}

}  // namespace
}  // namespace lr::http
