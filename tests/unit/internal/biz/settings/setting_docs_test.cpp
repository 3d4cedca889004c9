// Every setting document in its stored form: the bytes each one is written as, that the reader
// takes them back unchanged, and the field and type names the reader's failures carry.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/biz/collect_put_rules.h"
#include "internal/biz/settings/doc_decoder.h"
#include "internal/biz/settings/doc_encoder.h"
#include "internal/biz/settings/setting_docs.h"
#include "internal/biz/settings/setting_kinds.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::settings {
namespace {

namespace sys = ::api::duvevi_vovi::v1::system;

struct Written {
  std::string text;   // the document as written
  std::string again;  // want read back and written once more
};

// Encodes doc for text, then decodes want, not that text, and encodes the result for again. Reader
// and writer are thus judged apart: a writer that drops a field does not keep the reader from
// being tested on the full document.
template <class Doc>
Written Write(const DocShape<Doc>& shape, const Doc& doc, std::string_view want) {
  Written out;
  auto text = EncodeDoc(shape, doc);
  // A failure is kept as text with a prefix, so the caller's plain string comparison fails and
  // prints the reason.
  out.text = text.ok() ? *text : "failed: " + text.error().message();
  Doc back;
  if (Error err = DecodeDoc(want, shape, &back)) {
    out.again = "unread: " + err.message();
    return out;
  }
  // Encoding the decoded document again checks every written field without needing an equality
  // operator on each document type. A field the reader lost would be missing from this text.
  auto again = EncodeDoc(shape, back);
  out.again = again.ok() ? *again : "failed: " + again.error().message();
  return out;
}

// Each document has its own C++ type, so a case wraps its Write call in a function that takes and
// returns common types. That lets one table hold them all.
TEST(SettingDocsTest, EachDocumentIsWrittenAsBeforeAndReadsBack) {
  struct Case {
    const char* what;
    std::function<Written(std::string_view)> write;
    std::string want;
  } cases[] = {
      {"image",
       [](std::string_view want) {
         // The 0 inside img_type must be written, although a plain field holding 0 is left out:
         // only whole fields are skipped when unset, not the elements of a list.
         return Write(kImageDoc, {.volume = 10485760, .img_type = {0, 1, 2, 3, 4}}, want);
       },
       R"({"volume":10485760,"img_type":[0,1,2,3,4]})"},
      {"image domains",
       [](std::string_view want) {
         return Write(kImageDomainDoc,
                      {.movie_cover = "https://img.例子.cn/m",
                       .atlas_cover = "a\"q",
                       .person_cover = "p<&>",
                       .atlas_content_cover = "c",
                       .adv_cover = "广告"},
                      want);
       },
       R"({"movie_cover":"https://img.例子.cn/m","atlas_cover":"a\"q",)"
       R"("person_cover":"p\u003c\u0026\u003e","atlas_content_cover":"c","adv_cover":"广告"})"},
      {"film data",
       [](std::string_view want) {
         // Slashes are written without a backslash, and the unset douban_cover_addr is left out.
         return Write(kMovieDoc,
                      {.interface_type = 2,
                       .douban_movie_addr = "http://m",
                       .douban_person_addr = "http://p/人物"},
                      want);
       },
       R"({"interface_type":2,"douban_movie_addr":"http://m","douban_person_addr":"http://p/人物"})"},
      {"blank list",
       [](std::string_view want) {
         // The empty string in the middle keeps its place in the list, whereas an empty string
         // field would be dropped.
         return Write(kBlankDoc, {.ip_list = {"127.0.0.1", "", "::1"}}, want);
       },
       R"({"ip_list":["127.0.0.1","","::1"]})"},
      {"base",
       [](std::string_view want) { return Write(kBaseDoc, {.cms_code = "站点-01\"x"}, want); },
       R"({"cms_code":"站点-01\"x"})"},
      {"video collection",
       [](std::string_view want) {
         // random_score holds floats, and 9.9f must come out as 9.9. Widened to double first, it
         // would print as 9.899999618530273. put_in_time and title_replace are unset and leave no
         // key.
         return Write(kCollectVideoDoc,
                      {.sync_cover = 1,
                       .update_type = 2,
                       .random_popularity = 500,
                       .random_play = {1000, 3000},
                       .random_score = {6.5f, 9.9f},
                       .put_rule = {0, 1, 6},
                       .update_rule = {17, 18},
                       .title_filter = "广告|\"AD\""},
                      want);
       },
       R"({"sync_cover":1,"update_type":2,"random_popularity":500,"random_play":[1000,3000],)"
       R"("random_score":[6.5,9.9],"put_rule":[0,1,6],"update_rule":[17,18],)"
       R"("title_filter":"广告|\"AD\""})"},
      {"atlas collection",
       [](std::string_view want) {
         // Here random_score is a list of whole numbers, unlike the floats of the video document.
         // Three fields before it and title_filter are unset, so the text starts at put_in_time.
         return Write(kCollectAtlasDoc,
                      {.put_in_time = 3,
                       .random_score = {1, 5},
                       .put_rule = {1, 2},
                       .update_rule = {0, 3},
                       .title_replace = "图集"},
                      want);
       },
       R"({"put_in_time":3,"random_score":[1,5],"put_rule":[1,2],"update_rule":[0,3],)"
       R"("title_replace":"图集"})"},
      {"article collection",
       [](std::string_view want) {
         // Negative numbers are kept, both as a field (-7) and in a list (-1), since only zero
         // counts as unset. The single backslash in title_filter is doubled in the text.
         return Write(kCollectArticleDoc,
                      {.sync_cover = 1,
                       .put_in_time = 1,
                       .random_popularity = -7,
                       .random_play = {0, -1},
                       .put_rule = {0},
                       .title_filter = "a\\b",
                       .title_replace = "文章"},
                      want);
       },
       R"({"sync_cover":1,"put_in_time":1,"random_popularity":-7,"random_play":[0,-1],)"
       R"("put_rule":[0],"title_filter":"a\\b","title_replace":"文章"})"},
      {"person collection",
       [](std::string_view want) {
         // This document has random_views where the others have random_play. The line break in
         // title_replace must be written as the two characters \n, because a raw one is not valid
         // inside a JSON string.
         return Write(kCollectPersonDoc,
                      {.sync_cover = 2,
                       .random_popularity = 9,
                       .random_views = {1000, 3000},
                       .put_rule = {0, 2},
                       .update_rule = {0, 20},
                       .title_filter = "演员",
                       .title_replace = "x\ny"},
                      want);
       },
       R"({"sync_cover":2,"random_popularity":9,"random_views":[1000,3000],"put_rule":[0,2],)"
       R"("update_rule":[0,20],"title_filter":"演员","title_replace":"x\ny"})"},
      {"preferences",
       [](std::string_view want) {
         // set is a string that happens to hold JSON. It is stored as a string with its quotes
         // escaped, not nested as an object, so the reader gives back the same characters.
         return Write(kPreferencesDoc, {.set = R"({"theme":"暗色"})"}, want);
       },
       R"({"set":"{\"theme\":\"暗色\"}"})"},
      {"custom set as added",
       [](std::string_view want) {
         // An add writes neither identifier nor creation time.
         return Write(kCustomSetAddDoc,
                      {.id = 7,
                       .title = "站点",
                       .logo = "/l.png",
                       .icon = "/i.png",
                       .logo_shape = 2,
                       .create_at = 1700000000},
                      want);
       },
       R"({"title":"站点","logo":"/l.png","icon":"/i.png","logo_shape":2})"},
      {"custom set as updated",
       [](std::string_view want) {
         // The identifier is above 2^53, so a reader or writer that passed it through a double
         // would change its last digits. The empty logo and the unset logo_shape are both left
         // out.
         return Write(kCustomSetDoc,
                      {.id = 1234567890123456789,
                       .title = "t\"",
                       .logo = "",
                       .icon = "i",
                       .status = 1,
                       .create_at = 1700000000},
                      want);
       },
       R"({"id":1234567890123456789,"title":"t\"","icon":"i","status":1,"create_at":1700000000})"},
  };
  for (const auto& c : cases) {
    // want serves twice, as the text the writer must produce and as the input the reader is given.
    const Written got = c.write(c.want);
    EXPECT_EQ(got.text, c.want) << c.what;
    EXPECT_EQ(got.again, c.want) << c.what;
  }
}

