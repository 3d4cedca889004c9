// The role operations of the video use case over the real repositories on every engine: the
// duplicate rule, the copied names, the star range, the popularity arithmetic, the update of an
// unknown role and the delete with its companions, each failure leaving nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "internal/biz/video_role_usecase.h"
#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_keyword_repo.h"
#include "internal/data/sql_person_repo.h"
#include "internal/data/sql_role_repo.h"
#include "internal/data/sql_tag_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/service/video_role_service.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

namespace role_api = ::api::duvevi_vovi::v1::content::video::role;

// SetUp stores rows under these ids. The tests take 999, 424242 and 999999 as ids that nothing
// holds, so a new seed must stay clear of them.
constexpr int64_t kSite = 7;
constexpr int64_t kVideo = 5001;
constexpr int64_t kOtherVideo = 5002;
constexpr int64_t kPerson = 6001;
constexpr int64_t kTag = 8001;

// The tests go through the service and not the use case itself, so request conversion, status code
// and message are checked together. Results are then read back with plain SQL, independently of
// the repositories.
class RoleUsecaseTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone. Without this
    // check the lines below would go on with a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    // The use case receives the same data_ that its repositories are built on.
    use_ = std::make_unique<service::VideoRoleServiceService>(
        std::make_shared<const biz::VideoRoleUseCase>(
            data::NewRoleRepo(data_), data::NewTagRepo(data_), data::NewExtraRepo(data_),
            data::NewKeywordRepo(data_), data_));
    AddVideo(kVideo, "长夜");
    AddVideo(kOtherVideo, "白昼");
    // The stored name differs from the "sent name" the add test passes along with this person id,
    // so the role row shows which of the two was taken.
    model::Person p;
    p.id = kPerson;
    p.name = "张三";
    p.site_id = kSite;
    Add(p);
    model::Tag t;
    t.id = kTag;
    t.name = "主角";
    // Module 5 is also the module the add test expects on the role's own t_extra and t_keyword
    // rows.
    t.module = 5;
    t.site_id = kSite;
    Add(t);
  }

  void AddVideo(int64_t id, const std::string& name) {
    model::Video v;
    v.id = id;
    v.name = name;
    v.site_id = kSite;
    Add(v);
  }

  // A request that is accepted as it stands, given an unused name for the video. The keyword text
  // "a,b" becomes two t_keyword rows, and flag 2 leaves the added total out of the popularity.
  // Tests change single fields to provoke one refusal at a time.
  static role_api::AddRoleReq NewRole(const std::string& name, int64_t video = kVideo) {
    role_api::AddRoleReq req;
    req.set_video_id(video);
    req.set_role_name(name);
    req.set_role_status(1);
    req.set_site_id(kSite);
    req.set_role_keyword("a,b");
    req.set_role_pop_compensated(2);
    return req;
  }

  // The stored role's id by name; 0 when none is live.
  int64_t RoleId(const std::string& name) {
    // The name is not tied to a video here, so a test should use this only while one live role
    // bears the name.
    return Int("SELECT f_id FROM t_role WHERE f_name = ? AND f_deleted_at = 0", {name});
  }

  // Adds up three tables without looking at the module. A row of another module with the same
  // resource id is therefore counted too, which the delete test relies on.
  int64_t LiveCompanions(int64_t id) {
    return CountWhere("t_extra", "f_res_id = ? AND f_deleted_at = 0", {id}) +
           CountWhere("t_keyword", "f_res_id = ? AND f_deleted_at = 0", {id}) +
           CountWhere("t_tag_relation", "f_res_id = ? AND f_deleted_at = 0", {id});
  }

  // Carries over video, name, status, keywords and flag. Tags, person, star and added total are
  // left unset, so an update built from this sends an empty tag list unless the test adds one.
  static role_api::UpdateRoleReq UpdateOf(const role_api::AddRoleReq& add, int64_t id) {
    role_api::UpdateRoleReq req;
    req.set_video_id(add.video_id());
    req.set_role_name(add.role_name());
    req.set_role_status(add.role_status());
    req.set_role_keyword(add.role_keyword());
    req.set_role_pop_compensated(add.role_pop_compensated());
    req.set_role_id(id);
    return req;
  }

  std::unique_ptr<service::VideoRoleServiceService> use_;
};

