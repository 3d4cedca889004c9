// Libraries, positions and the carousel duration through the use case, on every engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/xerror/xerror.h"
#include "tests/unit/internal/biz/advertising/advertising_fixture.h"

namespace lr::advtest {
namespace {

using LibraryUseCaseTest = AdvertisingFixture;

// Builds a request that passes validation, so each test changes only the name or status it is
// about. The icon type 2 and the text "intro" are read back from the table by later assertions; a
// change here has to be matched there.
pb::AddAdvLibraryReq NewLibrary(const std::string& name, int32_t status = 1) {
  pb::AddAdvLibraryReq req;
  req.set_name(name);
  req.set_icon_type(2);
  req.set_icon_url("http://img.example/icon.png");
  req.set_intro("intro");
  req.set_status(status);
  return req;
}

TEST_P(LibraryUseCaseTest, AddTakesTheNextOrderTheCallerAndTheDefaultDuration) {
  // Status 0 is passed on purpose: it must be stored as 0 and not be replaced by an enabled
  // default.
  auto res = srv_->AddAdvertisingLibrary(Admin(), NewLibrary("first", 0));
  ASSERT_TRUE(res.ok()) << Failure(res);
  auto rows = Rows(
      "SELECT f_order, f_create_user, f_create_id, f_carousel_adv_duration, f_status, f_icon_type "
      "FROM t_advertising_library");
  // Has to be an ASSERT, because the lines below index rows[0] and would read past an empty
  // result.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(rows[0][0]), 1);
  EXPECT_EQ(std::get<std::string>(rows[0][1]), "admin");
  EXPECT_EQ(std::get<int64_t>(rows[0][2]), AdminId());
  // The request carries no duration, so the stored 5 comes from the code under test.
  EXPECT_EQ(std::get<int64_t>(rows[0][3]), 5);
  EXPECT_EQ(std::get<int64_t>(rows[0][4]), 0);
  EXPECT_EQ(std::get<int64_t>(rows[0][5]), 2);

  // Highest plus one, even with lower numbers free.
  Exec("UPDATE t_advertising_library SET f_order = 7");
  ASSERT_TRUE(srv_->AddAdvertisingLibrary(Admin(), NewLibrary("second")).ok());
  EXPECT_EQ(Int("SELECT f_order FROM t_advertising_library WHERE f_name = 'second'"), 8);

  // No numeric identifier in the token: the first account creates it, with identifier 0.
  ASSERT_TRUE(srv_->AddAdvertisingLibrary(Ctx(), NewLibrary("by platform")).ok());
  EXPECT_EQ(Text("SELECT f_create_user FROM t_advertising_library WHERE f_name = 'by platform'"),
            "admin");
  EXPECT_EQ(Int("SELECT f_create_id FROM t_advertising_library WHERE f_name = 'by platform'"), 0);
  // An identifier that is present gets no fallback to the first account, unlike the token without
  // one above; the call is refused as not logged in.
  EXPECT_EQ(Failure(srv_->AddAdvertisingLibrary(As(987654), NewLibrary("nobody"))),
            "401 USER_NOT_LOGIN 当前用户没有登录或者登录已失效，请重新登录");
}

TEST_P(LibraryUseCaseTest, NamesAreUniqueAmongLiveLibraries) {
  // Status 2 disables the library without deleting it, so its name has to stay reserved.
  ASSERT_TRUE(srv_->AddAdvertisingLibrary(Admin(), NewLibrary("taken", 2)).ok());
  const int64_t disabled = Int("SELECT f_id FROM t_advertising_library WHERE f_name = 'taken'");
  const int64_t gone = AddLibrary("freed");
  // Deleting through the repository goes round the use case and its platform check. The call
  // yields a false value on success, hence ASSERT_FALSE.
  ASSERT_FALSE(adv_repo_->DeleteAdvertisingLibrary(Ctx(), gone));

  EXPECT_EQ(Failure(srv_->AddAdvertisingLibrary(Admin(), NewLibrary("taken"))),
            "400 REQUEST_PARAMETER_ERROR 该广告库名称已存在");
  // Besides proving that a deleted library gives its name back, this creates the live "freed" row
  // that the rename further down collides with.
  EXPECT_EQ(Failure(srv_->AddAdvertisingLibrary(Admin(), NewLibrary("freed"))), "ok");

  pb::UpdateAdvLibraryReq edit;
  edit.set_id(disabled);
  edit.set_name("taken");
  edit.set_status(1);
  // The uniqueness check has to leave out the row being edited, otherwise no library could be
  // saved under an unchanged name.
  EXPECT_EQ(Failure(srv_->UpdateAdvertisingLibrary(Admin(), edit)), "ok") << "its own name";
  EXPECT_EQ(Text("SELECT f_intro FROM t_advertising_library WHERE f_id = ?", {disabled}), "intro")
      << "an empty intro keeps the stored one";
  edit.set_name("freed");
  EXPECT_EQ(Failure(srv_->UpdateAdvertisingLibrary(Admin(), edit)),
            "400 REQUEST_PARAMETER_ERROR 该广告库名称已存在");
  // The new name is unused, so the name check cannot be what refuses this edit. The deleted row is
  // no longer editable, and that surfaces as a database error, not as "not found".
  edit.set_id(gone);
  edit.set_name("new name");
  EXPECT_EQ(Failure(srv_->UpdateAdvertisingLibrary(Admin(), edit)),
            "500 DB_OPERATION_ERROR 数据库操作错误");
}

TEST_P(LibraryUseCaseTest, AtMostOneHundredLibraries) {
  // Fills the table through the repository with identifiers 501 to 599, leaving the use case to
  // add just the two rows around the limit: the 100th passes and the 101st is refused.
  for (int i = 1; i <= 99; ++i) {
    model::AdvertisingLibrary row;
    row.id = 500 + i;
    row.name = "lib-" + std::to_string(i);
    row.order = i;
    ASSERT_FALSE(adv_repo_->AddAdvertisingLibrary(Ctx(), row));
  }
  EXPECT_EQ(Failure(srv_->AddAdvertisingLibrary(Admin(), NewLibrary("hundredth"))), "ok");
  EXPECT_EQ(Failure(srv_->AddAdvertisingLibrary(Admin(), NewLibrary("one too many"))),
            "400 REQUEST_ERROR 新建失败，广告库数量已达到100个上限");
  // Removing 501 brings the live count from 100 back to 99, so one more fits: deleted rows do not
  // count towards the limit.
  ASSERT_FALSE(adv_repo_->DeleteAdvertisingLibrary(Ctx(), 501));
  EXPECT_EQ(Failure(srv_->AddAdvertisingLibrary(Admin(), NewLibrary("one too many"))), "ok");
}

TEST_P(LibraryUseCaseTest, DeleteAsksThePlatformOnlyForAnEmptyLibrary) {
  // Here answer is what the fake platform check replies, asked says whether the call should reach
  // it at all, and deleted says whether the row should end up marked as deleted.
  struct Case {
    const char* name;
    bool holds_ad;
    Result<bool> answer;
    std::string want;
    bool asked;
    bool deleted;
  };
  // In the first case the platform would answer false, which permits deletion, so the refusal can
  // only come from the advertisement. That one is disabled, which shows that status does not
  // matter for this rule. An unreachable platform also blocks the deletion.
  const std::vector<Case> cases = {
      {"holds a disabled advertisement", true, false,
       "400 REQUEST_ERROR 删除失败，当前广告库内存在广告，不能删除", false, false},
      {"platform unreachable", false,
       xerror::SystemErr.ErrWithMsg("删除失败，请求站长运维服务失败"),
       "500 SYSTEM_ERROR 删除失败，请求站长运维服务失败", true, false},
      {"in use", false, true, "500 SYSTEM_ERROR 删除失败，广告库被定制应用使用中，不允许被删除",
       true, false},
      {"not in use", false, false, "ok", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a library of its own, so a deletion or a leftover advertisement in one cannot
    // affect the next.
    const int64_t lib = AddLibrary(std::string("lib ") + c.name);
    if (c.holds_ad) {
      ASSERT_FALSE(AddAd(lib, 3, "ad", 2));
    }
    check_->Answer(c.answer);
    // The fake keeps its record of calls across cases, so the check compares growth from this
    // point and not an absolute count.
    const size_t before = check_->asked().size();
    pb::DeleteReq req;
    req.set_id(lib);
    EXPECT_EQ(Failure(srv_->DeleteAdvLibrary(Admin(), req)), c.want);
    const auto asked = check_->asked();
    ASSERT_EQ(asked.size(), before + (c.asked ? 1 : 0));
    if (c.asked) {
      EXPECT_EQ(asked.back().id, lib);
      EXPECT_EQ(asked.back().type, 3);
    }
    // Deletion is a mark: f_deleted_at is 0 while the library is live and non-zero afterwards, and
    // the row can still be selected.
    EXPECT_EQ(Int("SELECT f_deleted_at FROM t_advertising_library WHERE f_id = ?", {lib}) != 0,
              c.deleted);
  }
  // No such library: nothing to refuse.
  check_->Answer(false);
  pb::DeleteReq unknown;
  unknown.set_id(424242);
  EXPECT_EQ(Failure(srv_->DeleteAdvLibrary(Admin(), unknown)), "ok");
}

TEST_P(LibraryUseCaseTest, ListCountsEnabledAdvertisementsPerKind) {
  const int64_t a = AddLibrary("alpha");
  const int64_t b = AddLibrary("beta", 2);
  // Three enabled and two disabled advertisements of type 3 must give a carousel count of 3, not
  // 5. The single type 8 one lands in the column count.
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(AddAd(a, 3, "on-" + std::to_string(i), 1));
  for (int i = 0; i < 2; ++i) ASSERT_FALSE(AddAd(a, 3, "off-" + std::to_string(i), 2));
  ASSERT_FALSE(AddAd(a, 8, "column", 1));

  pb::ListAdvLibraryReq req;
  auto all = srv_->ListAdvLibrary(Admin(), req);
  ASSERT_TRUE(all.ok()) << Failure(all);
  ASSERT_EQ(all->list_size(), 2);
  EXPECT_EQ(all->total(), 2);
  EXPECT_EQ(all->list(0).id(), b);  // highest order first
  EXPECT_EQ(all->list(1).carousel_adv(), 3);
  EXPECT_EQ(all->list(1).column_adv(), 1);
  EXPECT_EQ(all->list(1).start_adv(), 0);
  EXPECT_EQ(all->list(1).create_user(), "admin");

  struct Case {
    std::string id;
    std::string want;
    int size;
  };
  // The identifier travels as text. "0" sets no filter and lists both libraries, and a leading
  // plus sign is accepted; trailing letters or a leading blank make it a format error instead of
  // being skipped.
  for (const Case& c : {Case{"0", "ok", 2}, Case{"+" + std::to_string(a), "ok", 1},
                        Case{"12x", "400 REQUEST_PARAMETER_ERROR id参数格式错误", 0},
                        Case{" 1", "400 REQUEST_PARAMETER_ERROR id参数格式错误", 0}}) {
    SCOPED_TRACE(c.id);
    req.set_id(c.id);
    auto got = srv_->ListAdvLibrary(Admin(), req);
    EXPECT_EQ(Failure(got), c.want);
    if (got.ok()) {
      EXPECT_EQ(got->list_size(), c.size);
    }
  }

  pb::GetAdvLibraryReq one;
  one.set_id(a);
  auto single = srv_->GetAdvLibrary(Admin(), one);
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(single->library().name(), "alpha");
  // The library has three enabled carousel advertisements, yet the single read leaves the count at
  // 0. Only the list fills these counts.
  EXPECT_EQ(single->library().carousel_adv(), 0);
  one.set_id(1);
  EXPECT_EQ(Failure(srv_->GetAdvLibrary(Admin(), one)), "404 RESOURCE_NOT_FOUND 资源为未找到");
}

TEST_P(LibraryUseCaseTest, PositionStatisticsForCarouselAndBannerOnly) {
  const int64_t lib = AddLibrary("lib");
  // The last argument binds positions. Position 1001 is counted in the first entry of the
  // statistics and 1002 in the second.
  ASSERT_FALSE(AddAd(lib, 3, "carousel", 1, {1001, 1002}));
  ASSERT_FALSE(AddAd(lib, 4, "banner", 1, {1001}));
  ASSERT_FALSE(AddAd(lib, 3, "deleted carousel", 2, {1001}));
  pb::DeleteReq del;
  del.set_id(AdId(lib, "deleted carousel"));
  ASSERT_TRUE(srv_->DeleteAdvertising(Admin(), del).ok());

  auto names = srv_->AdvPositionList(Admin(), {});
  ASSERT_TRUE(names.ok());
  ASSERT_EQ(names->list_size(), 14);
  EXPECT_EQ(names->list(6).position(), "影人详情");

  pb::AdvPositionReq req;
  req.set_adv_type(3);
  auto carousel = srv_->AdvertisingPosition(Admin(), req);
  ASSERT_TRUE(carousel.ok());
  ASSERT_EQ(carousel->list_size(), 14);
  EXPECT_EQ(carousel->list(0).image(), "resource/images/轮播广告-推荐.jpg");
  // Two carousel advertisements were bound to 1001, and deleting one does not lower the count.
  EXPECT_EQ(carousel->list(0).count(), 2);  // the deleted one's binding stays
  EXPECT_EQ(carousel->list(1).count(), 1);
  req.set_adv_type(4);
  auto banner = srv_->AdvertisingPosition(Admin(), req);
  ASSERT_TRUE(banner.ok());
  EXPECT_EQ(banner->list(13).image(), "resource/images/横幅广告-影人页.jpg");
  // Position 1001 has three bindings in all, but only the banner's own is counted for type 4.
  EXPECT_EQ(banner->list(0).count(), 1);
  EXPECT_EQ(banner->list(1).count(), 0);
  // Type 0 is refused like the unsupported kinds; it does not stand for "every kind" here.
  for (int32_t kind : {0, 1, 5}) {
    req.set_adv_type(kind);
    EXPECT_EQ(Failure(srv_->AdvertisingPosition(Admin(), req)),
              "400 REQUEST_PARAMETER_ERROR 广告位统计只支持轮播广告和横幅广告");
  }
}

TEST_P(LibraryUseCaseTest, OrderAndStatus) {
  const int64_t a = AddLibrary("a");
  const int64_t b = AddLibrary("b");
  pb::AdjustOrderReq move;
  move.set_id(a);
  move.set_order(2);
  // The libraries start at orders 1 and 2. Moving the first to 2 has to shift the other down to 1,
  // so that the orders stay distinct.
  ASSERT_TRUE(srv_->AdjustOrderAdvLibrary(Admin(), move).ok());
  EXPECT_EQ(Int("SELECT f_order FROM t_advertising_library WHERE f_id = ?", {a}), 2);
  EXPECT_EQ(Int("SELECT f_order FROM t_advertising_library WHERE f_id = ?", {b}), 1);
  // An unknown identifier is an error for order and status changes, whereas deleting an unknown
  // library succeeds.
  move.set_id(77);
  EXPECT_EQ(Failure(srv_->AdjustOrderAdvLibrary(Admin(), move)),
            "500 DB_OPERATION_ERROR 数据库操作错误");

  pb::UpdateStatusReq status;
  status.set_id(b);
  status.set_status(2);
  ASSERT_TRUE(srv_->UpdateAdvLibraryStatus(Admin(), status).ok());
  EXPECT_EQ(Int("SELECT f_status FROM t_advertising_library WHERE f_id = ?", {b}), 2);
  status.set_id(77);
  EXPECT_EQ(Failure(srv_->UpdateAdvLibraryStatus(Admin(), status)),
            "500 DB_OPERATION_ERROR 数据库操作错误");
}

TEST_P(LibraryUseCaseTest, ShowTimeReadFindsTheLibraryOrRefuses) {
  pb::GetAdvLibraryShowTimeReq req;
  // With no library in the table, even a request without a condition is refused instead of
  // answering the default duration.
  EXPECT_EQ(Failure(srv_->GetAdvLibraryShowTime(Admin(), req)),
            "400 REQUEST_PARAMETER_ERROR 广告库不存在");
  const int64_t lib = AddLibrary("lib");
  // The value 9 differs from the default of 5, so the answer below must have been read from the
  // row.
  Exec("UPDATE t_advertising_library SET f_carousel_adv_duration = 9");
  // 0 sets no condition: the live library with the smallest identifier.
  auto any = srv_->GetAdvLibraryShowTime(Admin(), req);
  ASSERT_TRUE(any.ok());
  EXPECT_EQ(any->show_time(), 9);
  // A given identifier that matches nothing is refused; there is no fallback to the library that
  // does exist.
  req.set_adv_library_id(lib + 1);
  EXPECT_EQ(Failure(srv_->GetAdvLibraryShowTime(Admin(), req)),
            "400 REQUEST_PARAMETER_ERROR 广告库不存在");
}

// Tests written with TEST_P run only once their suite is instantiated, which this line does.
// Without it none of the cases above would execute.
LR_ENGINE_SUITE(LibraryUseCaseTest);

}  // namespace
}  // namespace lr::advtest
