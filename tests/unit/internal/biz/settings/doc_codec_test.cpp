// The stored form of setting documents, byte for byte, and its strict reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "internal/biz/settings/doc_decoder.h"
#include "internal/biz/settings/doc_encoder.h"
#include "internal/biz/settings/setting_docs.h"

namespace lr::settings {
namespace {

// Pins the stored text of setting documents and the rules for reading it back. Encoder and decoder
// are driven by the same DocShape, which gives the keys and their order. Encoder cases compare
// whole texts, so a change in key order, number form or escaping fails here before it alters
// stored rows. Decoding writes into a struct the caller supplies, which is why the starting values
// matter in the reader's tests.
template <class Doc>
std::string Enc(const DocShape<Doc>& shape, const Doc& m) {
  auto text = EncodeDoc(shape, m);
  EXPECT_TRUE(text.ok()) << text.error().message();
  return text.ok() ? *text : std::string();
}

// Used for the exact text below and for the round trip. update_rule gets 17 entries, 0 to 16, so a
// change here means changing the expected document as well.
CollectVideoSetting VideoDefaults() {
  CollectVideoSetting d;
  d.random_play = {1000, 3000};
  d.random_score = {6, 10};
  d.put_rule = {0, 2, 3};
  for (int32_t r = 0; r <= 16; ++r) d.update_rule.push_back(r);
  return d;
}

TEST(DocEncoderTest, StoredDocumentsKeepFieldOrderAndLeaveZerosOut) {
  const ImageSetting image{.volume = 2048, .img_type = {0, 1}};
  // The unset volume loses its key, but the 0 inside the list stays: zeros are dropped as whole
  // fields, not as list elements.
  const ImageSetting only_jpg{.img_type = {0}};
  const repo::CustomSet custom{.id = 1234567890123,
                               .title = "t",
                               .logo = "/l.png",
                               .icon = "/i.png",
                               .status = 1,
                               .create_at = 1700000000};
  MovieSetting movie;  // field numbers 1, 2, 5, 6: order follows the declaration
  movie.douban_cover_addr = "c";
  movie.interface_type = 1;
  movie.douban_movie_addr = "m";
  // enumeration numbers without a name are written like the others
  const ImageSetting unnamed{.img_type = {9}};

  struct Case {
    const char* what;
    std::string doc;
    std::string want;
  } cases[] = {
      {"image settings", Enc(kImageDoc, image), R"({"volume":2048,"img_type":[0,1]})"},
      {"zero volume", Enc(kImageDoc, only_jpg), R"({"img_type":[0]})"},
      {"all zero", Enc(kCollectVideoDoc, CollectVideoSetting()), "{}"},
      {"video defaults", Enc(kCollectVideoDoc, VideoDefaults()),
       R"({"random_play":[1000,3000],"random_score":[6,10],"put_rule":[0,2,3],)"
       R"("update_rule":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]})"},
      {"64-bit numbers stay numbers", Enc(kCustomSetDoc, custom),
       R"({"id":1234567890123,"title":"t","logo":"/l.png","icon":"/i.png","status":1,)"
       R"("create_at":1700000000})"},
      {"declaration order", Enc(kMovieDoc, movie),
       R"({"interface_type":1,"douban_movie_addr":"m","douban_cover_addr":"c"})"},
      {"unnamed enumeration number", Enc(kImageDoc, unnamed), R"({"img_type":[9]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.doc, c.want) << c.what;
}

TEST(DocEncoderTest, FloatsTakeTheShortestTextThatReadsBack) {
  // The text need only lead back to the same float: 123456789 is held as 123456792, and the
  // shorter 123456790 reads back as that value. Exponents start below 1e-6 and from 1e21 on,
  // without a padded zero, so 1e-7 and not 1e-07. Negative zero keeps its sign.
  struct Case {
    float v;
    const char* want;
  } cases[] = {
      {6.0f, "6"},
      {7.5f, "7.5"},
      {0.1f, "0.1"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {-2.25f, "-2.25"},
      {123456789.0f, "123456790"},
      {1e-6f, "0.000001"},
      {1e-7f, "1e-7"},
      {1.5e-10f, "1.5e-10"},
      {1e20f, "100000000000000000000"},
      {1e21f, "1e+21"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    // A list element carries the value because a zero there is still written.
    const CollectVideoSetting doc{.random_score = {c.v}};
    EXPECT_EQ(Enc(kCollectVideoDoc, doc), std::string(R"({"random_score":[)") + c.want + "]}")
        << c.want;
  }
}

TEST(DocEncoderTest, NotANumberAndInfinityAreRefused) {
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()}) {
    // The 6 is fine by itself; one element that JSON has no number for refuses the whole document.
    const CollectVideoSetting doc{.random_score = {6, v}};
    auto text = EncodeDoc(kCollectVideoDoc, doc);
    EXPECT_FALSE(text.ok()) << v;
    if (!text.ok()) {
      EXPECT_EQ(text.error().code(), 0);
    }
  }
}

TEST(DocEncoderTest, TextsCarryTheirEscapes) {
  struct Case {
    std::string in;
    std::string want;  // between the quotation marks
  } cases[] = {
      {"plain 中文 ✓", "plain 中文 ✓"},
      {"q\"b\\s/", "q\\\"b\\\\s/"},
      {"\n\r\t", "\\n\\r\\t"},
      {std::string("\x01\x08\x0c\x1f\x7f", 5), "\\u0001\\u0008\\u000c\\u001f\x7f"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"<a href='x'>&</a>", "\\u003ca href='x'\\u003e\\u0026\\u003c/a\\u003e"},
      {"\u2028\u2029\u2027", "\\u2028\\u2029\u2027"},
      {"\xff", "\xef\xbf\xbd"},
      {"a\xe4\xb8"
       "b",
       "a\xef\xbf\xbd\xef\xbf\xbd"
       "b"},                                                     // a truncated sequence
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // an encoded surrogate
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // an overlong form
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Enc(kPreferencesDoc, PreferencesSetting{.set = c.in}),
              R"({"set":")" + c.want + R"("})")
        << c.in;
  }
}

TEST(DocDecoderTest, ReadsWhatTheEncoderWrites) {
  CollectVideoSetting doc = VideoDefaults();
  doc.title_filter = "a:b\n<c>&\"d\" 中\u2028";
  // 0.1, 1e-7 and 3e30 cover plain and exponent forms; equality below is exact, so the shortest
  // text must lose nothing.
  doc.random_score.push_back(0.1f);
  doc.random_score.push_back(1e-7f);
  doc.random_score.push_back(3e30f);
  doc.sync_cover = -5;
  // Must start at the defaults: fields left out as zero are not touched by the decoder, so an old
  // value would survive.
  CollectVideoSetting back;
  ASSERT_FALSE(DecodeDoc(Enc(kCollectVideoDoc, doc), kCollectVideoDoc, &back));
  EXPECT_EQ(back, doc);
}

TEST(DocDecoderTest, AbsentKeysKeepValuesAndUnknownKeysAreSkipped) {
  ImageSetting doc{.volume = 77};
  // volume has no key here and keeps its 77. The unknown "foo" is skipped with all its nesting,
  // and spaces around tokens are allowed.
  ASSERT_FALSE(DecodeDoc(R"( { "foo" : {"x":[1,{"y":null}],"z":"\u00e9"}, "img_type":[1,3] } )",
                         kImageDoc, &doc));
  EXPECT_EQ(doc.volume, 77);
  ASSERT_EQ(doc.img_type.size(), 2u);
  EXPECT_EQ(doc.img_type[1], 3);

  ImageSetting empty;
  ASSERT_FALSE(DecodeDoc("{}", kImageDoc, &empty));
  EXPECT_EQ(empty, ImageSetting());
}

TEST(DocDecoderTest, StringsDecodeTheirEscapes) {
  PreferencesSetting doc;
  ASSERT_FALSE(
      DecodeDoc(R"({"set":"\u003c\u0026\n\/\ud83d\ude00\ud800x"})", kPreferencesDoc, &doc));
  EXPECT_EQ(doc.set, "<&\n/\xf0\x9f\x98\x80\xef\xbf\xbdx");
}

TEST(DocDecoderTest, RefusesWhatIsNoDocumentOfTheFields) {
  // Integers must be written as integers: 1e3 is refused although its value is whole. 2147483648
  // and -2147483649 lie one step outside int32. A bare null is no document, although null is
  // accepted as a list element further down.
  const char* cases[] = {
      "",
      "not json",
      "[]",
      "null",
      "\"{}\"",
      "{",
      R"({"volume":1,})",
      R"({"volume":1} x)",
      R"({"volume":"10"})",
      R"({"volume":1.5})",
      R"({"volume":1e3})",
      R"({"volume":2147483648})",
      R"({"volume":-2147483649})",
      R"({"volume":01})",
      R"({"volume":true})",
      R"({"img_type":["png"]})",
      R"({"img_type":1})",
      R"({"img_type":[1,]})",
      R"({"img_type":[{}]})",
  };
  for (const char* text : cases) {
    ImageSetting doc;
    Error err = DecodeDoc(text, kImageDoc, &doc);
    EXPECT_TRUE(err) << text;
    EXPECT_EQ(err.code(), 0) << text;
    EXPECT_FALSE(err.message().empty()) << text;
  }
  // 1e39 is past the largest float, about 3.4e38, and is refused instead of becoming infinity.
  const char* float_cases[] = {R"({"random_score":[1e39]})", R"({"random_score":["NaN"]})",
                               R"({"random_score":[NaN]})", R"({"title_filter":5})"};
  for (const char* text : float_cases) {
    CollectVideoSetting doc;
    EXPECT_TRUE(DecodeDoc(text, kCollectVideoDoc, &doc)) << text;
  }
}

TEST(DocDecoderTest, KeysInAnotherLetterCaseAreReadOnlyWhenAsked) {
  // With any case allowed, the key that comes last in the text wins: {1} then {2} gives {2}, and
  // the reverse order gives {1}. The later list replaces the earlier one and is not appended.
  // Folding covers the whole key, so "put_rulex" matches in neither mode.
  struct Case {
    const char* text;
    std::vector<int32_t> exact;
    std::vector<int32_t> any;
  } cases[] = {
      {R"({"PUT_RULE":[1]})", {}, {1}},
      {R"({"put_rule":[1],"Put_Rule":[2]})", {1}, {2}},
      {R"({"Put_Rule":[2],"put_rule":[1]})", {1}, {1}},
      {R"({"put_rulex":[1]})", {}, {}},
  };
  for (const auto& c : cases) {
    CollectPersonSetting exact, any;
    ASSERT_FALSE(DecodeDoc(c.text, kCollectPersonDoc, &exact)) << c.text;
    ASSERT_FALSE(DecodeDoc(c.text, kCollectPersonDoc, &any, KeyCase::kAny)) << c.text;
    EXPECT_EQ(exact.put_rule, c.exact) << c.text;
    EXPECT_EQ(any.put_rule, c.any) << c.text;
  }
  // A folded key is held to its field's type.
  CollectPersonSetting doc;
  // The message names the field as declared, sync_cover, and not as the text spelled it.
  EXPECT_EQ(DecodeDoc(R"({"SYNC_COVER":"1"})", kCollectPersonDoc, &doc, KeyCase::kAny).message(),
            "cannot unmarshal string into field CollectPersonSet.sync_cover of type int32");
}

TEST(DocDecoderTest, EdgesOfNumbersThatFit) {
  CollectVideoSetting doc;
  // The reader takes both ends of int32 and a negative zero. null in a list still makes an
  // element, with the value 0, hence the size of 3. 1e-50 is too small for a float and becomes 0,
  // unlike the too large 1e39, which is an error.
  ASSERT_FALSE(DecodeDoc(
      R"({"sync_cover":-2147483648,"random_play":[2147483647,-0,null],"random_score":[1e-50,-2.5E+2]})",
      kCollectVideoDoc, &doc));
  EXPECT_EQ(doc.sync_cover, std::numeric_limits<int32_t>::min());
  ASSERT_EQ(doc.random_play.size(), 3u);
  EXPECT_EQ(doc.random_play[0], std::numeric_limits<int32_t>::max());
  EXPECT_EQ(doc.random_play[2], 0);
  ASSERT_EQ(doc.random_score.size(), 2u);
  EXPECT_EQ(doc.random_score[0], 0.0f);
  EXPECT_EQ(doc.random_score[1], -250.0f);

  repo::CustomSet custom;
  ASSERT_FALSE(DecodeDoc(R"({"id":9223372036854775807,"create_at":-1})", kCustomSetDoc, &custom));
  EXPECT_EQ(custom.id, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(custom.create_at, -1);
  // One more than the largest int64, so it is refused and does not wrap to a negative id.
  EXPECT_TRUE(DecodeDoc(R"({"id":9223372036854775808})", kCustomSetDoc, &custom));
}

}  // namespace
}  // namespace lr::settings