// An unset field is left out whatever its type, so a document with only default values is written
// as {}. Reading {} must in turn set nothing, or the second text would contain a key.
TEST(SettingDocsTest, EveryDocumentWithNothingSetIsAnEmptyObject) {
  std::vector<std::pair<const char*, Written>> docs = {
      {"image", Write(kImageDoc, {}, "{}")},
      {"image domains", Write(kImageDomainDoc, {}, "{}")},
      {"film data", Write(kMovieDoc, {}, "{}")},
      {"blank list", Write(kBlankDoc, {}, "{}")},
      {"base", Write(kBaseDoc, {}, "{}")},
      {"video collection", Write(kCollectVideoDoc, {}, "{}")},
      {"atlas collection", Write(kCollectAtlasDoc, {}, "{}")},
      {"article collection", Write(kCollectArticleDoc, {}, "{}")},
      {"person collection", Write(kCollectPersonDoc, {}, "{}")},
      {"preferences", Write(kPreferencesDoc, {}, "{}")},
      {"custom set as added", Write(kCustomSetAddDoc, {}, "{}")},
      {"custom set as updated", Write(kCustomSetDoc, {}, "{}")},
  };
  for (const auto& [what, got] : docs) {
    EXPECT_EQ(got.text, "{}") << what;
    EXPECT_EQ(got.again, "{}") << what;
  }
}

