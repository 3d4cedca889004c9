// The harvest over the real repositories on every engine, against a scripted seed site and
// Douban gateway on loopback: paging, the treatment of each film by the source's data handling
// and the request's scope, the detail and log rows, and the source released at the end.
#include "internal/biz/collect_harvest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "internal/data/sql_collect_repo.h"
#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_person_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/util/playurl/play_url_json.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"
#include "tests/unit/internal/biz/collect_harvest/harvest_fixture.h"

namespace lr::biz {
namespace {

using lr::testing::FakeSeedSite;
using lr::testing::Reply;
using lr::testing::SeedFilm;

// The binding JSON in BoundBoth and in the tests spells these ids out as 300 and 301, so a change
// here has to be repeated there.
constexpr int64_t kCateg = 300;
constexpr int64_t kSubcateg = 301;

// Calls the Harvester directly, without a runner, so a test can read the tables as soon as
// HandingVideo returns.
class HarvestTest : public HarvestFixture {
 protected:
  void SetUp() override {
    HarvestFixture::SetUp();
    // GTEST_SKIP and a fatal assertion leave only the function they stand in, so a skipped or
    // failed base set-up still comes back here; going on would build on a data_ that may not be
    // there.
    if (IsSkipped() || HasFatalFailure()) return;
    video_repo_ = data::NewVideoRepo(data_);
    HarvestDeps deps = HarvestRepos();
    deps.video_repo = video_repo_;
    deps.random = &random_;
    harvester_ = std::make_unique<Harvester>(std::move(deps));

    Add(Categ(kCateg, 0, "电影"));
    Add(Categ(kSubcateg, kCateg, "动作"));
  }

  static model::Categ Categ(int64_t id, int64_t parent, const std::string& name) {
    model::Categ c;
    c.id = id;
    c.module = 1;
    c.name = name;
    c.parent_id = parent;
    c.status = 1;
    c.site_id = kSite;
    return c;
  }

  // A stored source at status 3 whose films of "电影"/"动作" are bound as binds says.
  model::Collect Source(int32_t data_handing, const std::string& binds = "null") {
    // The row is stored and the same values are returned, because HandingVideo takes the source as
    // an argument while the release at its end is read from the table.
    model::Collect c;
    c.id = kSource;
    c.name = "种子站";
    c.resource_type = 1;
    c.content_type = 1;
    c.video_resource_type = "[3]";
    c.collect_addr = seed_.Address();
    c.data_handing = data_handing;
    c.site_id = kSite;
    c.site_name = "站点";
    c.status = 3;
    c.category_bind = binds;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The result of
    // AddCollect converts to true on an error.
    EXPECT_FALSE(collect_repo_->AddCollect(Ctx(), c));
    return c;
  }

  // One entry binds both levels, so the default categories of Film end at 300 and 301.
  static std::string BoundBoth() {
    return R"([{"origin_category":"电影","site_category_id":300,"origin_sub_category":"动作","site_sub_category_id":301}])";
  }

  // Scope 2 takes only films with a binding. A coin set of {5} ends as price 5 with price type 2,
  // an empty one as price 0 with price type 1.
  static HarvestCmd Request(int32_t scope = 1, std::vector<int32_t> coins = {}) {
    HarvestCmd req;
    req.collect_id = kSource;
    req.distribute_type = 1;
    req.collect_scope = scope;
    req.coin_set = std::move(coins);
    return req;
  }

  // The file id follows from the name, so films of one name share it: Film("dup") has id-dup
  // whatever its categories. The default gives two play lines of one path each.
  static SeedSiteFilm Film(const std::string& name, const std::string& categ = "电影",
                           const std::string& sub = "动作",
                           std::vector<std::pair<std::string, std::string>> lines = {
                               {"L1", "/a/1.m3u8"}, {"L2", "/b/1.m3u8"}}) {
    SeedSiteFilm f;
    f.file_id = "id-" + name;
    f.film_name = name;
    f.film_category = categ;
    f.film_sub_category = sub;
    for (auto& [n, p] : lines) {
      SeedSitePlayLine& l = f.play_line_list.emplace_back();
      l.play_line_name = n;
      l.play_path = p;
    }
    return f;
  }

