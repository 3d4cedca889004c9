// The harvest and seed-site operations of the collection use case over the real repositories
// on every engine, against a scripted seed site on loopback: the checks and the one request
// made before the reply, the background run (joined through the runner), a stop during a run,
// a run abandoned by the process stopping, and the browse operations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "internal/biz/collect_usecase.h"
#include "internal/data/sql_collect_repo.h"
#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_person_repo.h"
#include "internal/data/sql_site_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/service/collect_service.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"
#include "tests/unit/internal/biz/collect_harvest/harvest_fixture.h"

namespace lr::biz {
namespace {

using lr::testing::FakeSeedSite;
using lr::testing::RecordedRequest;
using lr::testing::Reply;
using lr::testing::SeedFilm;

namespace collect_api = ::api::duvevi_vovi::v1::collect;

int64_t NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Drives the whole way a request takes, through service, use case, runner and harvester. The
// harvest goes on after the reply, so a test calls runner_->WaitIdle() before it reads what a run
// left; an earlier read would race with the run.
class CollectHarvestTest : public HarvestFixture {
 protected:
  void SetUp() override {
    HarvestFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Made first because the harvester takes the runner's stop flag and the use case takes the
    // runner itself. With one runner for both, its Stop() reaches a harvest under way.
    runner_ = std::make_shared<HarvestRunner>();
    HarvestDeps h = HarvestRepos();
    h.stop = runner_->StopFlag();
    CollectUseCaseDeps deps;
    deps.data = data_;
    deps.collect_repo = collect_repo_;
    deps.site_repo = data::NewSiteRepo(data_);
    deps.video_repo = h.video_repo;
    deps.person_repo = h.person_repo;
    deps.extra_repo = h.extra_repo;
    deps.system_repo = h.system_repo;
    deps.harvester = std::make_shared<const Harvester>(h);
    deps.harvest_runner = runner_;
    use_ = std::make_shared<CollectUseCase>(std::move(deps));
    srv_ = std::make_shared<service::CollectSrvService>(use_);
  }
  void TearDown() override {
    // Ends a run that a test left behind before the base takes away what it uses. runner_ is null
    // when the set-up was skipped.
    if (runner_) runner_->Stop();
    HarvestFixture::TearDown();
  }

  // The default is status 1, which CollectConfirm accepts. Kinds [1,3] are asked for as p2p and
  // m3u8. The id is fixed, so t_collect has to be emptied before a second call in one test.
  model::Collect Source(int32_t status = 1, std::string kinds = "[1,3]", int64_t site = kSite,
                        std::string binds = "null", int32_t data_handing = 1) {
    model::Collect c;
    c.id = kSource;
    c.name = "种子站";
    c.resource_type = 1;
    c.content_type = 1;
    c.video_resource_type = std::move(kinds);
    c.collect_addr = seed_.Address();
    c.data_handing = data_handing;
    c.site_id = site;
    c.site_name = "站点";
    c.status = status;
    c.category_bind = std::move(binds);
    EXPECT_FALSE(collect_repo_->AddCollect(Ctx(), c));
    return c;
  }

  // The film ids are for CollectBySeedSourceId; the tests call CollectConfirm without them. Time
  // type 1 narrows the request to about the last day.
  static collect_api::CollectConfirmReq Confirm(int32_t time_type = 0,
                                                std::vector<std::string> films = {}) {
    collect_api::CollectConfirmReq req;
    req.set_collect_id(kSource);
    req.set_distribute_type(1);
    req.set_price_set(1);
    req.set_time_type(time_type);
    for (auto& f : films) req.add_film_id(f);
    return req;
  }

  // Film 0 is f0, named 片0 and updated at 1700000000, and each next one is a second later. The
  // fake site does not sort, so the film updated last stands at the end of its reply.
  static std::vector<SeedFilm> Films(int n) {
    std::vector<SeedFilm> out;
    for (int i = 0; i < n; ++i) {
      out.push_back({.id = "f" + std::to_string(i),
                     .name = "片" + std::to_string(i),
                     .category = "电影",
                     .update_time = std::to_string(1700000000 + i),
                     .lines = {{"L", "/p/" + std::to_string(i)}}});
    }
    return out;
  }

