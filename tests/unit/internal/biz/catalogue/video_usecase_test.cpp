// The video add and update of the video use case over the real repositories on every engine:
// the duplicate rule of the video collection setting, a late failure that undoes the row and
// every link, and the popularity and score of an update against the counted record.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "internal/biz/video_video_usecase.h"
#include "internal/data/sql_album_repo.h"
#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_keyword_repo.h"
#include "internal/data/sql_person_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/data/sql_tag_repo.h"
#include "internal/data/sql_types_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/service/video_video_service.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

namespace video_api = ::api::duvevi_vovi::v1::content::video;

// Runs AddVideo and UpdateVideo through the service object, with a use case built over the
// repositories of the fixture's database, and then checks the stored rows by plain SQL. SetUp
// wires the repositories into one dependency struct and moves it into the use case. NewVideo
// builds the requests, PutRule stores the duplicate setting and Live counts rows that are not
// soft-deleted. The tests depend on stored state: a duplicate is judged against videos added
// earlier, and an update against the counted record in t_extra. The last test rebuilds the same
// wiring over a second handle limited to one connection.
constexpr int64_t kVideoSite = 7;

class VideoUsecaseTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    // A skip or fatal assertion in the base SetUp returns from that function alone, so it has to
    // be looked for here before data_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    biz::VideoVideoUseCaseDeps deps;
    deps.video_repo = data::NewVideoRepo(data_);
    deps.type_repo = data::NewTypesRepo(data_);
    deps.album_repo = data::NewAlbumRepo(data_);
    deps.data = data_;
    deps.tag_repo = data::NewTagRepo(data_);
    deps.extra_repo = data::NewExtraRepo(data_);
    deps.keyword_repo = data::NewKeywordRepo(data_);
    deps.person_repo = data::NewPersonRepo(data_);
    deps.system_repo = data::NewSystemRepo(data_);
    use_ = std::make_unique<service::VideoVideoServiceService>(
        std::make_shared<const biz::VideoVideoUseCase>(std::move(deps)), nullptr);
  }

  // An empty actor adds no person at all, so the request carries an empty actor list and not a
  // person with a blank name. The keyword is always filled, which gives an add keyword rows to
  // write.
  static video_api::AddVideoReq NewVideo(const std::string& name, const std::string& actor = "",
                                         const std::string& year = "") {
    video_api::AddVideoReq req;
    req.set_video_name(name);
    req.set_site_id(kVideoSite);
    req.set_video_status(1);
    req.set_video_price_type(1);
    req.set_video_year(year);
    req.set_video_keyword("a,b");
    if (!actor.empty()) req.add_actor()->set_person_name(actor);
    return req;
  }

  // The row id is fixed at 99, so a test that changes the rule has to delete the earlier row
  // before calling this again.
  void PutRule(const std::string& doc) {
    model::SystemConfig row;
    row.id = 99;
    row.name = "collect_video";
    row.config_type = 7;
    row.value = doc;
    Add(row);
  }

  // The table name is pasted into the statement, so it must be a literal of the test and name a
  // table that has f_deleted_at.
  int64_t Live(const std::string& table) {
    return Int("SELECT COUNT(*) FROM " + table + " WHERE f_deleted_at = 0");
  }

  std::unique_ptr<service::VideoVideoServiceService> use_;
};

TEST_P(VideoUsecaseTest, DuplicateRuleFollowsTheSetting) {
  // This is the video the cases are measured against: name 同名, actor 甲, year 2001.
  ASSERT_TRUE(use_->AddVideo(Ctx(), NewVideo("同名", "甲", "2001")).ok());
  struct Case {
    const char* setting;  // nullptr: no row
    video_api::AddVideoReq req;
    bool refused;
  };
  // With no row the actor counts: 甲 is refused and 乙 passes. Under [0] a new actor, 丙, is still
  // refused. Under [0,1,4] the year decides: 1999 passes, 2001 meets the first video. Unreadable
  // text is not treated like a missing row, since 丁 is refused where 乙 passed. Accepted videos
  // stay stored for the later cases, so the year 1998 has to differ from 1999 as well as from
  // 2001.
  const std::vector<Case> cases = {
      {nullptr, NewVideo("同名", "甲"), true},
      {nullptr, NewVideo("同名", "乙"), false},
      {R"({"put_rule":[0]})", NewVideo("同名", "丙"), true},
      {R"({"put_rule":[0,1,4]})", NewVideo("同名", "", "1999"), false},
      {R"({"put_rule":[0,1,4]})", NewVideo("同名", "", "2001"), true},
      // A key in another letter case is read; of two keys for the rule, the later one.
      {R"({"put_rule":[0],"Put_Rule":[0,1,4]})", NewVideo("同名", "", "1998"), false},
      {"not json", NewVideo("同名", "丁"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "no setting" : c.setting);
    // Clearing the rule first gives the nullptr cases a table without the row and frees id 99 for
    // the next PutRule.
    Exec("DELETE FROM t_system_config WHERE f_config_type = 7");
    if (c.setting != nullptr) PutRule(c.setting);
    // The count is taken anew for each case because every accepted case adds a video.
    const int64_t before = Live("t_video");
    auto res = use_->AddVideo(Ctx(), c.req);
    if (c.refused) {
      ASSERT_FALSE(res.ok());
      EXPECT_EQ(res.error().message(), "影片已存在");
      EXPECT_EQ(Live("t_video"), before);
    } else {
      EXPECT_TRUE(res.ok()) << res.error().message();
    }
  }
}

TEST_P(VideoUsecaseTest, ALateFailureUndoesTheRowAndItsLinks) {
  // The request carries an actor, a tag and keywords, so that there is something to undo in the
  // link tables as well as in t_video.
  auto req = NewVideo("星片", "甲");
  auto* tag = req.add_video_tags();
  tag->set_tag_id(1);
  tag->set_tag_name("t");
  // The star value is what the add refuses, as the message checked below shows; the rest of the
  // request is there to be written and rolled back.
  req.set_video_pop_add_star(5.5F);
  auto res = use_->AddVideo(Ctx(), req);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().message(), "无效的星级");
  for (const char* table : {"t_video", "t_keyword", "t_tag_relation", "t_extra"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Live(table), 0);
  }
  // People links are counted without the f_deleted_at condition, so a link that was merely marked
  // as deleted would fail here too.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video_person"), 0);
}

