// Custom sets over a real database: the stored documents, at most one enabled set (also under
// parallel requests), and rows that do not decode or belong to another kind.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/internal/biz/settings/settings_fixture.h"

namespace lr::settingstest {
namespace {

// Drives the custom-set use case and compares what it returns with the documents stored in
// t_system_config. That table holds several kinds of setting: kind 4 rows are custom sets and kind
// 6 is the base configuration. Requests are built by Set, and since adding returns no id, the
// fixture finds it again by title. Status 1 means enabled, and a write that would give a second
// enabled set is refused with a conflict.
repo::CustomSet Set(const std::string& title, int32_t status) {
  repo::CustomSet s;
  s.title = title;
  s.logo = "/upload/logo.png";
  s.icon = "/upload/icon.png";
  s.logo_shape = 0;
  s.status = status;
  return s;
}

class CustomSetTest : public SettingsFixture {
 protected:
  // Titles within a test should differ, because the id is looked up by title and the first match
  // is taken.
  int64_t Add(const std::string& title, int32_t status) {
    Error err = usecase_->AddCustomSet(Ctx(), Set(title, status));
    EXPECT_FALSE(err) << err.message();
    return IdOf(title);
  }
  int64_t IdOf(const std::string& title) {
    auto sets = usecase_->ListCustomSet(Ctx());
    EXPECT_TRUE(sets.ok());
    for (const auto& s : *sets) {
      if (s.title == title) return s.id;
    }
    return 0;
  }
  static void ExpectConflict(const Error& err) {
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "REQUEST_ERROR");
    EXPECT_EQ(err.message(), "已存在启用的自定义配置");
  }
};

TEST_P(CustomSetTest, DocumentsAreTheRequestThatLastWroteTheRow) {
  repo::CustomSet s = Set("品牌", 1);
  s.logo_shape = 2;
  ASSERT_FALSE(usecase_->AddCustomSet(Ctx(), s));
  auto rows = Rows("SELECT f_id, f_name, f_value, f_created_at FROM t_system_config");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows[0][1]), "");
  // The request left id and create_at at zero, and zero fields are not written, so neither key
  // appears.
  EXPECT_EQ(std::get<std::string>(rows[0][2]),
            R"({"title":"品牌","logo":"/upload/logo.png","icon":"/upload/icon.png",)"
            R"("logo_shape":2,"status":1})");
  const int64_t id = std::get<int64_t>(rows[0][0]);
  const int64_t created = std::get<int64_t>(rows[0][3]);

  // The request's id and create_at are stored as sent and never shown.
  repo::CustomSet u = Set("新", 0);
  u.id = id;
  u.create_at = 5;
  ASSERT_FALSE(usecase_->UpdateCustomSet(Ctx(), u));
  // The document is replaced, not merged: the logo_shape of 2 from the first write is gone, and
  // status 0 is left out like other zeros.
  EXPECT_EQ(StoredValues(4),
            std::vector<std::string>{
                R"({"id":)" + std::to_string(id) +
                R"(,"title":"新","logo":"/upload/logo.png","icon":"/upload/icon.png",)"
                R"("create_at":5})"});
  auto got = usecase_->GetCustomSet(Ctx(), id);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->id, id);
  // The time comes from the row's f_created_at and not from the 5 in the document.
  EXPECT_EQ(got->create_at, created);
  EXPECT_EQ(got->title, "新");
  EXPECT_EQ(got->status, 0);
}

TEST_P(CustomSetTest, AtMostOneSetIsEnabled) {
  const int64_t a = Add("a", 1);
  ExpectConflict(usecase_->AddCustomSet(Ctx(), Set("b", 1)));
  const int64_t b = Add("b", 0);
  Add("c", 2);
  // Sets a, b and c: the refused first attempt at "b" left no row behind. Status 2 does not count
  // as enabled, so "c" is let in beside "a".
  EXPECT_EQ(StoredValues(4).size(), 3u);

  // The check must leave out the row being updated, or an enabled set could not be edited without
  // first being disabled.
  repo::CustomSet same = Set("a2", 1);
  same.id = a;
  EXPECT_FALSE(usecase_->UpdateCustomSet(Ctx(), same));  // the enabled set itself
  repo::CustomSet other = Set("b", 1);
  other.id = b;
  ExpectConflict(usecase_->UpdateCustomSet(Ctx(), other));

  // Disabling "a" frees the place for "b", and deleting "b" frees it again for "d".
  repo::CustomSet off = Set("a2", 2);
  off.id = a;
  ASSERT_FALSE(usecase_->UpdateCustomSet(Ctx(), off));
  EXPECT_FALSE(usecase_->UpdateCustomSet(Ctx(), other));
  ASSERT_FALSE(usecase_->DeleteCustomSet(Ctx(), b));
  EXPECT_FALSE(usecase_->AddCustomSet(Ctx(), Set("d", 1)));
}

