// The advertising repository on every engine: libraries, positions, bindings, advertisements
// and the two reorders.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/data/sql_advertising_repo.h"
#include "internal/repo/not_found.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::advtest {
namespace {

// Gives a library that needs no defaults filled in. The carousel duration equals the default
// checked in the insert test, which therefore has to clear it first.
model::AdvertisingLibrary Lib(int64_t id, std::string name, int32_t order, int32_t status = 1) {
  model::AdvertisingLibrary row;
  row.id = id;
  row.name = std::move(name);
  row.icon_type = 1;
  row.order = order;
  row.status = status;
  row.carousel_adv_durationdv_duration = 5;
  return row;
}

model::Advertising Ad(int64_t id, int64_t library, int32_t type, int32_t order, int32_t status = 1,
                      std::string name = "") {
  model::Advertising row;
  row.id = id;
  row.library_id = library;
  row.type = type;
  row.order = order;
  row.status = status;
  // Without a name the row is called after its identifier, 21 becoming "ad-21", which keeps names
  // distinct and lets a test predict them.
  row.name = name.empty() ? "ad-" + std::to_string(id) : std::move(name);
  row.show_position = "null";
  return row;
}

class AdvertisingRepoTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // After a skip or a failure the base has not finished its work, so repo_ is left null and
    // data_ is not touched.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewAdvertisingRepo(data_);
  }

  // The fatal assertion leaves this helper, not the test that called it; the test is marked as
  // failed but carries on.
  void AddLib(const model::AdvertisingLibrary& row) {
    Error err = repo_->AddAdvertisingLibrary(Ctx(), row);
    ASSERT_FALSE(err) << err.message();
  }
  void AddAd(const model::Advertising& row) {
    Error err = repo_->AddAdvertising(Ctx(), row);
    ASSERT_FALSE(err) << err.message();
  }
  // Has no condition on deletion, so it also reads the order of deleted rows. The reorder tests
  // depend on that.
  int64_t LibOrder(int64_t id) {
    return Int("SELECT f_order FROM t_advertising_library WHERE f_id = ?", {id});
  }
  int64_t AdOrder(int64_t id) {
    return Int("SELECT f_order FROM t_advertising WHERE f_id = ?", {id});
  }
  int64_t Binds() { return Int("SELECT COUNT(*) FROM t_adv_position_bind"); }

  std::shared_ptr<repo::AdvertisingRepo> repo_;
};

// Zero in a row means "not given". On insert, icon kind 0 becomes 1 and duration 0 becomes 5; on
// update, a row carrying just a status must leave the name and the intro alone.
TEST_P(AdvertisingRepoTest, LibraryInsertTakesDefaultsAndUpdatesWriteOnlyNonZeroFields) {
  model::AdvertisingLibrary row = Lib(11, "first", 1);
  row.icon_type = 0;
  row.carousel_adv_durationdv_duration = 0;
  row.intro = "kept";
  AddLib(row);
  EXPECT_EQ(Int("SELECT f_icon_type FROM t_advertising_library WHERE f_id = 11"), 1);
  EXPECT_EQ(Int("SELECT f_carousel_adv_duration FROM t_advertising_library WHERE f_id = 11"), 5);
  EXPECT_GT(Int("SELECT f_created_at FROM t_advertising_library WHERE f_id = 11"), 0);

  // Puts the time far in the past, so that a later value proves the update wrote it. Compared with
  // the insert time, an update in the same second would look unchanged.
  Exec("UPDATE t_advertising_library SET f_updated_at = 100 WHERE f_id = 11");
  model::AdvertisingLibrary status_only;
  status_only.id = 11;
  status_only.status = 2;
  ASSERT_FALSE(repo_->UpdateAdvertisingLibrary(Ctx(), status_only));
  EXPECT_EQ(Int("SELECT f_status FROM t_advertising_library WHERE f_id = 11"), 2);
  EXPECT_EQ(Text("SELECT f_intro FROM t_advertising_library WHERE f_id = 11"), "kept");
  EXPECT_EQ(Text("SELECT f_name FROM t_advertising_library WHERE f_id = 11"), "first");
  EXPECT_GT(Int("SELECT f_updated_at FROM t_advertising_library WHERE f_id = 11"), 100);
  // The same values again in the same second still match the row (MySQL counts found rows).
  ASSERT_FALSE(repo_->UpdateAdvertisingLibrary(Ctx(), status_only));

  // The map form writes the columns it is given as they are. It is the way to store a zero, which
  // the row form would take for a field that was not given.
  ASSERT_FALSE(repo_->UpdateAdvertisingLibraryByMap(Ctx(), 11, {{"f_status", int64_t{0}}}));
  EXPECT_EQ(Int("SELECT f_status FROM t_advertising_library WHERE f_id = 11"), 0);
}

