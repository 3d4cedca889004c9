// The stored form of setting documents, byte for byte, and its strict reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "internal/biz/settings/doc_decoder.h"
#include "internal/biz/settings/doc_encoder.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::settings {
namespace {

namespace sys = ::api::duvevi_vovi::v1::system;

std::string Enc(const google::protobuf::Message& m) {
  auto text = EncodeDoc(m);
  EXPECT_TRUE(text.ok()) << text.error().message();
  return text.ok() ? *text : std::string();
}

sys::CollectVideoSet VideoDefaults() {
  sys::CollectVideoSet d;
  d.add_random_play(1000);
  d.add_random_play(3000);
  d.add_random_score(6);
  d.add_random_score(10);
  for (int r : {0, 2, 3}) d.add_put_rule(static_cast<sys::CollectVideoSet::VideoPutInRule>(r));
  for (int r = 0; r <= 16; ++r) {
    d.add_update_rule(static_cast<sys::CollectVideoSet::VideoUpdateRule>(r));
  }
  return d;
}

TEST(DocEncoderTest, StoredDocumentsKeepFieldOrderAndLeaveZerosOut) {
  sys::ImageSet image;
  image.set_volume(2048);
  image.add_img_type(sys::ImageSet::jpg);
  image.add_img_type(sys::ImageSet::png);

  sys::ImageSet only_jpg;
  only_jpg.add_img_type(sys::ImageSet::jpg);

  sys::UpdateCustomSetReq custom;
  custom.set_id(1234567890123);
  custom.set_title("t");
  custom.set_logo("/l.png");
  custom.set_icon("/i.png");
  custom.set_status(1);
  custom.set_create_at(1700000000);

  sys::GetMovieSetReq movie;  // field numbers 1, 2, 5, 6: order follows the declaration
  movie.set_douban_cover_addr("c");
  movie.set_interface_type(1);
  movie.set_douban_movie_addr("m");

  sys::ImageSet unnamed;  // enumeration numbers without a name are written like the others
  unnamed.add_img_type(static_cast<sys::ImageSet::ImgType>(9));

  struct Case {
    const char* what;
    const google::protobuf::Message& doc;
    std::string want;
  } cases[] = {
      {"image settings", image, R"({"volume":2048,"img_type":[0,1]})"},
      {"zero volume", only_jpg, R"({"img_type":[0]})"},
      {"all zero", sys::CollectVideoSet(), "{}"},
      {"video defaults", VideoDefaults(),
       R"({"random_play":[1000,3000],"random_score":[6,10],"put_rule":[0,2,3],)"
       R"("update_rule":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]})"},
      {"64-bit numbers stay numbers", custom,
       R"({"id":1234567890123,"title":"t","logo":"/l.png","icon":"/i.png","status":1,)"
       R"("create_at":1700000000})"},
      {"declaration order", movie,
       R"({"interface_type":1,"douban_movie_addr":"m","douban_cover_addr":"c"})"},
      {"unnamed enumeration number", unnamed, R"({"img_type":[9]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Enc(c.doc), c.want) << c.what;
}

TEST(DocEncoderTest, FloatsTakeTheShortestTextThatReadsBack) {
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
    sys::CollectVideoSet doc;
    doc.add_random_score(c.v);
    EXPECT_EQ(Enc(doc), std::string(R"({"random_score":[)") + c.want + "]}") << c.want;
  }
}

TEST(DocEncoderTest, NotANumberAndInfinityAreRefused) {
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()}) {
    sys::CollectVideoSet doc;
    doc.add_random_score(6);
    doc.add_random_score(v);
    auto text = EncodeDoc(doc);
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
    sys::PreferencesSetReq doc;
    doc.set_set(c.in);
    EXPECT_EQ(Enc(doc), R"({"set":")" + c.want + R"("})") << c.in;
  }
}

TEST(DocDecoderTest, ReadsWhatTheEncoderWrites) {
  sys::CollectVideoSet doc = VideoDefaults();
  doc.set_title_filter("a:b\n<c>&\"d\" 中\u2028");
  doc.add_random_score(0.1f);
  doc.add_random_score(1e-7f);
  doc.add_random_score(3e30f);
  doc.set_sync_cover(-5);
  sys::CollectVideoSet back;
  ASSERT_FALSE(DecodeDoc(Enc(doc), &back));
  EXPECT_EQ(back.SerializeAsString(), doc.SerializeAsString());
}

TEST(DocDecoderTest, AbsentKeysKeepValuesAndUnknownKeysAreSkipped) {
  sys::ImageSet doc;
  doc.set_volume(77);
  ASSERT_FALSE(
      DecodeDoc(R"( { "foo" : {"x":[1,{"y":null}],"z":"\u00e9"}, "img_type":[1,3] } )", &doc));
  EXPECT_EQ(doc.volume(), 77);
  ASSERT_EQ(doc.img_type_size(), 2);
  EXPECT_EQ(doc.img_type(1), 3);

  sys::ImageSet empty;
  ASSERT_FALSE(DecodeDoc("{}", &empty));
  EXPECT_EQ(empty.ByteSizeLong(), 0u);
}

TEST(DocDecoderTest, StringsDecodeTheirEscapes) {
  sys::PreferencesSetReq doc;
  ASSERT_FALSE(DecodeDoc(R"({"set":"\u003c\u0026\n\/\ud83d\ude00\ud800x"})", &doc));
  EXPECT_EQ(doc.set(), "<&\n/\xf0\x9f\x98\x80\xef\xbf\xbdx");
}

TEST(DocDecoderTest, RefusesWhatIsNoDocumentOfTheFields) {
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
    sys::ImageSet doc;
    Error err = DecodeDoc(text, &doc);
    EXPECT_TRUE(err) << text;
    EXPECT_EQ(err.code(), 0) << text;
    EXPECT_FALSE(err.message().empty()) << text;
  }
  const char* float_cases[] = {R"({"random_score":[1e39]})", R"({"random_score":["NaN"]})",
                               R"({"random_score":[NaN]})", R"({"title_filter":5})"};
  for (const char* text : float_cases) {
    sys::CollectVideoSet doc;
    EXPECT_TRUE(DecodeDoc(text, &doc)) << text;
  }
}

TEST(DocDecoderTest, EdgesOfNumbersThatFit) {
  sys::CollectVideoSet doc;
  ASSERT_FALSE(DecodeDoc(
      R"({"sync_cover":-2147483648,"random_play":[2147483647,-0,null],"random_score":[1e-50,-2.5E+2]})",
      &doc));
  EXPECT_EQ(doc.sync_cover(), std::numeric_limits<int32_t>::min());
  ASSERT_EQ(doc.random_play_size(), 3);
  EXPECT_EQ(doc.random_play(0), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(doc.random_play(2), 0);
  ASSERT_EQ(doc.random_score_size(), 2);
  EXPECT_EQ(doc.random_score(0), 0.0f);
  EXPECT_EQ(doc.random_score(1), -250.0f);

  sys::UpdateCustomSetReq custom;
  ASSERT_FALSE(DecodeDoc(R"({"id":9223372036854775807,"create_at":-1})", &custom));
  EXPECT_EQ(custom.id(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(custom.create_at(), -1);
  EXPECT_TRUE(DecodeDoc(R"({"id":9223372036854775808})", &custom));
}

}  // namespace
}  // namespace lr::settings
