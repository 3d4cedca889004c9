/*
 * Pins the stored JSON text of a video's play sources through Decode, which turns text into a
 * PlayUrlList, and Encode, which writes the list back. Encode is held to one exact spelling, with
 * a fixed key order, fixed escapes and zero values left out, while Decode may read other spellings
 * as long as shape and integer range fit. The tests share no state: each one builds its own texts
 * or messages.
 */
#include "internal/util/playurl/play_url_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lr::playurl {
namespace {

// Texts in the stored form: decoding and encoding again must give back the same bytes.
TEST(PlayUrlJson, StoredTextsRoundTripByteForByte) {
  const std::vector<std::string> texts = {
      "[]",
      "[{}]",
      // An episode without a seed mark has no seed_mark key.
      R"([{"number":1,"name":"线路1","urls":[{"name":"第1集","url":"https://cdn.example/a/1.m3u8","order":1},{"name":"第2集","url":"https://cdn.example/a/2.m3u8","order":2}]}])",
      // A source without a name has no name key.
      R"([{"number":2,"urls":[{"name":"正片","url":"https://b.example/x.mp4","order":1,"seed_mark":"s1"}]}])",
      // A source without episodes, and an episode without an address.
      R"([{"number":1,"name":"备用"},{"number":2,"name":"空","urls":[{"name":"预告","order":1}]}])",
      // '<', '>' and '&' are written as \u escapes; quotes, backslashes and controls escaped.
      R"([{"number":1,"name":"\u003cb\u003eA\u0026B\u003c/b\u003e","urls":[{"url":"https://x.example/p?a=1\u0026b=2","order":1}]}])",
      R"([{"number":3,"name":"say \"hi\"\\ \n\t\r\b\f\u0001 end","urls":[{"order":7,"seed_mark":"标记"}]}])",
      R"([{"number":-1,"name":"\u2028\u2029"},{"number":2147483647}])",
  };
  for (const std::string& text : texts) {
    auto decoded = Decode(text);
    ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error().message();
    EXPECT_EQ(Encode(*decoded), text);
  }
}

