// The video album, area and option operations over the real repositories on every
// engine: name clashes answered with their messages, the album list's positions and prices, the
// member list's video id, the batch of areas (duplicates skipped in savepoints, anything else
// undoing the batch) and the option update as one transaction.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/biz/taxonomy_content.h"
#include "internal/biz/taxonomy_usecase.h"
#include "internal/biz/video_area_usecase.h"
#include "internal/biz/video_option_usecase.h"
#include "internal/data/sql_album_repo.h"
#include "internal/data/sql_area_repo.h"
#include "internal/data/sql_option_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/service/video_area_service.h"
#include "internal/service/video_option_service.h"
#include "internal/service/video_taxonomy_services.h"
#include "tests/unit/internal/biz/taxonomy/taxonomy_fixture.h"

namespace lr::taxonomytest {
namespace {

namespace album_api = ::api::duvevi_vovi::v1::content::video::album;
namespace area_api = ::api::duvevi_vovi::v1::content::video::area;
namespace option_api = ::api::duvevi_vovi::v1::content::video::option;

// The real area repository, failing the add of one name with a plain failure.
class FailingAreaRepo final : public repo::AreaRepo {
 public:
  FailingAreaRepo(std::shared_ptr<repo::AreaRepo> real, std::string fail_on)
      : real_(std::move(real)), fail_on_(std::move(fail_on)) {}
  Error AddArea(const Ctx& ctx, const repo::AddAreaCmd& cmd) const override {
    // Fails before the real repository is reached, so nothing is written for this name. The error
    // is a plain one, not a unique violation, so the batch cannot take it for a duplicate and skip
    // it.
    if (cmd.area_name == fail_on_) return Error::Plain("disk full");
    return real_->AddArea(ctx, cmd);
  }
  // The remaining calls are passed on unchanged, so the failing add is the one difference from the
  // real repository.
  Error DeleteArea(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return real_->DeleteArea(ctx, ids);
  }
  Result<std::vector<repo::AreaWithCounts>> GetAreaList(
      const Ctx& ctx, const repo::GetAreaCmd& cmd) const override {
    return real_->GetAreaList(ctx, cmd);
  }
  Result<model::VideoArea> MatchArea(const Ctx& ctx, const repo::MatchAreaCmd& cmd) const override {
    return real_->MatchArea(ctx, cmd);
  }
  Error UpdateArea(const Ctx& ctx, const repo::UpdateAreaCmd& cmd) const override {
    return real_->UpdateArea(ctx, cmd);
  }

 private:
  std::shared_ptr<repo::AreaRepo> real_;
  std::string fail_on_;
};

// The real option repository whose year write fails.
class FailingYearRepo final : public repo::OptionRepo {
 public:
  explicit FailingYearRepo(std::shared_ptr<repo::OptionRepo> real) : real_(std::move(real)) {}
  Result<std::string> GetYear(const Ctx& ctx, int64_t site) const override {
    return real_->GetYear(ctx, site);
  }
  // Answers without touching the table, so the year stored earlier is still there to be read
  // afterwards.
  Error EditYear(const Ctx&, int64_t, const std::string&) const override {
    return Error::Plain("year write failed");
  }
  Result<std::string> GetLang(const Ctx& ctx, int64_t site) const override {
    return real_->GetLang(ctx, site);
  }
  // Goes to the real table on purpose: the rollback can be observed only if the language write is
  // a real one.
  Error EditLang(const Ctx& ctx, int64_t site, const std::string& v) const override {
    return real_->EditLang(ctx, site, v);
  }

 private:
  std::shared_ptr<repo::OptionRepo> real_;
};

class VideoListsUsecaseTest : public TaxonomyFixture {
 protected:
  void SetUp() override {
    TaxonomyFixture::SetUp();
    // The return inside the base SetUp leaves only that function. After a skip or a fatal failure
    // categ_ and types_ are not built, and the wiring below needs them.
    if (IsSkipped() || HasFatalFailure()) return;
    areas_ = data::NewAreaRepo(data_);
    options_ = data::NewOptionRepo(data_);
    // Kept next to the service because the batch tests call the use case directly. It gets data_
    // besides the repository, as the batch runs in a transaction.
    area_use_ = std::make_shared<biz::VideoAreaUseCase>(areas_, data_);
    areas_svc_ = std::make_shared<service::VideoAreaServiceService>(area_use_);
    // The use case shares categ_, types_ and data_ with the fixture, so rows seeded by the helpers
    // and rows written through the service are in the same database.
    albums_ =
        std::make_shared<service::VideoAlbumServiceService>(std::make_shared<biz::TaxonomyUseCase>(
            biz::kVideoTaxonomy, biz::TaxonomyUseCaseDeps{.content = biz::NewVideoTaxonomyContent(
                                                              data::NewVideoRepo(data_), categ_),
                                                          .album_repo = data::NewAlbumRepo(data_),
                                                          .categ_repo = categ_,
                                                          .type_repo = types_,
                                                          .data = data_}));
  }
  // Builds a new service for each call, so a test can put a failing repository in place of
  // options_ while the transaction still runs on the fixture's data_.
  std::shared_ptr<service::VideoOptionServiceService> Options(
      std::shared_ptr<const repo::OptionRepo> options) {
    return std::make_shared<service::VideoOptionServiceService>(
        std::make_shared<const biz::VideoOptionUseCase>(std::move(options), data_));
  }