  static std::string Text(const db::Value& v) {
    const auto* s = std::get_if<std::string>(&v);
    return s != nullptr ? *s : "";
  }
  // -1 marks a value that is neither integer nor text, so a NULL is not taken for 0.
  static int64_t Number(const db::Value& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* s = std::get_if<std::string>(&v)) return std::atoll(s->c_str());
    return -1;
  }

  // 1 is free to collect, 2 disabled and 3 collecting.
  int64_t SourceStatus() {
    return Int("SELECT f_status FROM t_collect WHERE f_id = ?", {db::Value(kSource)});
  }
  int64_t SourceTime() {
    return Int("SELECT f_collect_time FROM t_collect WHERE f_id = ?", {db::Value(kSource)});
  }

  // "offset/limit" of each collecting request.
  std::vector<std::string> Pages() const {
    std::vector<std::string> out;
    // Includes the probe of CollectConfirm, which shows as 0/1.
    for (const auto& r : seed_.CollectingRequests()) {
      out.push_back(FakeSeedSite::QueryValue(r.Query(), "offset").value_or("?") + "/" +
                    FakeSeedSite::QueryValue(r.Query(), "limit").value_or("?"));
    }
    return out;
  }

  std::shared_ptr<HarvestRunner> runner_;
  std::shared_ptr<CollectUseCase> use_;
  // The use case behind its service, which maps the messages.
  std::shared_ptr<service::CollectSrvService> srv_;
};

// The refused cases share one site, and the request count after the loop shows that the checks on
// the stored source come before the request. Then a valid source meets a site that fails.
TEST_P(CollectHarvestTest, ConfirmRefusesBeforeAskingAndMarksNothingOnAFailedProbe) {
  struct Case {
    const char* name;
    int32_t status;
    std::string kinds;
    int64_t site;
    bool stored;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing", 1, "[1]", kSite, false, 404, "采集不存在"},
      {"disabled", 2, "[1]", kSite, true, 400, "采集状态不正确,请检查状态是否为启用中"},
      {"collecting", 3, "[1]", kSite, true, 400, "采集状态不正确,请检查状态是否为启用中"},
      {"no site", 1, "[1]", 0, true, 400, "采集未绑定站点"},
      {"no kinds", 1, "null", kSite, true, 400, "采集视频资源类型不正确，请检查采集配置"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Source uses the same id each time, so the row of the last case has to go; the missing case
    // puts none back.
    Exec("DELETE FROM t_collect");
    if (c.stored) Source(c.status, c.kinds, c.site);
    auto res = srv_->CollectConfirm(Ctx(), Confirm());
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().code(), c.code);
    EXPECT_EQ(res.error().message(), c.message);
  }
  EXPECT_TRUE(seed_.CollectingRequests().empty());

  Exec("DELETE FROM t_collect");
  Source();
  seed_.FailPageAt(0, Reply(500, "down"));
  auto res = srv_->CollectConfirm(Ctx(), Confirm());
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().reason(), "SYSTEM_ERROR");
  EXPECT_EQ(res.error().message(), "获取种源数据失败，请检查采集地址是否正确或采集服务是否正常");
  // No run is expected. Waiting first means that one started all the same would show in the checks
  // that follow.
  runner_->WaitIdle();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"0/1"}));
  // The row is marked only after a probe that succeeded, so a site that is down does not leave the
  // source stuck at status 3.
  EXPECT_EQ(SourceStatus(), 1);
  EXPECT_EQ(SourceTime(), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_log"), 0);
}