  static std::string AsText(const db::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return "";
  }
  // Takes a number as integer, double or text, so one assertion works whichever form an engine
  // returns. NULL and text that does not start with a number give 0, so a 0 does not prove a
  // stored 0.
  static int64_t AsInt(const db::Value& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return std::atoll(s->c_str());
    return 0;
  }

  // The data type is 1 for an add and 2 for an update. Status 1 means done and 2 refused or
  // failed, in which case the remark says why.
  struct DetailRow {
    std::string name;
    int64_t data_type = 0;
    int64_t status = 0;
    std::string remark;
  };
  // Rows come by id, and the tests rely on it: details[0] belongs to the film handled first. Rows
  // of earlier runs in the same test are included.
  std::vector<DetailRow> Details() {
    std::vector<DetailRow> out;
    for (auto& r : Rows("SELECT f_resource_name, data_type, status, remark FROM t_collect_detail "
                        "ORDER BY f_id")) {
      // Filled by position, so the columns of the SELECT and the fields of DetailRow have to stay
      // in the same order.
      out.push_back({AsText(r[0]), AsInt(r[1]), AsInt(r[2]), AsText(r[3])});
    }
    return out;
  }

  // The harvester's deps hold the address of random_. Members are destroyed in reverse order of
  // declaration, so random_ has to stay above harvester_ to outlive it.
  HarvestRandom random_{7};
  std::shared_ptr<repo::VideoRepo> video_repo_;
  std::unique_ptr<Harvester> harvester_;
};

// 150 films in pages of 100 make a full page, a page of 50 and a third request at offset 200, past
// the last film: a short page does not by itself end the paging.
TEST_P(HarvestTest, PagesOfAHundredUntilTheTotalAndAFailedPageKeepsWhatCame) {
  std::vector<SeedFilm> films;
  for (int i = 0; i < 150; ++i) films.push_back({.id = "f" + std::to_string(i)});
  seed_.SetFilms(films);
  const SeedUrl url = SeedUrl::Make(seed_.Address(), kSeedCollectingPath, {3}, "");
  EXPECT_EQ(harvester_->GatherFilmPages(Ctx(), url).size(), 150u);
  std::vector<std::string> offsets;
  for (const auto& r : seed_.CollectingRequests()) {
    offsets.push_back(FakeSeedSite::QueryValue(r.Query(), "offset").value_or("?") + "/" +
                      FakeSeedSite::QueryValue(r.Query(), "limit").value_or("?"));
  }
  EXPECT_EQ(offsets, (std::vector<std::string>{"0/100", "100/100", "200/100"}));

  FakeSeedSite failing;
  films.resize(300);
  for (int i = 150; i < 300; ++i) films[static_cast<size_t>(i)].id = "f" + std::to_string(i);
  failing.SetFilms(films);
  // The page at offset 100 fails, so the films of the first page are returned and offset 200 is
  // not asked for: 100 films and 2 requests, though the site holds 300.
  failing.FailPageAt(100, Reply(500, "down"));
  auto got = harvester_->GatherFilmPages(
      Ctx(), SeedUrl::Make(failing.Address(), kSeedCollectingPath, {3}, ""));
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(got.front().file_id, "f0");
  EXPECT_EQ(failing.CollectingRequests().size(), 2u);

  FakeSeedSite empty;
  EXPECT_TRUE(
      harvester_
          ->GatherFilmPages(Ctx(), SeedUrl::Make(empty.Address(), kSeedCollectingPath, {3}, ""))
          .empty());
  EXPECT_EQ(empty.CollectingRequests().size(), 1u);
}

// The first run finds no video and adds one, the second finds it and updates it. Nothing is
// cleared between them, so the counts at the end cover both.
TEST_P(HarvestTest, AddsThenUpdatesAndReleasesTheSource) {
  const model::Collect source = Source(1, BoundBoth());
  harvester_->HandingVideo(Ctx(), {Film("片一")}, source, Request(1, {5}));

  auto v = video_repo_->GetVideoByCmd(Ctx(), {.name = "片一", .site_id = kSite});
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->categ_id, kCateg);
  EXPECT_EQ(v->subcateg_id, kSubcateg);
  EXPECT_EQ(v->categ_name, "电影");
  EXPECT_EQ(v->status, 1);
  EXPECT_EQ(v->price, 5);
  EXPECT_EQ(v->price_type, 2);
  // Lines are numbered from 1 in the order of the film, and the single path of each becomes 第1集.
  // The text is compared whole, so the order of the keys matters too.
  EXPECT_EQ(v->play_url,
            R"([{"number":1,"name":"L1","urls":[{"name":"第1集","url":"/a/1.m3u8","order":1}]},)"
            R"({"number":2,"name":"L2","urls":[{"name":"第1集","url":"/b/1.m3u8","order":1}]}])");
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = ? AND f_module = 1 AND f_pop_compensated = 2",
                       {db::Value(v->id)}),
            1);
  // The Douban search asked for the name.
  ASSERT_EQ(douban_.Requests().size(), 1u);
  EXPECT_EQ(douban_.Requests()[0].target, "/movie?key=%E7%89%87%E4%B8%80&offset=0&limit=1");

  // A second run with a new path on L1 and no coins: an update of the same video.
  harvester_->HandingVideo(Ctx(), {Film("片一", "电影", "动作", {{"L1", "/a/2.m3u8"}})}, source,
                           Request(1, {}));
  auto u = video_repo_->GetVideoByCmd(Ctx(), {.name = "片一", .site_id = kSite});
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u->id, v->id);
  // An update writes the price afresh: without coins the earlier price 5 falls back to 0 and the
  // type from 2 to 1.
  EXPECT_EQ(u->price, 0);
  EXPECT_EQ(u->price_type, 1);
  auto sources = playurl::Decode(u->play_url);
  ASSERT_TRUE(sources.ok());
  // L2 stays although the second film does not carry it, and /a/2.m3u8 joins L1 behind /a/1.m3u8
  // as its second episode.
  ASSERT_EQ(sources->size(), 2);
  ASSERT_EQ((*sources)[0].urls_size(), 2);
  EXPECT_EQ((*sources)[0].urls(1).name(), "第2集");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE f_deleted_at = 0"), 1);
  EXPECT_EQ(douban_.Requests().size(), 1u) << "an update asks Douban nothing";

  const auto details = Details();
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0].data_type, 1);
  EXPECT_EQ(details[0].status, 1);
  EXPECT_EQ(details[0].remark, "");
  EXPECT_EQ(details[1].data_type, 2);
  EXPECT_EQ(details[1].status, 1);
  // Each run writes its own log row counting its one film, hence two rows with f_success = 1
  // rather than one with 2.
  EXPECT_EQ(
      Int("SELECT COUNT(*) FROM t_collect_log WHERE f_collect_id = ? AND f_success = 1 AND "
          "f_failed = 0 AND f_resource_name = ? AND f_site_name = ?",
          {db::Value(kSource), db::Value(std::string("种子站")), db::Value(std::string("站点"))}),
      2);
  // Every detail belongs to a stored run.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_detail d WHERE NOT EXISTS (SELECT 1 FROM "
                "t_collect_log l WHERE l.f_id = d.f_log_id)"),
            0);
  // Source stored the row at status 3, so status 1 here shows the release at the end of a run.
  EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {db::Value(kSource)}), 1);
  EXPECT_GT(Int("SELECT f_collect_time FROM t_collect WHERE f_id = ?", {db::Value(kSource)}), 0);
}