// Rows 12 and 21 are deleted first but stay in their tables, which is why their columns can still
// be read at the end.
TEST_P(AdvertisingRepoTest, UpdatesThatMatchNoLiveRowAnswerUpdateIdWrong) {
  AddLib(Lib(12, "gone", 1));
  ASSERT_FALSE(repo_->DeleteAdvertisingLibrary(Ctx(), 12));
  AddAd(Ad(21, 12, 3, 1));
  ASSERT_FALSE(repo_->DeleteAdvertising(Ctx(), 21));
  model::AdvertisingLibrary lib;
  lib.id = 12;
  lib.status = 2;
  model::AdvertisingLibrary unknown = lib;
  unknown.id = 999;

  struct Case {
    const char* name;
    Error err;
  };
  // The four updates run while this list is being built, in the order written; the loop afterwards
  // just inspects the stored errors.
  const std::vector<Case> cases = {
      {"deleted library", repo_->UpdateAdvertisingLibrary(Ctx(), lib)},
      {"unknown library", repo_->UpdateAdvertisingLibrary(Ctx(), unknown)},
      {"library by map",
       repo_->UpdateAdvertisingLibraryByMap(Ctx(), 12, {{"f_status", int64_t{1}}})},
      {"advertisement by map",
       repo_->UpdateAdvertisingByMap(Ctx(), 21, {{"f_status", int64_t{2}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.err);
    EXPECT_EQ(c.err.message(), repo::kUpdateIdWrong);
    // The error carries a message and nothing else, so callers can recognise it by its text alone.
    EXPECT_EQ(c.err.code(), 0);
    EXPECT_TRUE(c.err.reason().empty());
  }
  // The library was created with status 1 and the refused row update asked for 2, so a 1 here
  // shows that nothing was written.
  EXPECT_EQ(Int("SELECT f_status FROM t_advertising_library WHERE f_id = 12"), 1);

  // A row without an identifier names no library at all: refused, not "no row".
  model::AdvertisingLibrary no_key;
  no_key.status = 1;
  Error no_id = repo_->UpdateAdvertisingLibrary(Ctx(), no_key);
  ASSERT_TRUE(no_id);
  EXPECT_NE(no_id.message(), repo::kUpdateIdWrong);
  // An advertisement update by row that matches nothing is no failure and changes nothing.
  model::Advertising ad;
  ad.id = 21;
  ad.name = "renamed";
  EXPECT_FALSE(repo_->UpdateAdvertising(Ctx(), ad));
  EXPECT_EQ(Text("SELECT f_name FROM t_advertising WHERE f_id = 21"), "ad-21");
}

TEST_P(AdvertisingRepoTest, LibraryReadsListsAndCounts) {
  // The names differ in one character so that an underscore used as a wildcard would match both.
  // Library 34 has the highest order, 9, and is deleted: it would head the list and raise the
  // maximum if deleted rows were counted.
  AddLib(Lib(31, "axb", 3, 2));
  AddLib(Lib(32, "a_b", 1));
  AddLib(Lib(33, "other", 2));
  AddLib(Lib(34, "deleted", 9));
  ASSERT_FALSE(repo_->DeleteAdvertisingLibrary(Ctx(), 34));
  ASSERT_FALSE(repo_->DeleteAdvertisingLibrary(Ctx(), 34));  // again: no failure

  // The single read compares the name literally: "a_b" must find 32 and not "axb", and the mere
  // beginning "a" finds nothing.
  auto by_name = repo_->GetAdvertisingLibrary(Ctx(), {.name = "a_b"});
  ASSERT_TRUE(by_name.ok());
  EXPECT_EQ(by_name->id, 32);
  EXPECT_TRUE(repo::IsNotFound(repo_->GetAdvertisingLibrary(Ctx(), {.name = "a"}).error()));
  EXPECT_TRUE(repo::IsNotFound(repo_->GetAdvertisingLibrary(Ctx(), {.id = 34}).error()));
  EXPECT_EQ(repo_->GetAdvertisingLibrary(Ctx(), {})->id, 31);

  auto ids = [](const repo::AdvertisingLibraryList& l) {
    std::vector<int64_t> out;
    for (const auto& r : l.libraries) out.push_back(r.id);
    return out;
  };
  struct Case {
    const char* name;
    repo::GetAdvertisingLibraryCmd cmd;
    std::vector<int64_t> want;
    int64_t total;
  };
  // The list treats the name as a pattern, so "a_b" also returns "axb", unlike the single read.
  // The total counts the matches before paging: offset 1 with limit 1 returns one row and still
  // reports 3.
  const std::vector<Case> cases = {
      {"all, highest order first", {}, {31, 33, 32}, 3},
      {"name wildcard matches both", {.name = "a_b"}, {31, 32}, 2},
      {"status", {.status = 2}, {31}, 1},
      {"identifier", {.id = 33}, {33}, 1},
      {"second page of one", {.offset = 1, .limit = 1}, {33}, 3},
      {"offset without limit", {.offset = 1}, {33, 32}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = repo_->ListAdvertisingLibrary(Ctx(), c.cmd);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(ids(*list), c.want);
    EXPECT_EQ(list->total, c.total);
  }

  EXPECT_EQ(*repo_->CountAdvertisingLibrary(Ctx()), 3);
  // Status 0 means any status, so library 31 counts with its order 3 although its status is 2.
  // With status 1, libraries 32 and 33 remain, with orders 1 and 2, and the answer is 2.
  EXPECT_EQ(repo_->GetAdvertisingLibraryMaxOrder(Ctx(), 0), 3);
  EXPECT_EQ(repo_->GetAdvertisingLibraryMaxOrder(Ctx(), 1), 2);
}

// Having no rows is an ordinary answer of 0, not a failure.
TEST_P(AdvertisingRepoTest, EmptyTablesHaveHighestOrderZero) {
  EXPECT_EQ(repo_->GetAdvertisingLibraryMaxOrder(Ctx(), 0), 0);
  EXPECT_EQ(repo_->GetAdvertisingMaxOrder(Ctx(), 3), 0);
  EXPECT_EQ(*repo_->CountAdvertisingLibrary(Ctx()), 0);
}

// One table for both reorders: rows 101..105 at orders 1..5, some deleted first.
struct ReorderCase {
  const char* name;
  int64_t move;                  // the row to move
  int32_t to;                    // its new order
  std::vector<int64_t> deleted;  // deleted before the move
  std::vector<int64_t> want;     // orders of 101..105 afterwards
  bool fails = false;            // record-not-found, nothing changed
};

const std::vector<ReorderCase>& ReorderCases() {
  // Moving 102 from 2 to 4 lowers 103 and 104 by one, giving 1, 4, 2, 3, 5. Moving 105 up to 2
  // raises 102, 103 and 104 by one. The target is stored as given and not limited to the range in
  // use: with 10, rows 103 to 105 close the gap and 102 holds 10; with 0, rows 101 and 102 move up
  // by one.
  static const std::vector<ReorderCase> cases = {
      {"down the list", 102, 4, {}, {1, 4, 2, 3, 5}},
      {"up the list", 105, 2, {}, {1, 3, 4, 5, 2}},
      {"to its own order", 103, 3, {}, {1, 2, 3, 4, 5}},
      {"past the end", 102, 10, {}, {1, 10, 2, 3, 4}},
      {"below the first", 103, 0, {}, {2, 3, 0, 4, 5}},
      {"a deleted row in the range shifts", 102, 4, {103}, {1, 4, 2, 3, 5}},
      {"a deleted row cannot move", 102, 4, {102}, {1, 2, 3, 4, 5}, true},
      {"an unknown row", 999, 1, {}, {1, 2, 3, 4, 5}, true},
  };
  return cases;
}

TEST_P(AdvertisingRepoTest, LibraryReorderShiftsTheRowsBetween) {
  for (const ReorderCase& c : ReorderCases()) {
    SCOPED_TRACE(c.name);
    // Removes the rows outright, because deleting through the repository would leave them in the
    // table and the next case inserts the same identifiers again.
    Exec("DELETE FROM t_advertising_library");
    for (int64_t id = 101; id <= 105; ++id) {
      AddLib(Lib(id, "lib-" + std::to_string(id), static_cast<int32_t>(id - 100)));
    }
    // Deleting after the inserts leaves each deleted row with its order, so the case can show that
    // such a row is shifted but cannot be moved itself.
    for (int64_t id : c.deleted) ASSERT_FALSE(repo_->DeleteAdvertisingLibrary(Ctx(), id));
    Error err = repo_->OrderAdvertisingLibrary(Ctx(), c.move, c.to);
    EXPECT_EQ(static_cast<bool>(err), c.fails) << err.message();
    if (c.fails) {
      EXPECT_TRUE(repo::IsNotFound(err)) << err.message();
    }
    std::vector<int64_t> got;
    for (int64_t id = 101; id <= 105; ++id) got.push_back(LibOrder(id));
    EXPECT_EQ(got, c.want);
  }
}

// Even identifiers go to library 1 and odd ones to library 2. Moving 102 to order 4 must therefore
// shift 103, which belongs to the other library: the order is shared by a kind across libraries.
TEST_P(AdvertisingRepoTest, AdvertisementReorderShiftsItsKindInEveryLibrary) {
  for (const ReorderCase& c : ReorderCases()) {
    SCOPED_TRACE(c.name);
    Exec("DELETE FROM t_advertising");
    for (int64_t id = 101; id <= 105; ++id) {
      // Carousel advertisements spread over two libraries, and banners at the same orders.
      AddAd(Ad(id, id % 2 == 0 ? 1 : 2, 3, static_cast<int32_t>(id - 100)));
      AddAd(Ad(id + 100, 1, 4, static_cast<int32_t>(id - 100)));
    }
    for (int64_t id : c.deleted) ASSERT_FALSE(repo_->DeleteAdvertising(Ctx(), id));
    Error err = repo_->OrderAdvertising(Ctx(), c.move, c.to);
    EXPECT_EQ(static_cast<bool>(err), c.fails) << err.message();
    std::vector<int64_t> got, banners;
    for (int64_t id = 101; id <= 105; ++id) {
      got.push_back(AdOrder(id));
      banners.push_back(AdOrder(id + 100));
    }
    EXPECT_EQ(got, c.want);
    // The banners hold the same orders as the moved rows, so a shift that forgot the kind would
    // show up here.
    EXPECT_EQ(banners, (std::vector<int64_t>{1, 2, 3, 4, 5}));
  }
}

TEST_P(AdvertisingRepoTest, StatisticsCountEnabledLiveAdvertisementsPerKind) {
  AddAd(Ad(1, 7, 3, 1));
  AddAd(Ad(2, 7, 3, 2));
  AddAd(Ad(3, 7, 3, 3));
  AddAd(Ad(4, 7, 3, 4, 2));  // disabled
  AddAd(Ad(5, 7, 3, 5));
  ASSERT_FALSE(repo_->DeleteAdvertising(Ctx(), 5));
  AddAd(Ad(6, 7, 8, 1));
  AddAd(Ad(7, 8, 3, 6));  // another library
  // Kind 3 counts advertisements 1, 2 and 3, leaving out the disabled, the deleted and the other
  // library's. Kinds without a match have no entry, so a library with no advertisements gives an
  // empty map.
  EXPECT_EQ(repo_->LibraryAdvStatistics(Ctx(), 7), (std::map<int32_t, int32_t>{{3, 3}, {8, 1}}));
  EXPECT_TRUE(repo_->LibraryAdvStatistics(Ctx(), 9).empty());
}

TEST_P(AdvertisingRepoTest, PositionsAreTheSeededFourteen) {
  auto positions = repo_->GetAdvPosition(Ctx());
  ASSERT_TRUE(positions.ok());
  ASSERT_EQ(positions->size(), 14u);
  EXPECT_EQ(positions->front().id, 1001);
  EXPECT_EQ(positions->front().name, "推荐");
  EXPECT_EQ(positions->back().id, 1014);
  EXPECT_EQ(positions->back().name, "影人页");

  // Names come back in position order, not in the order asked for, and the unknown 9999 is left
  // out without an error. A caller cannot pair the names with its identifiers by index.
  auto names = repo_->GetAdvPositionName(Ctx(), {1014, 9999, 1001});
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(*names, (std::vector<std::string>{"推荐", "影人页"}));
  // Asking for no positions gives no names, rather than all fourteen.
  auto none = repo_->GetAdvPositionName(Ctx(), {});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_P(AdvertisingRepoTest, BindingsInsertWholeOrNotAtAll) {
  ASSERT_FALSE(repo_->AddPositionBind(Ctx(), 3, 50, {}));
  EXPECT_EQ(Binds(), 0);
  // The repeated 1001 makes the call fail, and 1002, listed before it, must not remain either.
  EXPECT_TRUE(repo_->AddPositionBind(Ctx(), 3, 50, {1002, 1001, 1001}));
  EXPECT_EQ(Binds(), 0);
  ASSERT_FALSE(repo_->AddPositionBind(Ctx(), 3, 50, {1001, 1002}));
  // 1003 is new and comes first, yet the clash on 1002 has to undo it, so the count stays at 2.
  EXPECT_TRUE(repo_->AddPositionBind(Ctx(), 3, 50, {1003, 1002}));  // 1002 exists
  EXPECT_EQ(Binds(), 2);
  ASSERT_FALSE(repo_->AddPositionBind(Ctx(), 4, 50, {1001}));  // same ad under another kind
  EXPECT_EQ(repo_->PositionAdvCount(Ctx(), 3, 1001), 1);
  EXPECT_EQ(repo_->PositionAdvCount(Ctx(), 4, 1001), 1);

  // Removal goes by kind and advertisement together: the binding of the same number 50 under kind
  // 4 survives.
  ASSERT_FALSE(repo_->DelPositionBind(Ctx(), 3, 50));
  EXPECT_EQ(repo_->PositionAdvCount(Ctx(), 3, 1001), 0);
  EXPECT_EQ(repo_->PositionAdvCount(Ctx(), 4, 1001), 1);
  ASSERT_FALSE(repo_->DelPositionBind(Ctx(), 3, 50));  // none left: no failure
}

// Neither way of deleting an advertisement touches its bindings, so the position still counts 2
// when no live advertisement is left. Taking bindings away is a separate call, DelPositionBind.
// The unknown 999 does not make the batch fail.
TEST_P(AdvertisingRepoTest, DeletedAdvertisementsKeepTheirBindings) {
  AddAd(Ad(60, 1, 3, 1));
  AddAd(Ad(61, 1, 3, 2));
  ASSERT_FALSE(repo_->AddPositionBind(Ctx(), 3, 60, {1001}));
  ASSERT_FALSE(repo_->AddPositionBind(Ctx(), 3, 61, {1001}));
  ASSERT_FALSE(repo_->DeleteAdvertising(Ctx(), 60));
  ASSERT_FALSE(repo_->BatchDeleteAdvertising(Ctx(), {61, 999}));
  EXPECT_EQ(repo_->CountAdvertising(Ctx(), {}), 0);
  EXPECT_EQ(repo_->PositionAdvCount(Ctx(), 3, 1001), 2);
}

TEST_P(AdvertisingRepoTest, AdvertisementReadsMatchTheirConditions) {
  AddAd(Ad(71, 1, 3, 1, 2, "summer"));
  AddAd(Ad(72, 1, 3, 3, 1, "summer sale"));
  AddAd(Ad(73, 2, 3, 2, 1, "summer"));
  AddAd(Ad(74, 1, 4, 9, 1, "summer"));
  AddAd(Ad(75, 1, 3, 4, 1, "gone"));
  ASSERT_FALSE(repo_->DeleteAdvertising(Ctx(), 75));

  // The single read finds a disabled advertisement; name is matched whole.
  auto found = repo_->GetAdvertising(Ctx(), {.library_id = 1, .name = "summer", .adv_type = 3});
  ASSERT_TRUE(found.ok());
  // Each other row misses one condition: 72 merely contains the name, 73 is in another library and
  // 74 is of another kind.
  EXPECT_EQ(found->id, 71);
  EXPECT_TRUE(repo::IsNotFound(repo_->GetAdvertising(Ctx(), {.id = 75}).error()));

  // Counting compares the whole name and finds 71, 73 and 74. The list below also accepts names
  // that contain the word, so the same command gives 4 there with 72.
  EXPECT_EQ(repo_->CountAdvertising(Ctx(), {.name = "summer"}), 3);
  EXPECT_EQ(repo_->CountAdvertising(Ctx(), {.library_id = 1, .status = 1, .adv_type = 3}), 1);

  auto ids = [](const repo::AdvertisingList& l) {
    std::vector<int64_t> out;
    for (const auto& r : l.advertisements) out.push_back(r.id);
    return out;
  };
  struct Case {
    const char* name;
    repo::GetAdvertisingCmd cmd;
    std::vector<int64_t> want;
    int64_t total;
  };
  // The live rows in order are 74, 72, 73 and 71, with orders 9, 3, 2 and 1. The page skips 74 and
  // takes the next two, while the total remains 4.
  const std::vector<Case> cases = {
      {"name contained, highest order first", {.name = "summer"}, {74, 72, 73, 71}, 4},
      {"listed identifiers, deleted left out", {.ids = {71, 73, 75}}, {73, 71}, 2},
      {"library and kind", {.library_id = 1, .adv_type = 3}, {72, 71}, 2},
      {"enabled", {.status = 1, .adv_type = 3}, {72, 73}, 2},
      {"a page", {.offset = 1, .limit = 2}, {72, 73}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = repo_->ListAdvertising(Ctx(), c.cmd);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(ids(*list), c.want);
    EXPECT_EQ(list->total, c.total);
  }
  EXPECT_EQ(repo_->GetAdvertisingMaxOrder(Ctx(), 3), 3);  // the deleted 4 does not count
  // Kind 0 looks across all kinds, so the banner 74 with order 9 wins.
  EXPECT_EQ(repo_->GetAdvertisingMaxOrder(Ctx(), 0), 9);
}

// Every row starts disabled, with show time 5 and an update time of 100, so any write can be told
// from the starting values.
TEST_P(AdvertisingRepoTest, WritesToSeveralAdvertisements) {
  for (int64_t id : {81, 82, 83}) {
    model::Advertising row = Ad(id, id == 83 ? 2 : 1, 3, static_cast<int32_t>(id), 2);
    row.updated_at = 100;
    row.show_time = 5;
    AddAd(row);
  }
  model::Advertising banner = Ad(84, 1, 4, 1, 2);
  banner.updated_at = 100;
  banner.show_time = 5;
  AddAd(banner);
  ASSERT_FALSE(repo_->DeleteAdvertising(Ctx(), 82));

  model::Advertising shown;
  shown.show_time = 8;
  // The command selects the rows and the second argument supplies the values. Its non-zero show
  // time is written, and among the four rows just 81 meets both conditions and is live.
  ASSERT_FALSE(repo_->UpdateAdvertisingByCmd(Ctx(), {.library_id = 1, .adv_type = 3}, shown));
  const std::string show = "SELECT f_show_time FROM t_advertising WHERE f_id = ?";
  EXPECT_EQ(Int(show, {int64_t{81}}), 8);  // disabled, still changed
  EXPECT_EQ(Int(show, {int64_t{82}}), 5);  // deleted
  EXPECT_EQ(Int(show, {int64_t{83}}), 5);  // another library
  EXPECT_EQ(Int(show, {int64_t{84}}), 5);  // another kind
  // No condition at all is refused rather than written everywhere.
  EXPECT_TRUE(repo_->UpdateAdvertisingByCmd(Ctx(), {}, shown));

  // The deleted 82 is passed over without failing the call. Row 83 becomes enabled but keeps its
  // update time of 100, so a batch status change leaves no trace there.
  ASSERT_FALSE(repo_->BatchUpdateAdvertisingStatus(Ctx(), {82, 83, 84}, 1));
  const std::string status = "SELECT f_status FROM t_advertising WHERE f_id = ?";
  const std::string updated = "SELECT f_updated_at FROM t_advertising WHERE f_id = ?";
  EXPECT_EQ(Int(status, {int64_t{82}}), 2);
  EXPECT_EQ(Int(status, {int64_t{83}}), 1);
  EXPECT_EQ(Int(updated, {int64_t{83}}), 100);
  // An empty list of identifiers succeeds and does nothing, whereas the update by conditions above
  // refuses an empty command.
  ASSERT_FALSE(repo_->BatchUpdateAdvertisingStatus(Ctx(), {}, 1));
}

LR_ENGINE_SUITE(AdvertisingRepoTest);

}  // namespace
}  // namespace lr::advtest
