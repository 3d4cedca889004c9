// Advertisements through the use case, on every engine: the add and edit with their bindings,
// the per-kind limits, status switches, lists with position names and the carousel show time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/internal/biz/advertising/advertising_fixture.h"

namespace lr::advtest {
namespace {

using AdvertisementUseCaseTest = AdvertisingFixture;

// Drives the advertisement operations through the service and then reads the tables with plain
// SQL, so both the answer and the stored rows are checked. The tests first create a library, add
// advertisements to it by kind and name, and look their ids up by name for the later requests.
// Failure turns a result into one text of code, reason and message, or "ok", which lets refusals
// and successes be compared in the same way. In these requests status 1 is enabled and 2 is
// disabled.
constexpr char kDbError[] = "500 DB_OPERATION_ERROR 数据库操作错误";

TEST_P(AdvertisementUseCaseTest, AddIsRefusedBeforeAnythingIsWritten) {
  const int64_t lib = AddLibrary("lib");
  // This row takes the name for kind 3 in this library, which the duplicate case below runs into.
  ASSERT_FALSE(AddAd(lib, 3, "taken", 2));
  struct Case {
    const char* name;
    int64_t library;
    int32_t kind;
    const char* ad_name;
    std::string want;
  };
  // A single library exists, so lib + 1 is an id without a row. The last two cases show that the
  // name is unique only within a kind, and that a kind outside the limit table is still stored.
  const std::vector<Case> cases = {
      {"no such library", lib + 1, 3, "x", "404 RESOURCE_NOT_FOUND 选择广告库不存在"},
      {"no kind", lib, 0, "x", "400 REQUEST_PARAMETER_ERROR 广告类型不能为空"},
      {"name taken in the library and kind", lib, 3, "taken",
       "400 REQUEST_PARAMETER_ERROR 该广告名称已存在"},
      {"same name under another kind", lib, 4, "taken", "ok"},
      {"an undeclared kind has no limit", lib, 9, "nine", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Failure(AddAd(c.library, c.kind, c.ad_name)), c.want);
  }
  // One advertisement from the setup and the two accepted cases make 3; the three refused ones
  // left no row.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_advertising"), 3);
}

TEST_P(AdvertisementUseCaseTest, AddStoresOrderShowTimeAndPositions) {
  const int64_t a = AddLibrary("a");
  const int64_t b = AddLibrary("b");
  // Sets both libraries to 5 while the adds below ask for 8, so the stored show time tells which
  // of the two values was used.
  Exec("UPDATE t_advertising_library SET f_carousel_adv_duration = 5");
  ASSERT_FALSE(AddAd(a, 3, "c1", 1, {1003, 1001}, 8));
  ASSERT_FALSE(AddAd(b, 3, "c2", 1, {}, 8));
  ASSERT_FALSE(AddAd(b, 4, "banner", 1, {}, 8));
  const int64_t c1 = AdId(a, "c1");
  const int64_t c2 = AdId(b, "c2");
  const int64_t banner = AdId(b, "banner");
  // Orders count per kind over every library.
  EXPECT_EQ(AdColumn(c1, "f_order"), 1);
  // It is the first advertisement of library b, yet it gets 2, because c1 in library a already
  // took 1 for kind 3.
  EXPECT_EQ(AdColumn(c2, "f_order"), 2);
  EXPECT_EQ(AdColumn(banner, "f_order"), 1);
  // A carousel advertisement shows for its library's duration; others as asked.
  EXPECT_EQ(AdColumn(c1, "f_show_time"), 5);
  EXPECT_EQ(AdColumn(banner, "f_show_time"), 8);
  // The positions are kept as JSON text in the order given, not sorted.
  EXPECT_EQ(Text("SELECT f_show_position FROM t_advertising WHERE f_id = ?", {c1}), "[1003,1001]");
  // Without positions the stored text is the JSON null, not an empty array.
  EXPECT_EQ(Text("SELECT f_show_position FROM t_advertising WHERE f_id = ?", {c2}), "null");
  // Besides the text column, positions are stored as rows of their own, one for each position,
  // with the kind copied into them.
  EXPECT_EQ(
      Int("SELECT COUNT(*) FROM t_adv_position_bind WHERE f_adv_id = ? AND f_adv_type = 3", {c1}),
      2);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_adv_position_bind WHERE f_adv_id = ?", {c2}), 0);
}

TEST_P(AdvertisementUseCaseTest, APositionGivenTwiceStoresNeitherTheAdNorABinding) {
  const int64_t lib = AddLibrary("lib");
  // Two distinct positions come ahead of the repeat, so the empty binding table below shows that
  // nothing of the partly good list was kept.
  EXPECT_EQ(Failure(AddAd(lib, 3, "twice", 1, {1002, 1001, 1001})), kDbError);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_advertising"), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_adv_position_bind"), 0);
  // The next one still takes the first order number.
  ASSERT_FALSE(AddAd(lib, 3, "once", 1, {1001}));
  EXPECT_EQ(AdColumn(AdId(lib, "once"), "f_order"), 1);
}