TEST_P(CollectHarvestTest, ConfirmProbesMarksRepliesAndHarvestsEveryPageInTheBackground) {
  Source();
  seed_.SetFilms(Films(150));
  auto res = srv_->CollectConfirm(Ctx(), Confirm(1));
  ASSERT_TRUE(res.ok()) << res.error().message();
  runner_->WaitIdle();

  // The probe comes first with limit 1, then the pages of the run. With 150 films the request at
  // offset 200 returns none and is the last.
  EXPECT_EQ(Pages(), (std::vector<std::string>{"0/1", "0/100", "100/100", "200/100"}));
  const auto asked = seed_.CollectingRequests();
  // The probe and the pages share one address, key text included.
  const std::string first = asked[0].target.substr(0, asked[0].target.find("&offset="));
  for (const auto& r : asked) EXPECT_EQ(r.target.substr(0, first.size()), first);
  // rfind from position 0 can match only at the very start, so a result of 0 means that the
  // address begins with this text.
  EXPECT_EQ(first.rfind("/api/v1/collect/collecting?file_type_list=p2p&file_type_list=m3u8"
                        "&film_update_time_begin=",
                        0),
            0u)
      << first;
  EXPECT_NE(first.find("&order=update_time&sort=desc"), std::string::npos);
  const int64_t begin =
      std::atoll(FakeSeedSite::QueryValue(asked[0].Query(), "film_update_time_begin")->c_str());
  // Time type 1 is expected to begin about a day ago: 86400 seconds plus 3600 of slack, so a begin
  // less than 25 hours back passes.
  EXPECT_LE(begin, NowUnix());
  EXPECT_GT(begin, NowUnix() - 86400 - 3600);

  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE f_deleted_at = 0 AND f_site_id = ?",
                {db::Value(kSite)}),
            150);
  // The pages are counted together: one figure of 150, not 100 and 50.
  EXPECT_EQ(Int("SELECT f_success FROM t_collect_log WHERE f_collect_id = ?", {db::Value(kSource)}),
            150);
  EXPECT_EQ(SourceStatus(), 1);
  EXPECT_GT(SourceTime(), 0);
}

// StopCollect frees the source row at once, while the run goes on, harvests its films and releases
// the row a second time. To make the state between visible, the first page of the run is held in
// the site's handler.
TEST_P(CollectHarvestTest, StopDuringARunReleasesAtOnceAndTheEndReleasesAgain) {
  Source();
  seed_.SetFilms(Films(3));
  // Two signals join the threads: paging tells the test that the run is inside its first page,
  // release tells the handler to answer.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> paging;
  std::atomic<bool> held{false};  // only the first page waits
  // The probe answers; the run's first page waits until the test lets it go.
  seed_.Http().OnRequest("GET", FakeSeedSite::kCollectingPath, [&](const RecordedRequest& r) {
    std::string body = R"({"total":3,"file_list":[)";
    for (int i = 0; i < 3; ++i) {
      if (i > 0) body += ',';
      body += FakeSeedSite::FilmJson(Films(3)[static_cast<size_t>(i)]);
    }
    body += "]}";
    // The limit tells a page (100) from the probe (1). The exchange lets only one request in,
    // since a second set_value on the same promise throws.
    if (FakeSeedSite::QueryValue(r.Query(), "limit") == "100" && !held.exchange(true)) {
      paging.set_value();
      released.wait();
    }
    // An offset other than 0 is past the three films, and the empty list lets the run end.
    if (FakeSeedSite::QueryValue(r.Query(), "offset") != "0") {
      return Reply(200, R"({"total":3,"file_list":[]})");
    }
    return Reply(200, body);
  });
  ASSERT_TRUE(srv_->CollectConfirm(Ctx(), Confirm()).ok());
  paging.get_future().wait();
  EXPECT_EQ(SourceStatus(), 3);
  const int64_t marked = SourceTime();
  EXPECT_GT(marked, 0);

  collect_api::StopCollectReq stop;
  stop.set_id(kSource);
  ASSERT_TRUE(srv_->StopCollect(Ctx(), stop).ok());
  EXPECT_EQ(SourceStatus(), 1);
  // An old time, so that the check after the run can tell a fresh stamp from the earlier one.
  // Without it SourceTime() >= marked would hold even if the end of the run wrote nothing.
  Exec("UPDATE t_collect SET f_collect_time = 5");

  release.set_value();
  runner_->WaitIdle();
  EXPECT_EQ(SourceStatus(), 1);
  EXPECT_GE(SourceTime(), marked) << "the end of the run stamps the time again";
  // All three films are counted as done although the source was stopped while their page was held:
  // StopCollect does not end the run.
  EXPECT_EQ(Int("SELECT f_success FROM t_collect_log"), 3);
}