  // Sends no order, so the album takes the next position: 1 for the first album of a test, 2 for
  // the second. Empty lists leave the position and price fields of the request unset.
  Error AddAlbum(const std::string& name, std::vector<int> positions = {},
                 std::vector<int> prices = {}) {
    album_api::AddAlbumReq req;
    req.set_album_name(name);
    // The alias is declared further down; that works because a member function's body is compiled
    // as if the whole class had been seen.
    for (int p : positions) req.add_album_position(static_cast<common_api_position>(p));
    for (int p : prices) req.add_album_price(p);
    req.set_album_price_type(1);
    req.set_album_status(1);
    req.set_site_id(kSite);
    return albums_->AddAlbum(Ctx(), req).TakeError();
  }
  using common_api_position = ::api::duvevi_vovi::v1::common::PositionType;

  // Takes the use case as a parameter, so the same call serves area_use_ and one built over
  // FailingAreaRepo.
  Error BatchAreas(const biz::VideoAreaUseCase& use, const std::vector<std::string>& names) {
    return use.BatchAddVideoArea(Ctx(), names, kSite);
  }
  // Names come sorted by position, so one comparison checks both which areas are live and how they
  // were placed.
  std::vector<std::string> AreaNamesByOrder() {
    std::vector<std::string> out;
    for (const auto& row :
         Rows("SELECT f_name FROM t_video_area WHERE f_deleted_at = 0 AND f_site_id = ? ORDER BY "
              "f_order",
              {db::Value(kSite)})) {
      out.push_back(std::get<std::string>(row[0]));
    }
    return out;
  }