TEST_P(VideoUsecaseTest, UpdateWeighsAddedValuesAgainstTheCountedRecord) {
  ASSERT_TRUE(use_->AddVideo(Ctx(), NewVideo("热片")).ok());
  const int64_t id = Int("SELECT f_id FROM t_video WHERE f_name = ?", {std::string("热片")});
  // The counted record is set by hand to known numbers, total 40 and score 90, which the cases
  // below are worked out from.
  Exec("UPDATE t_extra SET f_pop_total = 40, f_pop_score = 90 WHERE f_res_id = ?", {id});
  struct Case {
    int32_t flag;
    float score;
    int64_t popularity;
    int64_t stored_score;
  };
  // Flag 1 adds the total: 40 + 100 = 140. The score is stored times ten and the higher one wins:
  // 8.5 gives 85, below 90, so 90 stays, while 9.5 gives 95. Flag 2 ignores the added values and
  // returns to 40 and 90. The second case gives 140, not 240, and the third 90, not 95, so each
  // update starts from the counted record and not from the previous result.
  for (const Case c : {Case{1, 8.5F, 140, 90}, Case{1, 9.5F, 140, 95}, Case{2, 9.5F, 40, 90}}) {
    SCOPED_TRACE(c.score);
    video_api::UpdateVideoReq up;
    up.set_video_id(id);
    up.set_video_name("热片");
    up.set_video_status(1);
    up.set_video_price_type(1);
    up.set_video_pop_compensated(c.flag);
    up.set_video_pop_add_total(100);
    up.set_video_pop_add_score(c.score);
    auto res = use_->UpdateVideo(Ctx(), up);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(Int("SELECT f_popularity FROM t_video WHERE f_id = ?", {id}), c.popularity);
    EXPECT_EQ(Int("SELECT f_score FROM t_video WHERE f_id = ?", {id}), c.stored_score);
  }
  // An unknown video fails on the album step and stores nothing.
  video_api::UpdateVideoReq missing;
  missing.set_video_id(424242);
  missing.set_video_name("无");
  missing.set_video_price_type(1);
  auto res = use_->UpdateVideo(Ctx(), missing);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().message(), "影片不存在");
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = ?", {int64_t{424242}}), 0);
}

TEST_P(VideoUsecaseTest, AddRunsOnAPoolOfOneConnection) {
  // The rule goes in through the fixture's own handle; the narrow one opens the same database from
  // a copy of its configuration and reads it there.
  PutRule(R"({"put_rule":[0]})");
  db::DBConfig config = database_->Config();
  // With a single connection, any step of the add that asked for a second one while the first was
  // held would wait on itself.
  config.max_open_conns = 1;
  auto handle = db::NewDB(config, {});
  ASSERT_TRUE(handle.ok()) << handle.error().message();
  auto narrow = std::make_shared<data::Data>(*handle, data_->BackDB(), nullptr);
  biz::VideoVideoUseCaseDeps deps;
  deps.video_repo = data::NewVideoRepo(narrow);
  deps.type_repo = data::NewTypesRepo(narrow);
  deps.album_repo = data::NewAlbumRepo(narrow);
  deps.data = narrow;
  deps.tag_repo = data::NewTagRepo(narrow);
  deps.extra_repo = data::NewExtraRepo(narrow);
  deps.keyword_repo = data::NewKeywordRepo(narrow);
  deps.person_repo = data::NewPersonRepo(narrow);
  deps.system_repo = data::NewSystemRepo(narrow);
  service::VideoVideoServiceService one(
      std::make_shared<const biz::VideoVideoUseCase>(std::move(deps)), nullptr);
  // A wait on the one connection would end at the deadline instead of hanging the suite.
  const Ctx ctx = Ctx().WithTimeout(std::chrono::seconds(20));
  auto first = one.AddVideo(ctx, NewVideo("独片", "甲"));
  ASSERT_TRUE(first.ok()) << first.error().message();
  // The actor differs from the first add, which would pass if no setting were found, so the
  // refusal depends on the stored rule.
  auto again = one.AddVideo(ctx, NewVideo("独片", "乙"));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message(), "影片已存在");  // the stored rule was read: name alone
}

LR_ENGINE_SUITE(VideoUsecaseTest);

}  // namespace
}  // namespace lr::cataloguetest