// Each case harvests one film and expects one detail row, whether or not the film is stored. A
// refusal keeps the data type of the source's handling: 1 for add-only although a video was found,
// 2 for update-only although none was.
TEST_P(HarvestTest, RefusalsAndFailuresAreRecordedPerFilm) {
  // An existing video of the site for the add-only source.
  model::Video existing;
  existing.id = 42;
  existing.name = "旧片";
  existing.site_id = kSite;
  existing.categ_id = kCateg;
  existing.subcateg_id = kSubcateg;
  ASSERT_FALSE(video_repo_->AddVideo(Ctx(), &existing));

  struct Case {
    const char* name;
    int32_t data_handing;
    std::string binds;
    int32_t scope;
    SeedSiteFilm film;
    int64_t data_type;
    int64_t status;
    // Empty means that the remark itself has to be empty; otherwise this text has to occur
    // somewhere in it.
    std::string remark_part;
  };
  const std::vector<Case> cases = {
      {"add only and the video exists", 2, BoundBoth(), 1, Film("旧片"), 1, 2,
       "视频已存在，只新增"},
      {"update only and no video", 3, BoundBoth(), 1, Film("新片"), 2, 2,
       "视频不存在，只更新已有影片"},
      {"bound only and nothing bound", 1, "null", 2, Film("散片"), 1, 2, "分类未绑定"},
      {"bound only and the sub-category bound", 1,
       R"([{"origin_category":"电影","origin_sub_category":"动作","site_sub_category_id":301}])", 2,
       Film("半绑"), 1, 1, ""},
      {"a bound category that is gone", 1, R"([{"origin_category":"电影","site_category_id":999}])",
       1, Film("孤片"), 1, 2, "message = 分类不存在"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Source adds the same id in every case, so the old row has to go first, and the details go so
    // that the one row read belongs to this case. t_collect_log is kept for the total after the
    // loop.
    Exec("DELETE FROM t_collect");
    Exec("DELETE FROM t_collect_detail");
    harvester_->HandingVideo(Ctx(), {c.film}, Source(c.data_handing, c.binds), Request(c.scope));
    const auto details = Details();
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].name, c.film.film_name);
    EXPECT_EQ(details[0].data_type, c.data_type);
    EXPECT_EQ(details[0].status, c.status);
    if (c.remark_part.empty()) {
      EXPECT_EQ(details[0].remark, "");
    } else {
      EXPECT_NE(details[0].remark.find(c.remark_part), std::string::npos) << details[0].remark;
    }
    EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {db::Value(kSource)}), 1);
  }
  // A binding of the sub-category alone is enough for scope 2.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE f_deleted_at = 0 AND f_name = ?",
                {db::Value(std::string("半绑"))}),
            1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE f_deleted_at = 0 AND f_name IN (?, ?, ?)",
                {db::Value(std::string("新片")), db::Value(std::string("散片")),
                 db::Value(std::string("孤片"))}),
            0);
  // Counted over all five cases: 旧片, 新片, 散片 and 孤片 fail, 半绑 succeeds.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_log WHERE f_failed = 1 AND f_success = 0"), 4);
}