  std::shared_ptr<repo::AreaRepo> areas_;
  std::shared_ptr<repo::OptionRepo> options_;
  std::shared_ptr<service::VideoAlbumServiceService> albums_;
  std::shared_ptr<biz::VideoAreaUseCase> area_use_;
  std::shared_ptr<service::VideoAreaServiceService> areas_svc_;
};

TEST_P(VideoListsUsecaseTest, NameClashesAnswerTheirOwnMessage) {
  ASSERT_FALSE(AddAlbum("专辑"));
  ASSERT_FALSE(AddAlbum("另一个"));
  area_api::AddAreaReq area;
  area.set_area_name("大陆");
  area.set_site_id(kSite);
  ASSERT_TRUE(areas_svc_->AddArea(Ctx(), area).ok());
  // The request object is reused and holds 香港 from here on. The "add area" case below captures it
  // by reference and sends it again, so changing it in between would change that case.
  area.set_area_name("香港");
  ASSERT_TRUE(areas_svc_->AddArea(Ctx(), area).ok());
  const int64_t other_album = Int("SELECT f_id FROM t_album WHERE f_name = '另一个'");
  const int64_t other_area = Int("SELECT f_id FROM t_video_area WHERE f_name = '香港'");

  struct Case {
    const char* name;
    // Run later, inside the loop, so each call happens under its own trace. The lambdas capture
    // the test's locals by reference and must not outlive it.
    std::function<Error()> run;
    std::string message;
  };
  // Each case aims at a name that another live row already holds: adds repeat an existing name,
  // edits move the second row onto the first one's. All are refused, so the cases do not depend on
  // their order.
  const std::vector<Case> cases = {
      {"add album", [&] { return AddAlbum("专辑"); }, "专辑名称已存在"},
      {"edit album",
       [&] {
         album_api::UpdateAlbumReq req;
         req.set_album_id(other_album);
         req.set_album_name("专辑");
         req.set_album_status(1);
         req.set_album_price_type(1);
         return albums_->UpdateAlbum(Ctx(), req).TakeError();
       },
       "专辑名称已存在"},
      {"add area", [&] { return areas_svc_->AddArea(Ctx(), area).TakeError(); }, "地区名称已存在"},
      {"rename area",
       [&] {
         area_api::UpdateAreaReq req;
         req.set_area_id(other_area);
         req.set_area_name("大陆");
         return areas_svc_->UpdateArea(Ctx(), req).TakeError();
       },
       "地区名称已存在"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error err = c.run();
    ASSERT_TRUE(err);
    // The unique violation from the database must arrive as a bad request with a readable message,
    // not as a raw storage error.
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "REQUEST_PARAMETER_ERROR");
    EXPECT_EQ(err.message(), c.message);
  }
  EXPECT_EQ(LiveCount("t_album"), 2);
  EXPECT_EQ(LiveCount("t_video_area"), 2);
  // The refused edit must leave the second album under its old name, not just report the clash.
  EXPECT_EQ(Text("SELECT f_name FROM t_album WHERE f_id = ?", {db::Value(other_album)}), "另一个");
}

TEST_P(VideoListsUsecaseTest, AlbumPositionsAndPricesAreStoredAndListedBack) {
  ASSERT_FALSE(AddAlbum("both", {1, 2}, {10, 20}));
  ASSERT_FALSE(AddAlbum("none"));
  // The positions are combined into one number as bits: 1 | 2 = 3.
  EXPECT_EQ(Int("SELECT f_position FROM t_album WHERE f_name = 'both'"), 3);
  EXPECT_EQ(Text("SELECT f_price FROM t_album WHERE f_name = 'both'"), "[10,20]");
  // With no prices the column holds the JSON text null rather than an empty list, and reading it
  // back must give no prices, as checked below.
  EXPECT_EQ(Text("SELECT f_price FROM t_album WHERE f_name = 'none'"), "null");

  album_api::ListAlbumReq list;
  list.set_site_id(kSite);
  auto res = albums_->ListAlbum(Ctx(), list);
  ASSERT_TRUE(res.ok()) << res.error().message();
  ASSERT_EQ(res->albums_size(), 2);
  const auto& none = res->albums(0);  // the highest position first
  const auto& both = res->albums(1);
  EXPECT_EQ(none.album_name(), "none");
  EXPECT_EQ(none.album_position_size(), 0);
  EXPECT_EQ(none.album_price_size(), 0);
  EXPECT_EQ(both.album_order(), 1);
  ASSERT_EQ(both.album_position_size(), 2);
  // Compared by OR so that the order in which the two positions are listed does not matter. With
  // exactly two entries, 1 and 2 together give 3.
  EXPECT_EQ(both.album_position(0) | both.album_position(1), 3);
  ASSERT_EQ(both.album_price_size(), 2);
  EXPECT_EQ(both.album_price(1), 20);

  // An edit with no positions clears them; the album keeps its place.
  album_api::UpdateAlbumReq edit;
  // Neither positions nor an order are set in this request. The missing positions are written as
  // 0, while the order stays at 1.
  edit.set_album_id(both.album_id());
  edit.set_album_name("both");
  edit.set_album_status(2);
  edit.set_album_price_type(3);
  ASSERT_TRUE(albums_->UpdateAlbum(Ctx(), edit).ok());
  EXPECT_EQ(Int("SELECT f_position FROM t_album WHERE f_name = 'both'"), 0);
  EXPECT_EQ(Int("SELECT f_order FROM t_album WHERE f_name = 'both'"), 1);

  // A stored price that is no JSON list fails the whole list.
  Exec("UPDATE t_album SET f_price = 'ten' WHERE f_name = 'none'");
  EXPECT_FALSE(albums_->ListAlbum(Ctx(), list).ok());
}

TEST_P(VideoListsUsecaseTest, TheMemberListReadsTheVideoIdAsDecimalText) {
  ASSERT_FALSE(AddAlbum("album"));
  const int64_t album = Int("SELECT f_id FROM t_album WHERE f_name = 'album'");
  // The default item is a live video of module 1 on kSite. Its ids start above 5000, so 123 in the
  // table below cannot be one of them.
  const int64_t a = AddItem({.name = "a"}), b = AddItem({.name = "b"});
  album_api::AddAlbumVideoReq add;
  add.set_album_id(album);
  add.add_video_id(a);
  add.add_video_id(b);
  ASSERT_TRUE(albums_->AddMembers(Ctx(), add).ok());

  struct Case {
    std::string video_id;
    int members;  // -1: refused
  };
  // Empty text means no filter and gives both members. A leading plus is accepted as part of the
  // number, and 123 is a valid number that matches nobody. Letters, trailing characters and a
  // leading space are refused, as is a value of twenty digits, because an int64 ends at
  // 9223372036854775807, which has nineteen.
  const std::vector<Case> cases = {
      {"", 2},
      {std::to_string(a), 1},
      {"+" + std::to_string(b), 1},
      {"123", 0},
      {"abc", -1},
      {"12x", -1},
      {" 1", -1},
      {"99999999999999999999", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.video_id);
    album_api::AlbumGetVideoReq req;
    req.set_album_id(album);
    req.set_video_id(c.video_id);
    auto res = albums_->Members(Ctx(), req);
    if (c.members < 0) {
      ASSERT_FALSE(res.ok());
      EXPECT_EQ(res.error().code(), 400);
      EXPECT_EQ(res.error().reason(), "REQUEST_PARAMETER_ERROR");
      EXPECT_EQ(res.error().message(), "无效的影片ID");
      // A refused request has no member list to look at, so the checks below are skipped.
      continue;
    }
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->videos_size(), c.members);
  }
}

TEST_P(VideoListsUsecaseTest, ABatchOfAreasSkipsTheNamesTheSiteHas) {
  area_api::AddAreaReq y;
  y.set_area_name("y");
  y.set_site_id(kSite);
  ASSERT_TRUE(areas_svc_->AddArea(Ctx(), y).ok());

  // x is new and is added, y exists already, and the second x clashes with the row this same batch
  // has just written. Both clashes are skipped and the call still succeeds.
  ASSERT_FALSE(BatchAreas(*area_use_, {"x", "y", "x"}));
  EXPECT_EQ(AreaNamesByOrder(), (std::vector<std::string>{"y", "x"}));
  // y was added first and holds position 1, so x takes 2.
  EXPECT_EQ(Int("SELECT f_order FROM t_video_area WHERE f_name = 'x'"), 2);

  ASSERT_FALSE(BatchAreas(*area_use_, {"y", "x"}));  // all there already: nothing added
  EXPECT_EQ(LiveCount("t_video_area"), 2);
}

TEST_P(VideoListsUsecaseTest, AnyOtherFailureUndoesTheWholeBatch) {
  // Wraps the real repository, so names other than c are really inserted and there is something to
  // undo.
  auto failing = std::make_shared<biz::VideoAreaUseCase>(
      std::make_shared<FailingAreaRepo>(areas_, "c"), data_);
  // a and b go in and the repeated a is skipped as a duplicate before c fails. The skip must not
  // end the transaction, or a and b would survive the failure.
  Error e = BatchAreas(*failing, {"a", "b", "a", "c", "d"});
  EXPECT_EQ(e.message(), "disk full");
  EXPECT_EQ(LiveCount("t_video_area"), 0);
}

TEST_P(VideoListsUsecaseTest, OptionListsAreReadAndWrittenTogether) {
  option_api::GetOptionReq get;
  get.set_site_id(kSite);
  // A site with nothing stored yet reads as two empty texts, not as an error.
  auto empty = Options(options_)->GetOption(Ctx(), get);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->year(), "");
  EXPECT_EQ(empty->lang(), "");