TEST_P(AdvertisementUseCaseTest, EnabledAdvertisementsAreLimitedPerLibraryAndKind) {
  const int64_t a = AddLibrary("a");
  const int64_t b = AddLibrary("b");
  ASSERT_FALSE(AddAd(a, 5, "bottom", 1));
  EXPECT_EQ(Failure(AddAd(a, 5, "second bottom", 1)),
            "400 REQUEST_PARAMETER_ERROR 只能存在1个启用的底部浮层广告");
  // The same name was refused a moment ago as enabled. It is accepted as disabled, so the refusal
  // left no row behind and disabled advertisements do not count towards the limit.
  EXPECT_EQ(Failure(AddAd(a, 5, "second bottom", 2)), "ok");
  EXPECT_EQ(Failure(AddAd(b, 5, "bottom", 1)), "ok");

  struct Limit {
    int32_t kind;
    int limit;
    const char* message;
  };
  // Kind 5 is left out because library a already holds its one enabled advertisement from the
  // steps above.
  const Limit limits[] = {
      {1, 10, "只能存在10个启用的启动广告"}, {2, 10, "只能存在10个启用的弹窗广告"},
      {3, 10, "只能存在10个启用的轮播广告"}, {4, 10, "只能存在10个启用的横幅广告"},
      {6, 1, "只能存在1个启用的播放前广告"}, {7, 1, "只能存在1个启用的播放暂停广告"},
      {8, 30, "只能存在30个启用的专栏广告"},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.kind);
    // Fills the kind exactly to its limit, so that "over" is the first one too many. The names k0,
    // k1 and so on can repeat from kind to kind because names are unique per kind.
    for (int i = 0; i < l.limit; ++i) {
      ASSERT_FALSE(AddAd(a, l.kind, "k" + std::to_string(i), 1));
    }
    EXPECT_EQ(Failure(AddAd(a, l.kind, "over", 1)),
              std::string("400 REQUEST_PARAMETER_ERROR ") + l.message);
  }

  // The status switch counts the advertisement itself when it is enabled already.
  pb::UpdateStatusReq again;
  again.set_id(AdId(a, "bottom"));
  again.set_status(1);
  EXPECT_EQ(Failure(srv_->UpdateAdvertisingStatus(Admin(), again)),
            "400 REQUEST_PARAMETER_ERROR 只能存在1个启用的底部浮层广告");
  // The tenth enabled start advertisement cannot be enabled again either.
  again.set_id(Int("SELECT f_id FROM t_advertising WHERE f_type = 1 AND f_name = 'k9'"));
  // The names start at k0, so k9 is the tenth: ten enabled ones are counted, itself included, and
  // the limit of 10 is reached.
  EXPECT_EQ(Failure(srv_->UpdateAdvertisingStatus(Admin(), again)),
            "400 REQUEST_PARAMETER_ERROR 只能存在10个启用的启动广告");
  // Disabling is not held to the limit. It brings the count from 10 down to 9, which makes room
  // for the enable that follows.
  again.set_status(2);
  EXPECT_EQ(Failure(srv_->UpdateAdvertisingStatus(Admin(), again)), "ok");
  again.set_status(1);
  EXPECT_EQ(Failure(srv_->UpdateAdvertisingStatus(Admin(), again)), "ok");
  again.set_id(9999);
  EXPECT_EQ(Failure(srv_->UpdateAdvertisingStatus(Admin(), again)),
            "404 RESOURCE_NOT_FOUND 资源为未找到");
}