TEST(PlayUrlJson, DecodesEveryField) {
  auto decoded = Decode(
      R"([{"number":2,"urls":[{"name":"第1集","url":"https://b.example/x.m3u8","order":1,"seed_mark":"m"},{"order":2}]}])");
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  ASSERT_EQ(decoded->size(), 1);
  const PlayUrl& src = decoded->Get(0);
  EXPECT_EQ(src.number(), 2);
  EXPECT_EQ(src.name(), "");
  // Asserted before the indexed reads below. The second episode has only an order, so its other
  // fields must come out empty and not repeat the first episode's values.
  ASSERT_EQ(src.urls_size(), 2);
  EXPECT_EQ(src.urls(0).name(), "第1集");
  EXPECT_EQ(src.urls(0).url(), "https://b.example/x.m3u8");
  EXPECT_EQ(src.urls(0).order(), 1);
  EXPECT_EQ(src.urls(0).seed_mark(), "m");
  EXPECT_EQ(src.urls(1).name(), "");
  EXPECT_EQ(src.urls(1).url(), "");
  EXPECT_EQ(src.urls(1).order(), 2);
  EXPECT_EQ(src.urls(1).seed_mark(), "");
}

// The list filter finds videos with an address by the substring "url":" of the stored text.
TEST(PlayUrlJson, EncodesInFixedKeyOrderAndLeavesOutZeros) {
  PlayUrlList list;
  PlayUrl* a = list.Add();
  EpUrl* ep = a->add_urls();
  ep->set_seed_mark("m1");
  ep->set_order(3);
  ep->set_url("https://a.example/3.m3u8");
  ep->set_name("第3集");
  a->set_name("线路");
  a->set_number(1);
  PlayUrl* b = list.Add();
  b->set_number(2);
  b->add_urls()->set_order(1);

  EXPECT_EQ(
      Encode(list),
      R"([{"number":1,"name":"线路","urls":[{"name":"第3集","url":"https://a.example/3.m3u8","order":3,"seed_mark":"m1"}]},{"number":2,"urls":[{"order":1}]}])");
  EXPECT_EQ(Encode(PlayUrlList()), "[]");

  // An empty address must drop the whole key: writing "url":"" would contain the searched
  // substring and make the filter match this video.
  PlayUrlList no_address;
  no_address.Add()->add_urls()->set_name("x");
  EXPECT_EQ(Encode(no_address).find(R"("url":")"), std::string::npos);
}

TEST(PlayUrlJson, InvalidUtf8IsWrittenAsReplacementCharacter) {
  PlayUrlList list;
  // The literal is split because \xffb would be read as one hex escape. The five bytes are a, ff,
  // b, e4, b8: ff gives one replacement, and the cut-off three-byte character gives one for each
  // of its two bytes.
  list.Add()->set_name(
      std::string("a\xff"
                  "b\xe4\xb8",
                  5));
  EXPECT_EQ(Encode(list), R"([{"name":"a\ufffdb\ufffd\ufffd"}])");
}

// Other spellings of the same JSON are read, and written back in the stored form.
TEST(PlayUrlJson, ReadsEquivalentJsonAndWritesTheStoredForm) {
  struct Case {
    std::string in;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"", "[]"},
      {" [ ] ", "[]"},
      {"[ { \"urls\" : [ { \"order\" : 1 , \"name\" : \"a\" } ] , \"number\" : 1 } ]\n",
       R"([{"number":1,"urls":[{"name":"a","order":1}]}])"},
      {R"([{"number":1,"extra":{"deep":[1,true,null,"x"]},"urls":[{"url":"u","img":"y"}]}])",
       R"([{"number":1,"urls":[{"url":"u"}]}])"},
      {R"([{"number":null,"name":null,"urls":null}])", "[{}]"},
      {R"([{"name":"\u7EBF\u8def\/\ud83c\udfac"}])", R"([{"name":"线路/🎬"}])"},
      {R"([{"name":"\ud800x"}])", R"([{"name":"�x"}])"},
      {R"([{"number":5,"number":6}])", R"([{"number":6}])"},
      {R"([{"number":0,"name":"","urls":[]}])", "[{}]"},
      {R"([{"number":-0}])", "[{}]"},
  };
  for (const Case& c : cases) {
    auto decoded = Decode(c.in);
    ASSERT_TRUE(decoded.ok()) << c.in << ": " << decoded.error().message();
    EXPECT_EQ(Encode(*decoded), c.want) << c.in;
  }
}

TEST(PlayUrlJson, RefusesTextsOfAnotherShape) {
  // Numbers just outside the 32-bit range are refused, not clamped: 2147483648 fails while
  // 2147483647 passes the round trip above. Null is accepted for a field but not for the whole
  // text or a list element, and the value of an unknown key must still be valid JSON.
  const std::vector<std::string> bad = {
      "[",
      "null",
      "{}",
      "[1]",
      "[null]",
      "[[]]",
      "[{}] x",
      "[{},]",
      "[{\"number\":1,}]",
      "[{\"number\":\"1\"}]",
      "[{\"number\":1.5}]",
      "[{\"number\":1e2}]",
      "[{\"number\":01}]",
      "[{\"number\":2147483648}]",
      "[{\"number\":-2147483649}]",
      "[{\"number\":true}]",
      "[{\"name\":1}]",
      "[{\"name\":'a'}]",
      "[{\"name\":\"a\\u00\"}]",
      "[{\"name\":\"a\\x\"}]",
      "[{\"name\":\"a\nb\"}]",
      "[{\"name\":\"unterminated}]",
      "[{\"urls\":{}}]",
      "[{\"urls\":[null]}]",
      "[{\"urls\":[{\"order\":\"1\"}]}]",
      "[{\"extra\":nul}]",
      "[{name:\"a\"}]",
  };
  for (const std::string& text : bad) {
    auto decoded = Decode(text);
    EXPECT_FALSE(decoded.ok()) << text;
    if (!decoded.ok()) {
      EXPECT_EQ(decoded.error().code(), 0) << text;
      EXPECT_NE(decoded.error().message().find("invalid play sources"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace lr::playurl