  option_api::UpdateOptionReq update;
  update.set_site_id(kSite);
  // The lists are kept as plain text: the space after the comma must come back unchanged.
  update.set_year("2022, 2021");
  update.set_lang("中文,英文");
  ASSERT_TRUE(Options(options_)->UpdateOption(Ctx(), update).ok());

  // A failing year write takes the language write back with it.
  auto failing = Options(std::make_shared<FailingYearRepo>(options_));
  update.set_year("1999");
  update.set_lang("changed");
  // The year's error must reach the caller unchanged. The reads below then show the old language
  // as well, which proves that both writes share one transaction.
  EXPECT_EQ(failing->UpdateOption(Ctx(), update).error().message(), "year write failed");

  auto read = Options(options_)->GetOption(Ctx(), get);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->year(), "2022, 2021");
  EXPECT_EQ(read->lang(), "中文,英文");

  // Empty texts are stored as such.
  update.set_year("");
  // Only the year was reset, so the request still carries the language "changed" from the failed
  // attempt. This time it is saved, which is why the last check expects it.
  ASSERT_TRUE(Options(options_)->UpdateOption(Ctx(), update).ok());
  read = Options(options_)->GetOption(Ctx(), get);
  EXPECT_EQ(read->year(), "");
  EXPECT_EQ(read->lang(), "changed");
}

LR_ENGINE_SUITE(VideoListsUsecaseTest);

}  // namespace
}  // namespace lr::taxonomytest