TEST_P(AdvertisementUseCaseTest, BatchEnableIsRefusedWholeAtTheFirstAdvertisementOverTheLimit) {
  const int64_t a = AddLibrary("a");
  // The three start disabled, and kind 6 allows one enabled, so the first could be enabled alone
  // and only the batch as a whole goes over.
  for (const char* n : {"p1", "p2", "p3"}) ASSERT_FALSE(AddAd(a, 6, n, 2));
  pb::BatchUpdateStatusReq req;
  req.set_status(1);
  for (const char* n : {"p1", "p2", "p3"}) req.add_ids(AdId(a, n));
  EXPECT_EQ(Failure(srv_->BatchUpdateAdvertisingStatus(Admin(), req)),
            "400 REQUEST_PARAMETER_ERROR 只能存在1个启用的播放前广告");
  // Zero and not one: the advertisement that was still within the limit is not enabled either.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_advertising WHERE f_status = 1"), 0);

  pb::BatchUpdateStatusReq missing;
  missing.set_status(1);
  missing.add_ids(777);
  EXPECT_EQ(Failure(srv_->BatchUpdateAdvertisingStatus(Admin(), missing)),
            "404 RESOURCE_NOT_FOUND 批量更新失败，未找到更新资源");
  // A disable reads nothing first.
  req.set_status(2);
  EXPECT_EQ(Failure(srv_->BatchUpdateAdvertisingStatus(Admin(), req)), "ok");
  // An id without a row therefore answers ok when disabling, while the same id answered 404 when
  // enabling.
  missing.set_status(2);
  EXPECT_EQ(Failure(srv_->BatchUpdateAdvertisingStatus(Admin(), missing)), "ok");
}

TEST_P(AdvertisementUseCaseTest, BatchEnableCountsOnlyTheFirstAdvertisementsLibraryAndKind) {
  const int64_t a = AddLibrary("a");
  const int64_t b = AddLibrary("b");
  // Fills kind 4 in library a to its limit of 10, while kind 8 in library b has none enabled; the
  // answer therefore depends on which of the two is counted.
  for (int i = 0; i < 10; ++i) ASSERT_FALSE(AddAd(a, 4, "banner" + std::to_string(i), 1));
  ASSERT_FALSE(AddAd(a, 4, "extra banner", 2));
  ASSERT_FALSE(AddAd(b, 8, "column", 2));
  // The column advertisement has the highest order, so its library and kind are counted.
  Exec("UPDATE t_advertising SET f_order = 100 WHERE f_name = 'column'");
  pb::BatchUpdateStatusReq req;
  req.set_status(1);
  req.add_ids(AdId(a, "extra banner"));
  req.add_ids(AdId(a, "banner3"));  // enabled already: skipped without a test
  req.add_ids(AdId(b, "column"));
  EXPECT_EQ(Failure(srv_->BatchUpdateAdvertisingStatus(Admin(), req)), "ok");
  EXPECT_EQ(AdColumn(AdId(a, "extra banner"), "f_status"), 1);
  EXPECT_EQ(AdColumn(AdId(b, "column"), "f_status"), 1);
  // The ten banners from the setup and the extra one make 11.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_advertising WHERE f_type = 4 AND f_status = 1"), 11);
}