// What the reader says about an object given where field key of the document expects type.
template <class Doc>
std::function<std::string(const std::string&)> Refusal(const DocShape<Doc>& shape) {
  // The function keeps a reference to the shape, so the shape must outlive it. The shapes passed
  // here are namespace-level constants, which do.
  return [&shape](const std::string& key) {
    Doc doc;
    // For key volume the input is {"volume":{}}. None of the fields listed below is an object, so
    // this one value is wrong for each of them.
    Error err = DecodeDoc(R"({")" + key + R"(":{}})", shape, &doc);
    // "read" stands for a document that was accepted. It cannot be mistaken for a refusal, whose
    // expected text starts with "cannot unmarshal".
    return err ? err.message() : std::string("read");
  };
}

TEST(SettingDocsTest, ReadFailuresNameTheDocumentFieldAndType) {
  struct Case {
    // The name the message carries, which need not resemble the shape's constant: kMovieDoc
    // reports itself as GetMovieSetReq. Lists of enum values likewise report the enum, as in
    // []ImgType, not []int32.
    const char* doc;
    std::function<std::string(const std::string&)> refusal;
    std::vector<std::pair<std::string, std::string>> fields;  // key, type
  } cases[] = {
      {"ImageSet", Refusal(kImageDoc), {{"volume", "int32"}, {"img_type", "[]ImgType"}}},
      {"ImageDomainSet",
       Refusal(kImageDomainDoc),
       {{"movie_cover", "string"},
        {"atlas_cover", "string"},
        {"article_cover", "string"},
        {"person_cover", "string"},
        {"atlas_content_cover", "string"},
        {"adv_cover", "string"}}},
      {"GetMovieSetReq",
       Refusal(kMovieDoc),
       {{"interface_type", "int32"},
        {"douban_movie_addr", "string"},
        {"douban_person_addr", "string"},
        {"douban_cover_addr", "string"}}},
      {"BlankSet", Refusal(kBlankDoc), {{"ip_list", "[]string"}}},
      {"BaseConfSet", Refusal(kBaseDoc), {{"cms_code", "string"}}},
      {"CollectVideoSet",
       Refusal(kCollectVideoDoc),
       {{"sync_cover", "int32"},
        {"put_in_time", "int32"},
        {"update_type", "int32"},
        {"random_popularity", "int32"},
        {"random_play", "[]int32"},
        {"random_score", "[]float"},
        {"put_rule", "[]VideoPutInRule"},
        {"update_rule", "[]VideoUpdateRule"},
        {"title_filter", "string"},
        {"title_replace", "string"}}},
      {"CollectAtlasSet",
       Refusal(kCollectAtlasDoc),
       {{"sync_cover", "int32"},
        {"put_in_time", "int32"},
        {"random_popularity", "int32"},
        {"random_play", "[]int32"},
        {"random_score", "[]int32"},
        {"put_rule", "[]AtlasPutInRule"},
        {"update_rule", "[]AtlasUpdateRule"},
        {"title_filter", "string"},
        {"title_replace", "string"}}},
      {"CollectArticleSet",
       Refusal(kCollectArticleDoc),
       {{"sync_cover", "int32"},
        {"put_in_time", "int32"},
        {"random_popularity", "int32"},
        {"random_play", "[]int32"},
        {"random_score", "[]int32"},
        {"put_rule", "[]ArticlePutInRule"},
        {"update_rule", "[]ArticleUpdateRule"},
        {"title_filter", "string"},
        {"title_replace", "string"}}},
      {"CollectPersonSet",
       Refusal(kCollectPersonDoc),
       {{"sync_cover", "int32"},
        {"random_popularity", "int32"},
        {"random_views", "[]int32"},
        {"put_rule", "[]PersonPutInRule"},
        {"update_rule", "[]PersonUpdateRule"},
        {"title_filter", "string"},
        {"title_replace", "string"}}},
      {"PreferencesSetReq", Refusal(kPreferencesDoc), {{"set", "string"}}},
      {"UpdateCustomSetReq",
       Refusal(kCustomSetDoc),
       {{"id", "int64"},
        {"title", "string"},
        {"logo", "string"},
        {"icon", "string"},
        {"logo_shape", "int32"},
        {"status", "int32"},
        {"create_at", "int64"}}},
  };
  for (const auto& c : cases) {
    for (const auto& [key, type] : c.fields) {
      // For the first case this is "cannot unmarshal object into field ImageSet.volume of type
      // int32". The whole message is compared, so a change of wording fails as well as a wrong
      // name.
      EXPECT_EQ(c.refusal(key), "cannot unmarshal object into field " + std::string(c.doc) + "." +
                                    key + " of type " + type);
    }
    // A key in another letter case names no field.
    std::string upper = c.fields.front().first;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // VOLUME is an unknown key, and unknown keys are skipped even when their value is an object.
    // Had the match ignored case, the object would have been refused as it is for volume.
    EXPECT_EQ(c.refusal(upper), "read") << c.doc;
  }
}