TEST_P(HarvestTest, ADoubanFilmCompletesTheNewVideo) {
  douban_.On(
      "GET", "/movie",
      Reply(200, R"({"count":1,"movies":[{"doubanID":"88","rating":"7.5","year":"2001",)"
                 R"("summary":" 好 ","cover":"http://remote/c.jpg","numEpisode":12,)"
                 R"("directors":[{"name":"导演 Dao"}],"casts":[{"name":"甲"},{"name":"乙"}]}]})"));
  // Has to be stored before the harvest. With these values the cover keeps its remote address at
  // type 2 and the popularity ends above 0.
  model::SystemConfig set;
  set.id = 1;
  set.name = "collect_video";
  set.config_type = 7;
  set.value = R"({"sync_cover":2,"random_popularity":1})";
  Add(set);
  harvester_->HandingVideo(Ctx(), {Film("豆片")}, Source(1, BoundBoth()), Request());
  auto v = video_repo_->GetVideoByCmd(Ctx(), {.name = "豆片", .site_id = kSite});
  ASSERT_TRUE(v.ok());
  // The rating is kept in tenths, so "7.5" becomes 75.
  EXPECT_EQ(v->score_douban, 75);
  EXPECT_EQ(v->year, "2001");
  EXPECT_EQ(v->introduction, "好");
  EXPECT_EQ(v->episode_total, "12");
  EXPECT_EQ(v->cover_vertical, "http://remote/c.jpg");
  EXPECT_EQ(v->cover_vertical_type, 2);
  EXPECT_EQ(v->directors, "导演 Dao");
  EXPECT_EQ(v->actors, "甲,乙");
  EXPECT_GT(v->popularity, 0);
  EXPECT_GE(v->score, 60);
  // The video keeps the whole "导演 Dao", while the person row carries only the part before the
  // space.
  EXPECT_EQ(CountWhere("t_video_person", "f_video_id = ? AND f_type = 2 AND f_person_name = ?",
                       {db::Value(v->id), db::Value(std::string("导演"))}),
            1);
  EXPECT_EQ(CountWhere("t_video_person", "f_video_id = ? AND f_type = 1", {db::Value(v->id)}), 2);
  EXPECT_EQ(Int("SELECT f_pop_add_total FROM t_extra WHERE f_res_id = ?", {db::Value(v->id)}),
            v->popularity);
}