// Here the runner is stopped and not the source. Unlike StopCollect this breaks off the exchange
// under way, and the run still writes its log and frees the source on its way out.
TEST_P(CollectHarvestTest, AStoppingProcessAbandonsTheRunAndStillReleasesTheSource) {
  Source();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> paging;
  std::atomic<bool> held{false};  // only the first page waits
  seed_.Http().OnRequest("GET", FakeSeedSite::kCollectingPath, [&](const RecordedRequest& r) {
    if (FakeSeedSite::QueryValue(r.Query(), "limit") == "100" && !held.exchange(true)) {
      paging.set_value();
      released.wait();
    }
    return Reply(200, R"({"total":500,"file_list":[]})");
  });
  ASSERT_TRUE(srv_->CollectConfirm(Ctx(), Confirm()).ok());
  paging.get_future().wait();
  EXPECT_EQ(SourceStatus(), 3);
  runner_->Stop();  // returns once the held exchange is abandoned and the run has ended
  EXPECT_EQ(SourceStatus(), 1);
  // The abandoned run still gets its log row, with no film counted either way.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_log WHERE f_success = 0 AND f_failed = 0"), 1);
  EXPECT_EQ(Pages().size(), 2u) << "no page after the stop";
  // A confirm refused by the stopped runner has to leave the row at 1; left at 3, the source would
  // have no run to release it.
  EXPECT_FALSE(srv_->CollectConfirm(Ctx(), Confirm()).ok()) << "no run starts once stopping";
  EXPECT_EQ(SourceStatus(), 1);
  // Only the run was abandoned; the site's handler is still waiting and is let go here.
  release.set_value();
}

TEST_P(CollectHarvestTest, PickedFilmsAreAskedByIdAndHarvestedWithoutMarkingTheSource) {
  Source();
  seed_.SetFilms(Films(12));
  // One request without a probe, its limit the number of ids picked. The id with a space and an
  // ampersand checks the escaping: it goes out as f+2%26.
  ASSERT_TRUE(srv_->CollectBySeedSourceId(Ctx(), Confirm(0, {"f1", "f 2&"})).ok());
  runner_->WaitIdle();
  const auto asked = seed_.CollectingRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target,
            "/api/v1/collect/collecting?file_type_list=p2p&file_type_list=m3u8&file_id_list=f1"
            "&file_id_list=f+2%26&offset=0&limit=2");
  // The fake pages by offset and limit: the first two films.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE f_deleted_at = 0"), 2);
  EXPECT_EQ(SourceStatus(), 1);
  EXPECT_GT(SourceTime(), 0);

  struct Case {
    const char* name;
    int32_t status;
    std::string kinds;
    bool stored;
    std::string message;
  };
  // An empty kind list is refused with the same message as the null one in CollectConfirm, while a
  // missing or disabled source has a message of its own here.
  for (const auto& c : std::vector<Case>{
           {"missing", 1, "[1]", false, "采集资源点不存在"},
           {"disabled", 2, "[1]", true, "采集资源点状态不正确,请检查状态是否为启用中"},
           {"no kinds", 1, "[]", true, "采集视频资源类型不正确，请检查采集配置"},
       }) {
    SCOPED_TRACE(c.name);
    Exec("DELETE FROM t_collect");
    if (c.stored) Source(c.status, c.kinds);
    auto res = srv_->CollectBySeedSourceId(Ctx(), Confirm(0, {"f1"}));
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().message(), c.message);
  }
}