// The numbers the use cases name are the API's, and so are the kinds' stored names.
constexpr bool Same(int32_t ours, int32_t api) {
  // Both sides convert to int32_t, so constants and enumerators of different types are compared as
  // plain numbers.
  return ours == api;
}
// Checked while compiling: if a number changes on one side only, the build stops here, before a
// document can be saved under a kind that the API knows as another.
static_assert(Same(kImageConf, sys::ImageConf) && Same(kImageDomainConf, sys::ImageDomainConf) &&
              Same(kGetMovieConf, sys::GetMovieConf) && Same(kCustomConf, sys::CustomConf) &&
              Same(kBlankConf, sys::BlankConf) && Same(kBaseConf, sys::BaseConf) &&
              Same(kCollectVideoConf, sys::CollectVideoConf) &&
              Same(kCollectAtlasConf, sys::CollectAtlasConf) &&
              Same(kCollectArticleConf, sys::CollectArticleConf) &&
              Same(kCollectPersonConf, sys::CollectPersonConf) &&
              Same(kPreferencesConf, sys::PreferencesConf) &&
              Same(kDomainReplace, sys::DomainReplace));
// The rule numbers travel in the update and put rules as bare integers, so a mismatch would not
// show as a type error.
static_assert(biz::kVideoRuleCategory == sys::CollectVideoSet::category &&
              biz::kVideoRuleActors == sys::CollectVideoSet::actors &&
              biz::kVideoRuleDirectors == sys::CollectVideoSet::directors &&
              biz::kVideoRuleYear == sys::CollectVideoSet::year &&
              biz::kVideoRuleArea == sys::CollectVideoSet::area &&
              biz::kVideoRuleLanguage == sys::CollectVideoSet::language);
static_assert(biz::kPersonRuleCategory == sys::CollectPersonSet::category &&
              biz::kPersonRuleGender == sys::CollectPersonSet::gender);

TEST(SettingDocsTest, KindsAreStoredUnderTheirNames) {
  // The range is wider than the named kinds on purpose. A number the enum does not define is
  // expected as its decimal text, for example "14" if 14 has no name, while 1 gives "ImageConf".
  for (int32_t kind = -1; kind <= 14; ++kind) {
    const std::string want =
        sys::ConfigType_IsValid(kind) ? sys::ConfigType_Name(kind) : std::to_string(kind);
    EXPECT_EQ(KindName(kind), want) << kind;
  }
}

}  // namespace
}  // namespace lr::settings
