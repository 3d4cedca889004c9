// Every setting document in its stored form: the bytes each one is written as, that the reader
// takes them back unchanged, and the field and type names the reader's failures carry.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/biz/settings/doc_decoder.h"
#include "internal/biz/settings/doc_encoder.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::settings {
namespace {

namespace sys = ::api::duvevi_vovi::v1::system;

// Both results are plain strings, so a failure is stored as its message and shows up in the test
// output as a mismatch with the wanted bytes.
struct Written {
  std::string text;   // the document as written
  std::string again;  // want read back and written once more
};

// Runs two independent checks: doc is encoded, and want, not the text just encoded, is decoded and
// encoded again. An encoder that goes wrong therefore cannot hide or cause a reader failure.
template <class Doc>
Written Write(const Doc& doc, std::string_view want) {
  Written out;
  auto text = EncodeDoc(doc);
  // The prefix keeps an error from matching a wanted document, since those begin with a brace.
  out.text = text.ok() ? *text : "failed: " + text.error().message();
  Doc back;
  // An Error converts to true on failure. text is already filled by then, so the writer's result
  // is still compared when the reader refuses want.
  if (Error err = DecodeDoc(want, &back)) {
    out.again = "unread: " + err.message();
    return out;
  }
  // Comparing bytes stands in for comparing messages: a value the reader dropped or changed is
  // missing or different in this second text.
  auto again = EncodeDoc(back);
  out.again = again.ok() ? *again : "failed: " + again.error().message();
  return out;
}

// The comparison is byte for byte, so key order, escaping, number form and the absence of spaces
// are all part of the stored format.
TEST(SettingDocsTest, EachDocumentIsWrittenAsBeforeAndReadsBack) {
  struct Case {
    const char* what;
    // The documents have unrelated types, so each case hides its own behind a function that builds
    // the message and passes want on to Write.
    std::function<Written(std::string_view)> write;
    std::string want;
  } cases[] = {
      {"image",
       [](std::string_view want) {
         sys::ImageSet d;
         d.set_volume(10485760);
         // Enum values are written as numbers, not names. The 0 stays in the list, although a
         // single field that was never set is left out of the document.
         for (int t = 0; t <= 4; ++t) d.add_img_type(static_cast<sys::ImageSet::ImgType>(t));
         return Write(d, want);
       },
       R"({"volume":10485760,"img_type":[0,1,2,3,4]})"},
      {"image domains",
       [](std::string_view want) {
         // article_cover is left unset, so its key must not appear between atlas_cover and
         // person_cover.
         sys::ImageDomainSet d;
         d.set_movie_cover("https://img.例子.cn/m");
         d.set_atlas_cover("a\"q");
         d.set_person_cover("p<&>");
         d.set_atlas_content_cover("c");
         d.set_adv_cover("广告");
         return Write(d, want);
       },
       R"({"movie_cover":"https://img.例子.cn/m","atlas_cover":"a\"q",)"
       R"("person_cover":"p\u003c\u0026\u003e","atlas_content_cover":"c","adv_cover":"广告"})"},
      {"film data",
       [](std::string_view want) {
         sys::GetMovieSetReq d;
         d.set_interface_type(2);
         d.set_douban_movie_addr("http://m");
         d.set_douban_person_addr("http://p/人物");
         return Write(d, want);
       },
       R"({"interface_type":2,"douban_movie_addr":"http://m","douban_person_addr":"http://p/人物"})"},
      {"blank list",
       [](std::string_view want) {
         sys::BlankSet d;
         d.add_ip_list("127.0.0.1");
         // An empty entry in a list keeps its place as "", so the list still has three entries
         // after reading back.
         d.add_ip_list("");
         d.add_ip_list("::1");
         return Write(d, want);
       },
       R"({"ip_list":["127.0.0.1","","::1"]})"},
      {"base",
       [](std::string_view want) {
         sys::BaseConfSet d;
         d.set_cms_code("站点-01\"x");
         return Write(d, want);
       },
       R"({"cms_code":"站点-01\"x"})"},
      {"video collection",
       [](std::string_view want) {
         // put_in_time and title_replace are not set here, and want has no key for either.
         sys::CollectVideoSet d;
         d.set_sync_cover(1);
         d.set_update_type(2);
         d.set_random_popularity(500);
         d.add_random_play(1000);
         d.add_random_play(3000);
         d.add_random_score(6.5f);
         // 9.9 has no exact float form: widened to double it is about 9.8999996. The writer must
         // print the short form that belongs to the float, 9.9.
         d.add_random_score(9.9f);
         // The values need not be contiguous: 0, 1 and 6 are written just as they were added.
         for (int r : {0, 1, 6}) {
           d.add_put_rule(static_cast<sys::CollectVideoSet::VideoPutInRule>(r));
         }
         // The enumerators alias and tag are stored as 17 and 18, so renumbering them would change
         // the meaning of documents already stored.
         d.add_update_rule(sys::CollectVideoSet::alias);
         d.add_update_rule(sys::CollectVideoSet::tag);
         d.set_title_filter("广告|\"AD\"");
         return Write(d, want);
       },
       R"({"sync_cover":1,"update_type":2,"random_popularity":500,"random_play":[1000,3000],)"
       R"("random_score":[6.5,9.9],"put_rule":[0,1,6],"update_rule":[17,18],)"
       R"("title_filter":"广告|\"AD\""})"},
      {"atlas collection",
       [](std::string_view want) {
         sys::CollectAtlasSet d;
         d.set_put_in_time(3);
         // random_score holds whole numbers in this document and floats in the video one, so 1 and
         // 5 are written without a fraction.
         d.add_random_score(1);
         d.add_random_score(5);
         d.add_put_rule(sys::CollectAtlasSet::category);
         d.add_put_rule(sys::CollectAtlasSet::author);
         // resource is the enumerator with value 0, and as a list entry it is still written: the
         // rule reads [0,3].
         d.add_update_rule(sys::CollectAtlasSet::resource);
         d.add_update_rule(sys::CollectAtlasSet::intro);
         d.set_title_replace("图集");
         return Write(d, want);
       },
       R"({"put_in_time":3,"random_score":[1,5],"put_rule":[1,2],"update_rule":[0,3],)"
       R"("title_replace":"图集"})"},
      {"article collection",
       [](std::string_view want) {
         sys::CollectArticleSet d;
         d.set_sync_cover(1);
         d.set_put_in_time(1);
         // Negative numbers pass through unchanged, both in a single field and in a list, where 0
         // is kept as well.
         d.set_random_popularity(-7);
         d.add_random_play(0);
         d.add_random_play(-1);
         d.add_put_rule(sys::CollectArticleSet::name);
         // The C++ literal holds one backslash, which the document writes as two.
         d.set_title_filter("a\\b");
         d.set_title_replace("文章");
         return Write(d, want);
       },
       R"({"sync_cover":1,"put_in_time":1,"random_popularity":-7,"random_play":[0,-1],)"
       R"("put_rule":[0],"title_filter":"a\\b","title_replace":"文章"})"},
      {"person collection",
       [](std::string_view want) {
         sys::CollectPersonSet d;
         d.set_sync_cover(2);
         d.set_random_popularity(9);
         d.add_random_views(1000);
         d.add_random_views(3000);
         d.add_put_rule(sys::CollectPersonSet::name);
         d.add_put_rule(sys::CollectPersonSet::gender);
         d.add_update_rule(sys::CollectPersonSet::person_img);
         // person_img and person_info are stored as 0 and 20, and gender above as 2.
         d.add_update_rule(sys::CollectPersonSet::person_info);
         d.set_title_filter("演员");
         // The line break in the value becomes the two characters \n in the document, so the
         // stored text stays on one line.
         d.set_title_replace("x\ny");
         return Write(d, want);
       },
       R"({"sync_cover":2,"random_popularity":9,"random_views":[1000,3000],"put_rule":[0,2],)"
       R"("update_rule":[0,20],"title_filter":"演员","title_replace":"x\ny"})"},
      {"preferences",
       [](std::string_view want) {
         sys::PreferencesSetReq d;
         // The value is itself JSON but is stored as a string: its quotes are escaped, and it does
         // not become a nested object.
         d.set_set(R"({"theme":"暗色"})");
         return Write(d, want);
       },
       R"({"set":"{\"theme\":\"暗色\"}"})"},
      {"custom set as added",
       [](std::string_view want) {
         sys::AddCustomSetReq d;
         d.set_title("站点");
         d.set_logo("/l.png");
         d.set_icon("/i.png");
         d.set_logo_shape(2);
         return Write(d, want);
       },
       R"({"title":"站点","logo":"/l.png","icon":"/i.png","logo_shape":2})"},
      {"custom set as updated",
       [](std::string_view want) {
         sys::UpdateCustomSetReq d;
         // This id is above 2^53, so a reader that went through double would change its last
         // digits. It is also written as a bare number, where protobuf's own JSON mapping would
         // quote an int64.
         d.set_id(1234567890123456789);
         d.set_title("t\"");
         d.set_icon("i");
         d.set_status(1);
         d.set_create_at(1700000000);
         return Write(d, want);
       },
       R"({"id":1234567890123456789,"title":"t\"","icon":"i","status":1,"create_at":1700000000})"},
  };
  for (const auto& c : cases) {
    // The same want serves as the expected text and as the reader's input.
    const Written got = c.write(c.want);
    EXPECT_EQ(got.text, c.want) << c.what;
    EXPECT_EQ(got.again, c.want) << c.what;
  }
}