// Takes one add with all companions through storage and back: the names come from the person and
// video rows, the popularity from the flag and the added total, and the detail call reverses the
// star's conversion.
TEST_P(RoleUsecaseTest, AddStoresRowWithCompanionsAndCopiedNames) {
  auto req = NewRole("李四");
  req.set_person_id(kPerson);
  req.set_person_name("sent name");
  req.set_role_pop_compensated(1);
  // With flag 1 the added total counts towards the popularity: nothing is counted yet, so 0 + 300
  // gives the 300 expected in t_role below.
  req.set_role_pop_add_total(300);
  // Stars are stored as whole tenths: 4.5 becomes 45 in f_pop_add_star, and the detail call turns
  // 45 back into 4.5.
  req.set_role_pop_add_star(4.5F);
  auto* tag = req.add_role_tags();
  tag->set_tag_id(kTag);
  tag->set_tag_name("主角");
  auto res = use_->AddRole(Ctx(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  const int64_t id = RoleId("李四");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Text("SELECT f_person_name FROM t_role WHERE f_id = ?", {id}), "张三");
  EXPECT_EQ(Text("SELECT f_video_name FROM t_role WHERE f_id = ?", {id}), "长夜");
  EXPECT_EQ(Int("SELECT f_popularity FROM t_role WHERE f_id = ?", {id}), 300);
  EXPECT_EQ(Int("SELECT f_pop_add_star FROM t_extra WHERE f_res_id = ?", {id}), 45);
  EXPECT_EQ(Int("SELECT f_module FROM t_extra WHERE f_res_id = ?", {id}), 5);
  EXPECT_EQ(CountWhere("t_keyword", "f_res_id = ? AND f_module = 5", {id}), 2);
  EXPECT_EQ(CountWhere("t_tag_relation", "f_res_id = ? AND f_tag_id = ?", {id, kTag}), 1);

  auto detail = use_->RoleDetail(Ctx(), [&] {
    role_api::RoleDetailReq d;
    d.set_role_id(id);
    return d;
  }());
  ASSERT_TRUE(detail.ok()) << detail.error().message();
  EXPECT_FLOAT_EQ(detail->role_pop_add_star(), 4.5F);
  EXPECT_EQ(detail->role_pop_compensated(), 1);
  ASSERT_EQ(detail->role_tags_size(), 1);
  EXPECT_EQ(detail->role_tags(0).tag_name(), "主角");

  // Without a person id the sent name stays.
  auto plain = NewRole("王五");
  plain.set_person_name("外援");
  ASSERT_TRUE(use_->AddRole(Ctx(), plain).ok());
  EXPECT_EQ(Text("SELECT f_person_name FROM t_role WHERE f_id = ?", {RoleId("王五")}), "外援");
}

TEST_P(RoleUsecaseTest, RefusedAddsStoreNothing) {
  ASSERT_TRUE(use_->AddRole(Ctx(), NewRole("李四")).ok());
  // The same name for another video is no duplicate.
  ASSERT_TRUE(use_->AddRole(Ctx(), NewRole("李四", kOtherVideo)).ok());
  // Both counts include soft-deleted rows, so a refused add that wrote a row and then merely
  // marked it deleted would still be noticed.
  const int64_t before = Int("SELECT COUNT(*) FROM t_role");
  const int64_t extras = Int("SELECT COUNT(*) FROM t_extra");

  struct Case {
    const char* what;
    role_api::AddRoleReq req;
    int status;
    const char* message;
  };
  // The refused requests other than the duplicate share the name 赵六. Had one of them stored a role
  // for kVideo, the accepted add at the end would be refused as a duplicate.
  auto star = [](float v) {
    auto r = NewRole("赵六");
    r.set_role_pop_add_star(v);
    return r;
  };
  auto unknown_video = NewRole("赵六", 999);
  auto unknown_person = NewRole("赵六");
  unknown_person.set_person_id(999);
  // A duplicate is refused before the star is looked at.
  auto dup_bad_star = NewRole("李四");
  dup_bad_star.set_role_pop_add_star(9);
  // The star values sit just outside the range 0 to 5. NaN needs its own row because it compares
  // false with both bounds, so a test for "below 0 or above 5" alone would let it through.
  const Case cases[] = {
      {"duplicate", dup_bad_star, 400, "角色已存在"},
      {"star above 5", star(5.1F), 400, "无效的星级"},
      {"star below 0", star(-0.1F), 400, "无效的星级"},
      {"star NaN", star(std::numeric_limits<float>::quiet_NaN()), 400, "无效的星级"},
      {"unknown video", unknown_video, 404, "影片不存在"},
      {"unknown person", unknown_person, 404, "影人不存在"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto res = use_->AddRole(Ctx(), c.req);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().code(), c.status);
    EXPECT_EQ(res.error().message(), c.message);
  }
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_role"), before);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra"), extras);
  // A star of exactly 5 is accepted.
  EXPECT_TRUE(use_->AddRole(Ctx(), star(5.0F)).ok());
}

