// Golden replies of the front-end API: keys in declaration order, 64-bit fields quoted and
// 32-bit ones bare, scores as their shortest text, empty lists and zero totals written out,
// absent records as null.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/app/app.pb.h"
#include "lumenreel/v1/app/entity.pb.h"

namespace lr::apptest {
namespace {

namespace app = ::api::duvevi_vovi::v1::app;
using contract::PrintReply;

// Stored scores are tenfold; the reply carries them divided in single precision.
float Score(int stored) {
  // The cast comes before the division, which would otherwise be done on integers: 83 gives 8.3
  // here, not 8.
  return static_cast<float>(stored) / 10.0f;
}

// Sets each key that kFilledVideo lists. Most values differ from one another, so two fields
// written under each other's key would change the text. Origin, status and publish_status share
// the value 1 and are told apart by their place and by which of them are quoted.
app::Video FilledVideo() {
  app::Video v;
  v.set_id(1);
  v.set_name("长夜");
  v.set_name_alias("alias");
  v.set_categ_id(4);
  v.set_categ_name("电影");
  v.set_subcateg_id(6);
  v.set_subcateg_name("动作");
  v.set_introduction("intro");
  v.set_cover_horizontal("h.jpg");
  v.set_cover_vertical("v.jpg");
  v.set_origin(1);
  v.set_status(1);
  v.set_area("大陆");
  v.set_area_id(15);
  v.set_year("2024");
  v.set_lang("国语");
  v.set_publish_status(1);
  v.set_actors("A,B");
  v.set_directors("D");
  v.set_release_date("2024-01-02");
  v.set_episode("3");
  v.set_episode_total("10");
  v.set_duration("45");
  v.set_score_douban(Score(83));
  // A zero score is set on purpose: the golden text must still hold the key, as a bare 0.
  v.set_score_imdb(Score(0));
  v.set_note("note");
  v.set_play_url("[]");
  v.set_highlight("hl");
  v.set_price(30);
  v.set_price_type(2);
  v.set_site_id(7);
  v.set_popularity(33);
  v.set_score(Score(100));
  v.set_tags("t1,t2");
  v.set_keywords("k");
  v.set_created_at(1700000000);
  v.set_updated_at(1700000001);
  v.set_name_eng("Long Night");
  return v;
}

// The adjacent literals join into one string with nothing between them, and the comparison is
// exact, so a stray space or a moved key fails it. Two tests use it: the golden table and the
// check of the encoder's default format.
const char* const kFilledVideo =
    R"({"id":"1","name":"长夜","name_alias":"alias","categ_id":"4","categ_name":"电影",)"
    R"("subcateg_id":"6","subcateg_name":"动作","introduction":"intro",)"
    R"("cover_horizontal":"h.jpg","cover_vertical":"v.jpg","Origin":"1","status":1,)"
    R"("area":"大陆","area_id":"15","year":"2024","lang":"国语","publish_status":"1",)"
    R"("actors":"A,B","directors":"D","release_date":"2024-01-02","episode":"3",)"
    R"("episode_total":"10","duration":"45","score_douban":8.3,"score_imdb":0,"note":"note",)"
    R"("play_url":"[]","highlight":"hl","price":"30","price_type":"2","site_id":"7",)"
    R"("popularity":"33","score":10,"tags":"t1,t2","keywords":"k","created_at":"1700000000",)"
    R"("updated_at":"1700000001","name_eng":"Long Night"})";

// The subcategory, introduction, covers, popularity and timestamps stay unset, so the golden text
// shows how defaults look: "" for a text and "0" for a 64-bit number. The recommendation case
// nests this same article.
app::Article FilledArticle() {
  app::Article a;
  a.set_id(2);
  a.set_name("a");
  a.set_categ_id(3);
  a.set_publish_status(1);
  a.set_price(8);
  a.set_price_type(1);
  a.set_author("au");
  a.set_status(1);
  a.set_chapter_count(15);
  a.set_site_id(7);
  return a;
}

// Only numbers are set, and origin is left alone, so the expected text carries it as a bare 0
// between the covers and the chapter count.
app::Picture FilledPicture() {
  app::Picture p;
  p.set_id(3);
  p.set_publish_status(1);
  p.set_price_type(1);
  p.set_status(1);
  p.set_chapter_count(2);
  p.set_picture_count(9);
  return p;
}

// Every number here is different, so a value under the wrong key shows up. The three section site
// ids are set last, yet the expected text has them right after style. The data field is a string
// that happens to hold JSON, so its quotes come out escaped instead of forming a nested object.
app::Template FilledTemplate() {
  app::Template t;
  t.set_id(1);
  t.set_name("n");
  t.set_style("s");
  t.set_adv_lib_id(5);
  t.set_site_id(6);
  t.set_created_at(7);
  t.set_data("{\"a\":1}");
  t.set_updated_at(10);
  t.set_video_site_id(21);
  t.set_article_site_id(22);
  t.set_picture_site_id(23);
  return t;
}

// The two times differ (updated 5, created 6), which lets the expected text prove which key is
// written first.
app::VideoOption Option(const std::string& key, const std::string& value) {
  app::VideoOption o;
  o.set_id(1);
  o.set_key(key);
  o.set_value(value);
  o.set_site_id(7);
  o.set_updated_at(5);
  o.set_created_at(6);
  return o;
}

// Totals 11 to 14 tie each list to its key: if hot and free were swapped, 12 and 13 would change
// places. They are set by hand and do not follow the list sizes; the latest list holds one article
// and reports 11.
app::ArticleRecommendRes FilledArticleRecommend() {
  app::ArticleRecommendRes r;
  *r.mutable_latest_list()->add_list() = FilledArticle();
  r.mutable_latest_list()->set_total(11);
  r.mutable_hot_list()->set_total(12);
  r.mutable_free_list()->set_total(13);
  r.mutable_category_list()->set_total(14);
  return r;
}

// Calling a mutable accessor is enough to make a sub-message present, so the three lists print as
// an empty list with total "0". Nothing touches year, so it stays absent and prints as null.
app::VideoFilterRes FilterWithoutYear() {
  app::VideoFilterRes r;
  r.mutable_area_list();
  r.mutable_types_list();
  r.mutable_sub_category_list();
  *r.mutable_lang() = Option("lang", "国语,英语");
  return r;
}

// The latest and hot lists are sub-messages and must be made present to print as objects. The
// category and album lists are repeated fields, which have no absent state, so they print as []
// without being touched.
app::VideoRecommendRes EmptyVideoRecommend() {
  app::VideoRecommendRes r;
  r.mutable_latest_list();
  r.mutable_hot_list();
  return r;
}

// The first group has a category and no videos, the second has one video with only its id set.
// Both must appear in the reply, the first with "video_list":[].
app::ActorWithVideoRes GroupsOneEmpty() {
  app::ActorWithVideoRes r;
  auto* a = r.add_list();
  a->mutable_category()->set_id(1);
  auto* b = r.add_list();
  b->mutable_category()->set_id(2);
  b->add_video_list()->set_id(9);
  return r;
}

// One entry with a total of 57: the total is a field of its own and is not worked out from the
// entries.
app::PersonCategList PersonCategs() {
  app::PersonCategList l;
  auto* c = l.add_list();
  c->set_id(1);
  c->set_name("男演员");
  c->set_status(1);
  c->set_site_id(7);
  c->set_order(3);
  c->set_created_at(8);
  c->set_updated_at(9);
  l.set_total(57);
  return l;
}

// The price is the four-letter text null, so the golden must show it in quotes, distinct from the
// JSON null used for absent records.
app::Album FilledAlbum() {
  app::Album a;
  a.set_id(1);
  a.set_module(1);
  a.set_name("合集");
  a.set_order(4);
  a.set_status(1);
  a.set_position(3);
  a.set_price("null");
  a.set_price_type(1);
  a.set_site_id(7);
  return a;
}

// The json member is printed while the table is being built, so the loop only compares two
// strings, and what is the label that tells a failing row apart.
struct Golden {
  const char* what;
  std::string json;
  std::string want;
};

TEST(AppReply, GoldenJson) {
  // Expected texts are written out by hand except where a message is nested: those rows insert
  // PrintReply of the inner message. For the article recommendation that inner text is itself
  // pinned by the article row, so the outer row checks the wrapping keys, their order and the
  // totals.
  const std::vector<Golden> cases = {
      {"a filled video: Origin between cover_vertical and status, 64-bit publish and price "
       "types quoted, scores divided",
       PrintReply(FilledVideo()), kFilledVideo},
      {"an article writes its publish status and price type as numbers",
       PrintReply(FilledArticle()),
       R"({"id":"2","name":"a","categ_id":"3","categ_name":"","subcateg_id":"0",)"
       R"("subcateg_name":"","publish_status":1,"price":"8","price_type":1,"author":"au",)"
       R"("status":1,"introduction":"","cover_vertical":"","cover_horizontal":"",)"
       R"("chapter_count":"15","popularity":"0","tags":"","keywords":"","site_id":"7",)"
       R"("created_at":"0","updated_at":"0"})"},
      {"an atlas likewise, with origin always 0", PrintReply(FilledPicture()),
       R"({"id":"3","name":"","categ_id":"0","categ_name":"","subcateg_id":"0",)"
       R"("subcateg_name":"","publish_status":1,"price":"0","price_type":1,"author":"",)"
       R"("status":1,"introduction":"","cover_vertical":"","cover_horizontal":"","origin":0,)"
       R"("chapter_count":"2","picture_count":"9","popularity":"0","tags":"","keywords":"",)"
       R"("site_id":"0","created_at":"0","updated_at":"0"})"},
      {"an album's price type is a number and its price a text", PrintReply(FilledAlbum()),
       R"({"id":"1","module":1,"name":"合集","order":"4","status":1,"position":3,)"
       R"("price":"null","price_type":1,"site_id":"7","created_at":"0","updated_at":"0"})"},
      {"a person category's status is quoted; the list total counts before paging",
       PrintReply(PersonCategs()),
       R"({"list":[{"id":"1","name":"男演员","status":"1","site_id":"7","order":"3",)"
       R"("created_at":"8","updated_at":"9"}],"total":"57"})"},
      {"template keys follow the declaration, not the numbers", PrintReply(FilledTemplate()),
       R"({"id":"1","name":"n","style":"s","video_site_id":"21","article_site_id":"22",)"
       R"("picture_site_id":"23","adv_lib_id":"5","site_id":"6","data":"{\"a\":1}",)"
       R"("updated_at":"10","created_at":"7"})"},
      {"an option list writes created_at before updated_at", PrintReply(Option("year", "2024")),
       R"({"id":"1","key":"year","value":"2024","site_id":"7","created_at":"6",)"
       R"("updated_at":"5"})"},
      {"article recommendation: latest, hot, free, category", PrintReply(FilledArticleRecommend()),
       std::string(R"({"latest_list":{"list":[)") + PrintReply(FilledArticle()) +
           R"(],"total":"11"},"hot_list":{"list":[],"total":"12"},)"
           R"("free_list":{"list":[],"total":"13"},"category_list":{"list":[],"total":"14"}})"},
      {"a filter without a year option writes year as null", PrintReply(FilterWithoutYear()),
       R"({"area_list":{"list":[],"total":"0"},"types_list":{"list":[],"total":"0"},)"
       R"("sub_category_list":{"list":[],"total":"0"},"year":null,)"
       R"("lang":{"id":"1","key":"lang","value":"国语,英语","site_id":"7","created_at":"6",)"
       R"("updated_at":"5"}})"},
      {"an empty home page still writes every key", PrintReply(EmptyVideoRecommend()),
       R"({"latest_list":{"list":[],"total":"0"},"hot_list":{"list":[],"total":"0"},)"
       R"("category_list":[],"album_list":[]})"},
      {"a group left empty by the offset writes an empty video list", PrintReply(GroupsOneEmpty()),
       std::string(R"({"list":[{"category":{"id":"1","module":0,"name":"","cover":"",)"
                   R"("parent_id":"0","order":"0","status":0,"site_id":"0","position":0,)"
                   R"("created_at":"0","updated_at":"0"},"video_list":[]},)"
                   R"({"category":{"id":"2","module":0,"name":"","cover":"","parent_id":"0",)"
                   R"("order":"0","status":0,"site_id":"0","position":0,"created_at":"0",)"
                   R"("updated_at":"0"},"video_list":[)") +
           PrintReply([] {
             // Only the id is set, and the expected side is printed by the same encoder, so this
             // row pins where a video sits inside its group and leaves the keys of a video to the
             // filled video row.
             app::Video v;
             v.set_id(9);
             return v;
           }()) +
           "]}]}"},
      {"a detail reply whose parts are absent writes them as null", PrintReply(app::GetVideoRes()),
       R"({"video":null,"like_list":null,"extra":null})"},
      {"a cast entry with every value at zero", PrintReply(app::Role()),
       R"({"id":"0","name":"","person_name":"","type":"0","cover":"","cover_type":0,)"
       R"("role_id":"0"})"},
      {"a summary", PrintReply(app::ResourceBasicRes()),
       R"({"id":"0","name":"","cover":"","price_type":"0","price":"0"})"},
      {"a popularity record", PrintReply(app::Extra()),
       R"({"id":"0","res_id":"0","module":0,"pop_star":"0","pop_score":"0","pop_total":"0",)"
       R"("pop_view":"0","pop_like":"0","pop_dislike":"0","pop_collection":"0",)"
       R"("pop_share_count":"0","created_at":"0","updated_at":"0"})"},
      {"a popularity report answers the empty object", PrintReply(app::UpdatePopularityRes()),
       "{}"},
      {"an empty summary list", PrintReply(app::ResourceBasicListRes()), R"({"list":[]})"},
  };
  // EXPECT lets the loop go on, so one run reports every reply that differs.
  for (const Golden& c : cases) EXPECT_EQ(c.json, c.want) << c.what;
}

// Scores reach the client as the shortest text of the divided single-precision value.
TEST(AppReply, ScoresAsShortestText) {
  struct Case {
    int stored;
    std::string text;
  };
  // The values cover whole results (0, 100), results below one (1, 7) and fractions that single
  // precision cannot hold exactly. Stored 83 divides to about 8.30000019, yet must print as 8.3,
  // the shortest text that reads back as the same float; widening it to double before printing
  // would expose the extra digits.
  const std::vector<Case> cases = {{83, "8.3"}, {0, "0"},    {100, "10"}, {1, "0.1"},
                                   {99, "9.9"}, {75, "7.5"}, {7, "0.7"}};
  // All three score fields get the same value, so each is checked with each sample.
  for (const Case& c : cases) {
    app::Video v;
    v.set_score_douban(Score(c.stored));
    v.set_score_imdb(Score(c.stored));
    v.set_score(Score(c.stored));
    const std::string json = PrintReply(v);
    // The comma closes the match: without it 8.3 would also be found in 8.30000019, and 0 in 0.1.
    // It can be relied on because another key follows each of the three scores. The quotes around
    // the key keep "score" from matching inside "score_douban".
    for (const char* key : {"\"score_douban\":", "\"score_imdb\":", "\"score\":"}) {
      EXPECT_NE(json.find(std::string(key) + c.text + ","), std::string::npos)
          << c.stored << " " << key << " in " << json;
    }
  }
}

// The reply encoder writes the same text with the JSON content type when nothing else is
// accepted.
TEST(AppReply, EncodedAsJsonByDefault) {
  // An empty header, a wildcard and a type that is no message format must all end in JSON. A media
  // type the encoder supports would not belong in this list.
  for (const char* accept : {"", "*/*", "text/html"}) {
    const contract::Encoded e = contract::EncodeReply(accept, app::UpdatePopularityRes());
    EXPECT_EQ(e.content_type, "application/json") << accept;
    EXPECT_EQ(e.body, "{}") << accept;
    // The same exact text as from PrintReply, so the HTTP path adds no spacing and does not escape
    // the Chinese characters.
    EXPECT_EQ(contract::EncodeReply(accept, FilledVideo()).body, kFilledVideo) << accept;
  }
}

}  // namespace
}  // namespace lr::apptest