// Fields at their defaults leave no key behind, and reading {} sets nothing that a second write
// would show.
TEST(SettingDocsTest, EveryDocumentWithNothingSetIsAnEmptyObject) {
  std::vector<std::pair<const char*, Written>> docs = {
      {"image", Write(sys::ImageSet(), "{}")},
      {"image domains", Write(sys::ImageDomainSet(), "{}")},
      {"film data", Write(sys::GetMovieSetReq(), "{}")},
      {"blank list", Write(sys::BlankSet(), "{}")},
      {"base", Write(sys::BaseConfSet(), "{}")},
      {"video collection", Write(sys::CollectVideoSet(), "{}")},
      {"atlas collection", Write(sys::CollectAtlasSet(), "{}")},
      {"article collection", Write(sys::CollectArticleSet(), "{}")},
      {"person collection", Write(sys::CollectPersonSet(), "{}")},
      {"preferences", Write(sys::PreferencesSetReq(), "{}")},
      {"custom set as added", Write(sys::AddCustomSetReq(), "{}")},
      {"custom set as updated", Write(sys::UpdateCustomSetReq(), "{}")},
  };
  for (const auto& [what, got] : docs) {
    EXPECT_EQ(got.text, "{}") << what;
    EXPECT_EQ(got.again, "{}") << what;
  }
}