// However a run groups its films for writing, it ends as the same films harvested one run each
// would: every film finds what the films before it wrote, through its name (empty: any name;
// MySQL does not count trailing spaces) and its categories (unbound: any).
TEST_P(HarvestTest, ARunEndsAsItsFilmsHarvestedOneRunEachWould) {
  Add(Categ(310, 0, "剧"));
  // 电影 with 动作 is bound at both levels, 剧 at the first only and 无 not at all.
  const std::string binds =
      R"([{"origin_category":"电影","site_category_id":300,"origin_sub_category":"动作",)"
      R"("site_sub_category_id":301},{"origin_category":"剧","site_category_id":310}])";
  // The order is part of the case: line A of dup comes as /a1, /a2 and /a3 with other films
  // between, so writing from a video read too early would lose a path.
  const std::vector<SeedSiteFilm> films = {
      Film("dup", "电影", "动作", {{"A", "/a1"}}),   Film("dup", "电影", "喜剧", {{"B", "/b1"}}),
      Film("dup", "无", "x", {{"A", "/a2"}}),        Film("dup ", "电影", "动作", {{"C", "/c1"}}),
      Film("dup", "剧", "x", {{"B", "/b2"}}),        Film("", "电影", "动作", {{"D", "/d1"}}),
      Film("other", "剧", "x", {{"A", "/o1"}}),      Film("dup", "电影", "动作", {{"A", "/a3"}}),
      Film("other", "电影", "动作", {{"E", "/o2"}}), Film("dup", "剧", "y", {{"F", "/f1"}}),
      Film("pad", "剧", "x", {{"A", "/p1"}}),        Film("pad ", "剧", "x", {{"B", "/p2"}}),
  };
  // The videos and details the harvest leaves, in the order they were made.
  auto outcome = [&] {
    std::vector<std::string> out;
    for (auto& r : Rows("SELECT f_name, f_categ_id, f_subcateg_id, f_play_url FROM t_video "
                        "WHERE f_deleted_at = 0 ORDER BY f_id")) {
      out.push_back("video '" + AsText(r[0]) + "' " + AsText(r[1]) + "/" + AsText(r[2]) + " " +
                    PlayLines(AsText(r[3])));
    }
    // Ids are drawn as films are prepared, a batch's at once: which video came first is no
    // part of what the run leaves.
    std::sort(out.begin(), out.end());
    // Appended after the sort, so the details are still compared in the order of the films.
    for (const auto& d : Details()) {
      out.push_back("detail '" + d.name + "' " + std::to_string(d.data_type) + "/" +
                    std::to_string(d.status) + " " + d.remark);
    }
    return out;
  };
  auto reset = [&](int32_t data_handing) {
    for (const char* table :
         {"t_video", "t_extra", "t_collect", "t_collect_detail", "t_collect_log"}) {
      Exec(std::string("DELETE FROM ") + table);
    }
    // Gives update-only a video to update and add-only one to refuse.
    model::Video stored;
    stored.id = 42;
    stored.name = "dup";
    stored.site_id = kSite;
    stored.categ_id = kCateg;
    stored.subcateg_id = kSubcateg;
    stored.play_url =
        R"([{"number":1,"name":"A","urls":[{"name":"第1集","url":"/a0","order":1}]}])";
    EXPECT_FALSE(video_repo_->AddVideo(Ctx(), &stored));
    return Source(data_handing, binds);
  };
  // 1 adds and updates, 2 only adds, 3 only updates.
  for (const int32_t data_handing : {1, 2, 3}) {
    SCOPED_TRACE("data handling " + std::to_string(data_handing));
    const model::Collect source = reset(data_handing);
    // source is a copy that stays at status 3 while each run sets the stored row to 1. The second
    // reset stores the same values, so its return value is not needed.
    for (const auto& f : films) harvester_->HandingVideo(Ctx(), {f}, source, Request());
    const auto one_by_one = outcome();
    reset(data_handing);
    harvester_->HandingVideo(Ctx(), films, source, Request());
    EXPECT_EQ(outcome(), one_by_one);
  }
}

LR_ENGINE_SUITE(HarvestTest);

}  // namespace
}  // namespace lr::biz