TEST_P(RoleUsecaseTest, UpdateRecomputesPopularityAndRewritesLinks) {
  auto add = NewRole("李四");
  auto* tag = add.add_role_tags();
  tag->set_tag_id(kTag);
  tag->set_tag_name("主角");
  ASSERT_TRUE(use_->AddRole(Ctx(), add).ok());
  const int64_t id = RoleId("李四");
  // Sets the counted total directly, giving the update a stored part (40) that can be told apart
  // from the added part (300).
  Exec("UPDATE t_extra SET f_pop_total = 40 WHERE f_res_id = ?", {id});

  struct Case {
    int32_t flag;
    int64_t expected;
  };
  // Flag 1 gives 40 + 300 = 340, flag 2 gives 40 alone. The order matters: had the first update
  // written its sum back to f_pop_total, the second would yield 340.
  for (const Case c : {Case{1, 340}, Case{2, 40}}) {
    SCOPED_TRACE(c.flag);
    auto up = UpdateOf(add, id);
    up.set_role_pop_compensated(c.flag);
    up.set_role_pop_add_total(300);
    // Moving the role to the other video must also refresh the copied video name, which is checked
    // after the loop.
    up.set_video_id(kOtherVideo);
    up.set_role_keyword("x");
    auto res = use_->UpdateRole(Ctx(), up);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(Int("SELECT f_popularity FROM t_role WHERE f_id = ?", {id}), c.expected);
  }
  EXPECT_EQ(Text("SELECT f_video_name FROM t_role WHERE f_id = ?", {id}), "白昼");
  // The sum belongs to the role row; the counted total in t_extra keeps its 40 through both
  // updates.
  EXPECT_EQ(Int("SELECT f_pop_total FROM t_extra WHERE f_res_id = ?", {id}), 40);
  // The empty tag list removed the link; one keyword row remains.
  EXPECT_EQ(CountWhere("t_tag_relation", "f_res_id = ? AND f_deleted_at = 0", {id}), 0);
  EXPECT_EQ(CountWhere("t_keyword", "f_res_id = ? AND f_deleted_at = 0", {id}), 1);
}

TEST_P(RoleUsecaseTest, UpdateOfUnknownRoleFailsAndStoresNothing) {
  // Flag and added total are set below so that the update has popularity data to write. An
  // unchanged count shows that no record was made for a role that does not exist.
  const int64_t extras = Int("SELECT COUNT(*) FROM t_extra");
  auto up = UpdateOf(NewRole("李四"), 424242);
  up.set_role_pop_compensated(1);
  up.set_role_pop_add_total(5);
  auto res = use_->UpdateRole(Ctx(), up);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().message(), "record not found");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra"), extras);
  EXPECT_EQ(CountWhere("t_keyword", "f_res_id = ?", {int64_t{424242}}), 0);
}

TEST_P(RoleUsecaseTest, DeleteTakesOnlyRoleCompanions) {
  ASSERT_TRUE(use_->AddRole(Ctx(), NewRole("李四")).ok());
  const int64_t id = RoleId("李四");
  // Guards the later check: without live companions to begin with, their absence after the delete
  // would prove nothing.
  ASSERT_GT(LiveCompanions(id), 0);
  // A video popularity record that happens to carry the same resource id stays.
  model::Extra foreign;
  foreign.res_id = id;
  foreign.module = 1;
  Add(foreign);
  role_api::DelRoleReq del;
  del.add_role_id(id);
  // An id without a role does not make the delete fail, and the known id beside it is still
  // deleted.
  del.add_role_id(999999);
  ASSERT_TRUE(use_->DelRole(Ctx(), del).ok());
  EXPECT_EQ(RoleId("李四"), 0);
  // Before the delete there were four live rows: the role's record, its two keywords and the
  // foreign record. The one left is the foreign record, as the next line confirms.
  EXPECT_EQ(LiveCompanions(id), 1);
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = ? AND f_module = 1 AND f_deleted_at = 0", {id}), 1);
}

TEST_P(RoleUsecaseTest, ListFiltersAndOrders) {
  for (const char* name : {"甲", "乙", "丙"}) ASSERT_TRUE(use_->AddRole(Ctx(), NewRole(name)).ok());
  // The add requests carry no such popularity, so it is set by SQL. The values 3, 1, 2 put 甲 first
  // when descending and 乙 first when ascending.
  Exec("UPDATE t_role SET f_popularity = 3 WHERE f_name = ?", {std::string("甲")});
  Exec("UPDATE t_role SET f_popularity = 1 WHERE f_name = ?", {std::string("乙")});
  Exec("UPDATE t_role SET f_popularity = 2 WHERE f_name = ?", {std::string("丙")});
  role_api::ListRoleReq req;
  req.set_site_id(kSite);
  req.set_sort("popularity");
  struct Case {
    const char* order;
    const char* first;
  };
  // An empty order sorts like "asc".
  for (const Case c : {Case{"desc", "甲"}, Case{"asc", "乙"}, Case{"", "乙"}}) {
    SCOPED_TRACE(c.order);
    req.set_order(c.order);
    auto res = use_->ListRole(Ctx(), req);
    ASSERT_TRUE(res.ok());
    ASSERT_EQ(res->roles_size(), 3);
    EXPECT_EQ(res->total(), 3);
    EXPECT_EQ(res->roles(0).role_name(), c.first);
    EXPECT_EQ(res->roles(0).role_video_name(), "长夜");
  }
  // The three roles share the keywords "a,b", so 丙 can be found only through the role name.
  req.set_role_keyword("丙");
  auto one = use_->ListRole(Ctx(), req);
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->roles_size(), 1);
}

LR_ENGINE_SUITE(RoleUsecaseTest);

}  // namespace
}  // namespace lr::cataloguetest