TEST_P(AdvertisementUseCaseTest, EditRewritesTheRowAndItsBindingsInOneTransaction) {
  const int64_t lib = AddLibrary("lib");
  ASSERT_FALSE(AddAd(lib, 3, "carousel", 2, {1001, 1002}, 1));
  ASSERT_FALSE(AddAd(lib, 3, "other", 2));
  const int64_t id = AdId(lib, "carousel");
  // The edit below sends no image, so this value shows whether an empty field overwrites the
  // stored one.
  Exec("UPDATE t_advertising SET f_image = 'old.png' WHERE f_id = ?", {id});

  pb::UpdateAdvertisingReq edit;
  edit.set_id(id);
  edit.set_name("renamed");
  edit.set_show_time(8);
  edit.set_status(2);
  // Replaces the former 1001 and 1002 as a whole; the request's positions are not added to the
  // stored ones.
  edit.add_show_position(1003);
  ASSERT_TRUE(srv_->UpdateAdvertising(Admin(), edit).ok());
  EXPECT_EQ(Text("SELECT f_name FROM t_advertising WHERE f_id = ?", {id}), "renamed");
  EXPECT_EQ(Text("SELECT f_image FROM t_advertising WHERE f_id = ?", {id}), "old.png");
  EXPECT_EQ(AdColumn(id, "f_show_time"), 8);  // the edit does not reset it to the duration
  EXPECT_EQ(Text("SELECT f_show_position FROM t_advertising WHERE f_id = ?", {id}), "[1003]");
  auto binds =
      Rows("SELECT f_position_id, f_adv_type FROM t_adv_position_bind WHERE f_adv_id = ?", {id});
  ASSERT_EQ(binds.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(binds[0][0]), 1003);
  // The edit request names no kind, so the 3 in the new binding comes from the stored
  // advertisement.
  EXPECT_EQ(std::get<int64_t>(binds[0][1]), 3);

  // A position twice fails the bindings, and the row keeps its name too.
  edit.set_name("again");
  // The request still holds 1003 from the first edit, so this makes the list 1003, 1003.
  edit.add_show_position(1003);
  EXPECT_EQ(Failure(srv_->UpdateAdvertising(Admin(), edit)), kDbError);
  EXPECT_EQ(Text("SELECT f_name FROM t_advertising WHERE f_id = ?", {id}), "renamed");
  // The one binding left is the 1003 of the successful edit: the failed one neither removed it nor
  // added to it.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_adv_position_bind WHERE f_adv_id = ?", {id}), 1);

  // Without this the repeated position would still be in the request, and the name check could not
  // be tested by itself.
  edit.clear_show_position();
  edit.set_name("other");
  EXPECT_EQ(Failure(srv_->UpdateAdvertising(Admin(), edit)),
            "400 REQUEST_PARAMETER_ERROR 该广告名称已存在");
  // The request keeps the taken name, yet the answer is about the missing advertisement.
  edit.set_id(123);
  EXPECT_EQ(Failure(srv_->UpdateAdvertising(Admin(), edit)),
            "404 RESOURCE_NOT_FOUND 更新广告不存在");
}

TEST_P(AdvertisementUseCaseTest, EditToEnabledIsHeldToTheKindsLimit) {
  const int64_t lib = AddLibrary("lib");
  ASSERT_FALSE(AddAd(lib, 5, "enabled", 1));
  ASSERT_FALSE(AddAd(lib, 5, "disabled", 2));
  pb::UpdateAdvertisingReq edit;
  edit.set_id(AdId(lib, "disabled"));
  edit.set_name("disabled");
  // The limit for kind 5 is 1 and "enabled" already fills it, so this edit would make two.
  edit.set_status(1);
  EXPECT_EQ(Failure(srv_->UpdateAdvertising(Admin(), edit)),
            "400 REQUEST_PARAMETER_ERROR 只能存在1个启用的底部浮层广告");
  EXPECT_EQ(AdColumn(AdId(lib, "disabled"), "f_status"), 2);
  // The enabled one stays editable: it is not counted against itself.
  edit.set_id(AdId(lib, "enabled"));
  edit.set_name("still enabled");
  // This differs from UpdateAdvertisingStatus, which refuses to enable an enabled advertisement
  // once its kind is full.
  EXPECT_EQ(Failure(srv_->UpdateAdvertising(Admin(), edit)), "ok");
}