// A later film of a run looks its video up after the earlier films of the run are written: a
// film named as an earlier one, whose unbound category matches the video that one wrote, updates
// (or, add-only, is refused for) that video and merges its lines into what the earlier film left.
// The same for an operator's harvest, picked films and a scheduled run.
TEST_P(CollectHarvestTest, EachFilmSeesWhatTheFilmsBeforeItInTheRunWrote) {
  // The binding JSON below writes this id as 300, and the two have to agree.
  constexpr int64_t kBound = 300;
  model::Categ categ;
  categ.id = kBound;
  categ.module = 1;
  categ.name = "电影";
  categ.status = 1;
  categ.site_id = kSite;
  Add(categ);
  // "A" is bound to the category, "Z" is not.
  const std::string binds = R"([{"origin_category":"A","site_category_id":300}])";
  // Both films have one name, but only d1 has a bound category. A film without one is looked up by
  // name in any category, which is how d2 finds the video of d1.
  seed_.SetFilms({{.id = "d1", .name = "dup-1", .category = "A", .lines = {{"L", "/u2"}}},
                  {.id = "d2", .name = "dup-1", .category = "Z", .lines = {{"M", "/u3"}}}});

  struct Case {
    const char* name;
    int32_t data_handing;
    bool stored;  // a video "dup-1" of the bound category with L[/u1] before the run
    std::string lines;
    int64_t categ;
    std::string details;  // "data type/status remark" of each film, " | " between
  };
  // In the first case d1 adds dup-1 in category 300 with L[/u2]; d2 finds it, adds M[/u3] and
  // writes its own unbound category, 0. Add-only stops d2, so 300 stays. In the third, d1 appends
  // /u2 to the stored /u1 and both films count as updates.
  const std::vector<Case> cases = {
      {"the second updates what the first added", 1, false, "L[/u2] M[/u3]", 0, "1/1 | 2/1"},
      {"add only refuses the second", 2, false, "L[/u2]", kBound, "1/1 | 1/2 视频已存在，只新增"},
      {"both update the stored video, neither loses a line", 1, true, "L[/u1,/u2] M[/u3]", 0,
       "2/1 | 2/1"},
  };
  // Three ways to start a run, each put through the same cases. The lambdas return nothing because
  // ASSERT needs void, and a failure inside one ends only that lambda.
  const std::vector<std::pair<const char*, std::function<void()>>> paths = {
      {"operator harvest", [&] { ASSERT_TRUE(srv_->CollectConfirm(Ctx(), Confirm()).ok()); }},
      {"picked films",
       [&] {
         ASSERT_TRUE(srv_->CollectBySeedSourceId(Ctx(), Confirm(0, {"d1", "d2"})).ok());
       }},
      {"scheduled run",
       [&] {
         model::CollectTask task;
         task.id = 77;
         task.name = "任务";
         task.collect_id = kSource;
         task.collect_scope = 4;  // every film
         task.task_rule = 1;
         task.task_time = R"(["08:00:00"])";
         task.content_distribute = 1;
         task.price_set = 1;
         task.status = 1;
         ASSERT_FALSE(collect_repo_->AddCollectTask(Ctx(), task));
         // Called directly with the stored task, so the test does not wait for 08:00:00.
         use_->TaskCollect(Ctx::Background(), task);
       }},
  };
  for (const auto& [path, run] : paths) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(path) + ": " + c.name);
      // Source, task and stored video use the same ids in every round, and a video left over would
      // turn an add into an update. t_categ is not listed, so the bound category stays.
      for (const char* table : {"t_collect", "t_collect_task", "t_collect_detail", "t_collect_log",
                                "t_video", "t_extra"}) {
        Exec(std::string("DELETE FROM ") + table);
      }
      Source(1, "[1,3]", kSite, binds, c.data_handing);
      if (c.stored) {
        model::Video stored;
        stored.id = 42;
        stored.name = "dup-1";
        stored.site_id = kSite;
        stored.categ_id = kBound;
        stored.play_url =
            R"([{"number":1,"name":"L","urls":[{"name":"第1集","url":"/u1","order":1}]}])";
        ASSERT_FALSE(data::NewVideoRepo(data_)->AddVideo(Ctx(), &stored));
      }
      run();
      runner_->WaitIdle();

      // A single video means that the second film did not make one of its own. The size check is
      // fatal because videos[0] is read next.
      const auto videos = Rows("SELECT f_play_url FROM t_video WHERE f_deleted_at = 0");
      ASSERT_EQ(videos.size(), 1u);
      EXPECT_EQ(PlayLines(Text(videos[0][0])), c.lines);
      EXPECT_EQ(Int("SELECT f_categ_id FROM t_video WHERE f_deleted_at = 0"), c.categ);
      std::string details;
      for (const auto& r :
           Rows("SELECT data_type, status, remark FROM t_collect_detail ORDER BY f_id")) {
        if (!details.empty()) details += " | ";
        details += std::to_string(Number(r[0])) + "/" + std::to_string(Number(r[1]));
        if (!Text(r[2]).empty()) details += " " + Text(r[2]);
      }
      EXPECT_EQ(details, c.details);
    }
  }
}