// What the reader says about an object given where field key of the document expects type.
template <class Doc>
std::function<std::string(const std::string&)> Refusal() {
  // For the key volume the reader gets {"volume":{}}. An object fits none of the number, string or
  // list fields listed in the test below, so one input provokes the type error for all of them.
  return [](const std::string& key) {
    Doc doc;
    Error err = DecodeDoc(R"({")" + key + R"(":{}})", &doc);
    // "read" marks success and differs from the expected messages, which all begin with "cannot
    // unmarshal".
    return err ? err.message() : std::string("read");
  };
}

// The whole message is compared. For the first field it is "cannot unmarshal object into field
// ImageSet.volume of type int32".
TEST(SettingDocsTest, ReadFailuresNameTheDocumentFieldAndType) {
  struct Case {
    const char* doc;
    std::function<std::string(const std::string&)> refusal;
    // Lists carry a [] prefix, and enums go by their short name without the enclosing message, as
    // in []ImgType.
    std::vector<std::pair<std::string, std::string>> fields;  // key, type
  } cases[] = {
      {"ImageSet", Refusal<sys::ImageSet>(), {{"volume", "int32"}, {"img_type", "[]ImgType"}}},
      {"ImageDomainSet",
       Refusal<sys::ImageDomainSet>(),
       {{"movie_cover", "string"},
        {"atlas_cover", "string"},
        {"article_cover", "string"},
        {"person_cover", "string"},
        {"atlas_content_cover", "string"},
        {"adv_cover", "string"}}},
      {"GetMovieSetReq",
       Refusal<sys::GetMovieSetReq>(),
       {{"interface_type", "int32"},
        {"douban_movie_addr", "string"},
        {"douban_person_addr", "string"},
        {"douban_cover_addr", "string"}}},
      {"BlankSet", Refusal<sys::BlankSet>(), {{"ip_list", "[]string"}}},
      {"BaseConfSet", Refusal<sys::BaseConfSet>(), {{"cms_code", "string"}}},
      {"CollectVideoSet",
       Refusal<sys::CollectVideoSet>(),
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
       Refusal<sys::CollectAtlasSet>(),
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
       Refusal<sys::CollectArticleSet>(),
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
       Refusal<sys::CollectPersonSet>(),
       {{"sync_cover", "int32"},
        {"random_popularity", "int32"},
        {"random_views", "[]int32"},
        {"put_rule", "[]PersonPutInRule"},
        {"update_rule", "[]PersonUpdateRule"},
        {"title_filter", "string"},
        {"title_replace", "string"}}},
      {"PreferencesSetReq", Refusal<sys::PreferencesSetReq>(), {{"set", "string"}}},
      {"UpdateCustomSetReq",
       Refusal<sys::UpdateCustomSetReq>(),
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
      EXPECT_EQ(c.refusal(key), "cannot unmarshal object into field " + std::string(c.doc) + "." +
                                    key + " of type " + type);
    }
    // A key in another letter case names no field.
    std::string upper = c.fields.front().first;
    // toupper is undefined for negative values other than EOF, and char may be signed, hence the
    // cast to unsigned char.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // VOLUME with an object value is accepted where volume is refused: keys match by exact case,
    // and an unknown key is skipped whatever its value.
    EXPECT_EQ(c.refusal(upper), "read") << c.doc;
  }
}

}  // namespace
}  // namespace lr::settings