TEST_P(AdvertisementUseCaseTest, ListNamesThePositions) {
  const int64_t lib = AddLibrary("lib");
  std::vector<int64_t> all;
  // These fourteen ids are the full set of positions; an advertisement that has them all is listed
  // below with one collective name instead of fourteen.
  for (int64_t p = 1001; p <= 1014; ++p) all.push_back(p);
  ASSERT_FALSE(AddAd(lib, 3, "everywhere", 1, all));
  // No position is named 4242. It stays in the id list but gets no name, so the reply has three
  // ids and two names, and the two lists cannot be paired by index.
  ASSERT_FALSE(AddAd(lib, 3, "two", 1, {1014, 1001, 4242}));
  ASSERT_FALSE(AddAd(lib, 3, "nowhere", 1));

  pb::ListAdvertisingReq req;
  req.set_library_id(lib);
  auto list = srv_->ListAdvertising(Admin(), req);
  ASSERT_TRUE(list.ok()) << Failure(list);
  ASSERT_EQ(list->list_size(), 3);
  EXPECT_EQ(list->total(), 3);
  // Highest order first.
  EXPECT_EQ(list->list(0).name(), "nowhere");
  EXPECT_EQ(list->list(0).show_position_name_size(), 0);
  EXPECT_EQ(list->list(1).name(), "two");
  ASSERT_EQ(list->list(1).show_position_name_size(), 2);
  EXPECT_EQ(list->list(1).show_position_name(0), "推荐");
  EXPECT_EQ(list->list(1).show_position_name(1), "影人页");
  EXPECT_EQ(list->list(1).show_position_size(), 3);
  ASSERT_EQ(list->list(2).show_position_name_size(), 1);
  EXPECT_EQ(list->list(2).show_position_name(0), "全部位置");

  // The id filter is text. "12x" is refused as a whole and not read as 12.
  req.set_id("12x");
  EXPECT_EQ(Failure(srv_->ListAdvertising(Admin(), req)),
            "400 REQUEST_PARAMETER_ERROR id参数格式错误");
}

TEST_P(AdvertisementUseCaseTest, SingleReadParsesThePositions) {
  const int64_t lib = AddLibrary("lib");
  ASSERT_FALSE(AddAd(lib, 4, "banner", 2, {1002, 1001}, 30));
  const int64_t id = AdId(lib, "banner");
  pb::GetAdvertisingReq req;
  req.set_id(id);
  auto got = srv_->GetAdvertising(Admin(), req);
  ASSERT_TRUE(got.ok());
  const auto& ad = got->advertising();
  EXPECT_EQ(ad.library_id(), lib);
  EXPECT_EQ(ad.adv_type(), pb::BannerAdv);
  EXPECT_EQ(ad.status(), 2);
  EXPECT_EQ(ad.show_time(), 30);
  ASSERT_EQ(ad.show_position_size(), 2);
  EXPECT_EQ(ad.show_position(0), 1002);
  // A single read gives the position ids alone; the names are filled in by the list.
  EXPECT_EQ(ad.show_position_name_size(), 0);

  // Cuts the JSON off in the middle. The read still succeeds, with no positions and a log entry,
  // so one damaged column does not hide the advertisement.
  Exec("UPDATE t_advertising SET f_show_position = '[1001,' WHERE f_id = ?", {id});
  got = srv_->GetAdvertising(Admin(), req);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->advertising().show_position_size(), 0);
  EXPECT_TRUE(Logged("json.Unmarshal error"));
  req.set_id(id + 1);
  EXPECT_EQ(Failure(srv_->GetAdvertising(Admin(), req)), "404 RESOURCE_NOT_FOUND 资源为未找到");
}