// With no film id the request carries no file_id_list and a limit of 10, so 10 of the 12 films are
// taken. Kind 0 goes out as two underscores.
TEST_P(CollectHarvestTest, AnEmptyPickAsksForTenFilms) {
  Source(1, "[0]");
  seed_.SetFilms(Films(12));
  ASSERT_TRUE(srv_->CollectBySeedSourceId(Ctx(), Confirm()).ok());
  runner_->WaitIdle();
  EXPECT_EQ(seed_.CollectingRequests().at(0).target,
            "/api/v1/collect/collecting?file_type_list=__&offset=0&limit=10");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE f_deleted_at = 0"), 10);
}

TEST_P(CollectHarvestTest, SourceCategoriesCarryTheBindingsAndCounts) {
  // The first entry binds category A to 11, the second binds A with x to 11 and 12.
  Source(1, "[2]", kSite,
         R"([{"origin_category":"A","site_category":"甲","site_category_id":11},)"
         R"({"origin_category":"A","origin_sub_category":"x","site_category":"甲",)"
         R"("site_category_id":11,"site_sub_category":"子","site_sub_category_id":12}])");
  // A count that is not a number, such as n/a, has to read as 0 and not fail the whole list.
  seed_.SetOverview({{"A", "x", "7"}, {"B", "y", "n/a"}, {"A", "z", "2"}});
  collect_api::SeedCategoryReq req;
  req.set_collect_id(kSource);
  // Has no effect beside a collect id: the request arrives at seed_, whose address the source
  // holds.
  req.set_addr("http://ignored");
  auto res = srv_->GetSourceCategory(Ctx(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(seed_.OverviewRequests().at(0).target, "/api/v1/collect/overview?file_type_list=mp4");
  ASSERT_EQ(res->list_size(), 3);
  // A with x takes both ids. B is in no entry and gets 0. A with z matches only the entry for the
  // category, so it gets 11 and sub-category 0.
  EXPECT_EQ(res->list(0).site_category_id(), 11);
  EXPECT_EQ(res->list(0).site_category(), "甲");
  EXPECT_EQ(res->list(0).site_sub_category_id(), 12);
  EXPECT_EQ(res->list(0).site_sub_category(), "子");
  EXPECT_EQ(res->list(0).num(), 7);
  EXPECT_EQ(res->list(1).site_category_id(), 0);
  EXPECT_EQ(res->list(1).num(), 0);
  EXPECT_EQ(res->list(2).site_category_id(), 11);
  EXPECT_EQ(res->list(2).site_sub_category_id(), 0);

  // Without a source: the request's address and kinds, nothing bound.
  collect_api::SeedCategoryReq trial;
  trial.set_addr(seed_.Address());
  trial.add_file_type_list(collect_api::m3u8);
  auto tried = srv_->GetSourceCategory(Ctx(), trial);
  ASSERT_TRUE(tried.ok());
  EXPECT_EQ(seed_.OverviewRequests().at(1).target, "/api/v1/collect/overview?file_type_list=m3u8");
  EXPECT_EQ(tried->list(0).site_category_id(), 0);

  // Replaces the reply for the rest of the test. Both operations after it fail on the same 503,
  // with different messages.
  seed_.Http().On("GET", FakeSeedSite::kOverviewPath, Reply(503, "busy"));
  auto failed = srv_->GetSourceCategory(Ctx(), req);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "获取种源数据失败，请检查采集地址是否正确");
  collect_api::GetSeedCategoryReq group_req;
  group_req.set_collect_id(kSource);
  auto group_failed = srv_->GetSeedCategory(Ctx(), group_req);
  ASSERT_FALSE(group_failed.ok());
  EXPECT_EQ(group_failed.error().reason(), "REQUEST_PARAMETER_ERROR");
  EXPECT_EQ(group_failed.error().message(), "请求接口失败，请检查接口地址是否正确");
}

TEST_P(CollectHarvestTest, SeedCategoriesGroupSubCategoriesInReplyOrder) {
  Source();
  // x comes twice under A and is expected twice: the sub-categories are listed as they come, not
  // made unique.
  seed_.SetOverview({{"A", "x", "1"}, {"B", "y", "1"}, {"A", "z", "1"}, {"A", "x", "1"}});
  collect_api::GetSeedCategoryReq req;
  req.set_collect_id(kSource);
  auto res = srv_->GetSeedCategory(Ctx(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  // Keyed by category, so the order of the sub-categories inside a category is checked while the
  // order of the groups is not.
  std::map<std::string, std::vector<std::string>> got;
  for (const auto& g : res->list()) {
    for (const auto& s : g.sub_category()) got[g.category()].push_back(s.category());
  }
  EXPECT_EQ(
      got, (std::map<std::string, std::vector<std::string>>{{"A", {"x", "z", "x"}}, {"B", {"y"}}}));
  req.set_collect_id(999);
  EXPECT_EQ(srv_->GetSeedCategory(Ctx(), req).error().message(), "采集资源点不存在");
}

TEST_P(CollectHarvestTest, SeedFilmListShowsBindingAndWhatTheSiteHolds) {
  // Both bindings carry id 0, so 片0 counts as unbound even though an entry names its category.
  Source(1, "[3]", kSite,
         R"([{"origin_category":"电影","site_category_id":0},)"
         R"({"origin_category":"剧","origin_sub_category":"古装","site_sub_category_id":0}])");
  std::vector<SeedFilm> films = Films(2);
  films[1].category = "无";
  seed_.SetFilms(films);
  // Has the name and site of the first film, which makes is_collect true for f0; 片1 has no such
  // video.
  model::Video held;
  held.id = 1;
  held.name = "片0";
  held.site_id = kSite;
  ASSERT_FALSE(data::NewVideoRepo(data_)->AddVideo(Ctx(), &held));

  collect_api::SeedSourceListReq req;
  req.set_collect_id(kSource);
  req.set_category("电影");
  req.set_video_name("片 &");
  req.set_limit(0);
  auto res = srv_->GetSeedSourceList(Ctx(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(seed_.CollectingRequests().at(0).target,
            "/api/v1/collect/collecting?file_type_list=m3u8&film_category=%E7%94%B5%E5%BD%B1"
            "&search_keyword=%E7%89%87+%26&order=update_time&sort=desc&offset=0&limit=10");
  // The fake does not filter, so both films come back although the second is not of 电影.
  EXPECT_EQ(res->total(), 2);
  ASSERT_EQ(res->list_size(), 2);
  EXPECT_EQ(res->list(0).film_id(), "f0");
  EXPECT_EQ(res->list(0).update_time(), "1700000000");
  EXPECT_TRUE(res->list(0).is_collect());
  EXPECT_FALSE(res->list(1).is_collect());
  EXPECT_FALSE(res->list(0).is_bind_category()) << "a binding to 0 binds nothing";

  // The kinds are checked on the stored row, so changing the table is enough to have the next call
  // refused.
  Exec("UPDATE t_collect SET f_video_resource_type = 'null'");
  EXPECT_EQ(srv_->GetSeedSourceList(Ctx(), req).error().message(),
            "采集视频资源类型不正确，请检查采集配置");
}

TEST_P(CollectHarvestTest, ListedSourcesShowTheirNewestFilm) {
  Source();
  seed_.SetFilms(Films(3));
  collect_api::GetCollectListReq req;
  auto res = srv_->CollectList(Ctx(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  ASSERT_EQ(res->list_size(), 1);
  // The list asks for a single film, newest first, and shows the time of the one returned. As the
  // fake does not sort, that is film 0 at 1700000000, although film 2 carries 1700000002.
  EXPECT_EQ(res->list(0).update_at(), 1700000000);
  EXPECT_EQ(seed_.CollectingRequests().at(0).target,
            "/api/v1/collect/collecting?file_type_list=p2p&file_type_list=m3u8&order=update_time"
            "&sort=desc&offset=0&limit=1");
}

LR_ENGINE_SUITE(CollectHarvestTest);

}  // namespace
}  // namespace lr::biz