TEST_P(CustomSetTest, ParallelEnablesLetExactlyOneThrough) {
  constexpr int kRequests = 8;
  std::atomic<int> passed{0}, refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kRequests; ++i) {
    // i is captured by value because the loop changes it while the threads run. The rest is shared
    // by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      Error err = usecase_->AddCustomSet(Ctx(), Set("set" + std::to_string(i), 1));
      if (!err) {
        ++passed;
      } else if (err.message() == "已存在启用的自定义配置") {
        // Any other error raises neither counter, so the total of 7 refusals below also shows that
        // no request failed for another reason.
        ++refused;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(passed.load(), 1);
  EXPECT_EQ(refused.load(), kRequests - 1);
  auto sets = usecase_->ListCustomSet(Ctx());
  ASSERT_TRUE(sets.ok());
  int enabled = 0;
  for (const auto& s : *sets) enabled += s.status == 1;
  EXPECT_EQ(enabled, 1);
}

TEST_P(CustomSetTest, ARowThatDoesNotDecodeTakesPartInNothing) {
  // The closing brace is missing, though the text does contain "status":1. A check that searched
  // the text instead of decoding it would refuse "a".
  InsertRow(7001, 4, R"({"title":"broken","status":1)");
  const int64_t a = Add("a", 1);  // the broken row does not count as enabled
  auto sets = usecase_->ListCustomSet(Ctx());
  ASSERT_TRUE(sets.ok());
  ASSERT_EQ(sets->size(), 1u);
  EXPECT_EQ((*sets)[0].id, a);
  auto broken = usecase_->GetCustomSet(Ctx(), 7001);
  // The row exists but cannot be read, so this is a system error and not a 404. It can still be
  // deleted by id.
  EXPECT_EQ(broken.error().reason(), "SYSTEM_ERROR");
  EXPECT_TRUE(Logged("json.Unmarshal"));
  ASSERT_FALSE(usecase_->DeleteCustomSet(Ctx(), 7001));
  EXPECT_EQ(StoredValues(4).size(), 1u);
}

TEST_P(CustomSetTest, IdentifiersOfOtherKindsOrGoneSetsAreNotSets) {
  ASSERT_FALSE(usecase_->SaveBaseConf(Ctx(), {.cms_code = "code"}));
  const int64_t base_id = std::get<int64_t>(Rows("SELECT f_id FROM t_system_config")[0][0]);
  const int64_t gone = Add("gone", 0);
  ASSERT_FALSE(usecase_->DeleteCustomSet(Ctx(), gone));

  // A row of another kind, a deleted set and an id never stored all look alike: reading and
  // updating give 404, while deleting reports no error.
  for (int64_t id : {base_id, gone, int64_t{424242}}) {
    EXPECT_EQ(usecase_->GetCustomSet(Ctx(), id).error().code(), 404) << id;
    repo::CustomSet u = Set("x", 0);
    u.id = id;
    Error err = usecase_->UpdateCustomSet(Ctx(), u);
    EXPECT_EQ(err.code(), 404) << id;
    EXPECT_EQ(err.reason(), "RESOURCE_NOT_FOUND") << id;
    EXPECT_FALSE(usecase_->DeleteCustomSet(Ctx(), id)) << id;
  }
  // A custom-set delete never removes another kind's row.
  EXPECT_EQ(StoredValues(6), std::vector<std::string>{R"({"cms_code":"code"})"});
  auto list = usecase_->ListCustomSet(Ctx());
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
}

LR_ENGINE_SUITE(CustomSetTest);

}  // namespace
}  // namespace lr::settingstest