TEST_P(AdvertisementUseCaseTest, ShowTimeUpdateReachesTheLibrarysCarouselAdsOnly) {
  const int64_t a = AddLibrary("a");
  const int64_t b = AddLibrary("b");
  ASSERT_FALSE(AddAd(a, 3, "on", 1));
  ASSERT_FALSE(AddAd(a, 3, "off", 2));
  ASSERT_FALSE(AddAd(a, 4, "banner", 1, {}, 30));
  ASSERT_FALSE(AddAd(b, 3, "other", 1));

  pb::UpdateAdvShowTimeReq req;
  req.set_adv_library_id(a);
  req.set_show_time(7);
  ASSERT_TRUE(srv_->UpdateAdvShowTime(Admin(), req).ok());
  EXPECT_EQ(AdColumn(AdId(a, "on"), "f_show_time"), 7);
  // The disabled carousel advertisement is updated as well; the status plays no part in the choice
  // of rows.
  EXPECT_EQ(AdColumn(AdId(a, "off"), "f_show_time"), 7);
  EXPECT_EQ(AdColumn(AdId(a, "banner"), "f_show_time"), 30);
  // Library b keeps its own duration of 5, so the update is bound to the library and not only to
  // the kind.
  EXPECT_EQ(AdColumn(AdId(b, "other"), "f_show_time"), 5);
  pb::GetAdvLibraryShowTimeReq read;
  read.set_adv_library_id(a);
  EXPECT_EQ(srv_->GetAdvLibraryShowTime(Admin(), read)->show_time(), 7);
  // Asks for 99 and is stored with 7, because a carousel advertisement added later takes the
  // library's new duration.
  ASSERT_FALSE(AddAd(a, 3, "later", 1, {}, 99));
  EXPECT_EQ(AdColumn(AdId(a, "later"), "f_show_time"), 7);

  // No identifier finds a library to check, but names none to write: nothing changes.
  req.set_adv_library_id(0);
  req.set_show_time(9);
  EXPECT_EQ(Failure(srv_->UpdateAdvShowTime(Admin(), req)), kDbError);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_advertising WHERE f_show_time = 9"), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_advertising_library WHERE f_carousel_adv_duration = 9"), 0);
  // An id that is set but has no library gets the parameter error, unlike the id 0 above, which
  // got as far as the write.
  req.set_adv_library_id(b + 1);
  EXPECT_EQ(Failure(srv_->UpdateAdvShowTime(Admin(), req)),
            "400 REQUEST_PARAMETER_ERROR 广告库不存在");
}

TEST_P(AdvertisementUseCaseTest, ShowTimeUpdateIsAllOrNothing) {
  const int64_t a = AddLibrary("a");
  ASSERT_FALSE(AddAd(a, 3, "on", 1));
  // The advertisements' write fails after the library's: neither stays.
  Exec("ALTER TABLE t_advertising RENAME COLUMN f_show_time TO f_shown");
  pb::UpdateAdvShowTimeReq req;
  req.set_adv_library_id(a);
  req.set_show_time(7);
  EXPECT_EQ(Failure(srv_->UpdateAdvShowTime(Admin(), req)), kDbError);
  // Still 5 and not the requested 7, so the library's write was undone together with the failed
  // one.
  EXPECT_EQ(Int("SELECT f_carousel_adv_duration FROM t_advertising_library WHERE f_id = ?", {a}),
            5);
}

TEST_P(AdvertisementUseCaseTest, DeletesAndOrder) {
  const int64_t lib = AddLibrary("lib");
  for (const char* n : {"a", "b", "c"}) ASSERT_FALSE(AddAd(lib, 3, n, 2, {1001}));
  pb::AdjustOrderReq move;
  move.set_id(AdId(lib, "a"));
  // The three were added in the order 1, 2, 3. Moving "a" to 3 shifts the ones it passes down by
  // one, so "b" goes from 2 to 1.
  move.set_order(3);
  ASSERT_TRUE(srv_->AdjustOrderAdvertising(Admin(), move).ok());
  EXPECT_EQ(AdColumn(AdId(lib, "b"), "f_order"), 1);
  move.set_id(4242);
  // An unknown id is a database error here, while deleting the same id below counts as success.
  EXPECT_EQ(Failure(srv_->AdjustOrderAdvertising(Admin(), move)), kDbError);

  pb::DeleteReq one;
  one.set_id(AdId(lib, "a"));
  ASSERT_TRUE(srv_->DeleteAdvertising(Admin(), one).ok());
  one.set_id(4242);
  EXPECT_TRUE(srv_->DeleteAdvertising(Admin(), one).ok());
  pb::BatchDeletedReq many;
  many.add_ids(AdId(lib, "b"));
  many.add_ids(AdId(lib, "c"));
  ASSERT_TRUE(srv_->BatchDeleteAdvertising(Admin(), many).ok());
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_advertising WHERE f_deleted_at = 0"), 0);
  // Deleting marks the row through f_deleted_at and leaves the bindings in place: three
  // advertisements with one position each still have 3.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_adv_position_bind"), 3);
}

LR_ENGINE_SUITE(AdvertisementUseCaseTest);

}  // namespace
}  // namespace lr::advtest
