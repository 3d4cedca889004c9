// The type repository on every engine: positions of new types, the category rule, updates that
// carry the name into the links, deletes with their links, link sets and the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/repo/not_found.h"
#include "internal/util/sqlutil/unique_err.h"
#include "tests/unit/internal/biz/taxonomy/taxonomy_fixture.h"

namespace lr::taxonomytest {
namespace {

class TypesRepoTest : public TaxonomyFixture {
 protected:
  int64_t OrderOf(int64_t id) {
    return Int("SELECT f_order FROM t_types WHERE f_id = ?", {db::Value(id)});
  }
  // The live links of an item as "type id:type name" in id order.
  std::vector<std::string> Links(int64_t res_id) {
    std::vector<std::string> out;
    for (auto& r : Rows("SELECT f_type_id, f_type_name, f_res_name, f_module FROM t_type_relation "
                        "WHERE f_res_id = ? AND f_deleted_at = 0 ORDER BY f_id",
                        {db::Value(res_id)})) {
      out.push_back(std::to_string(std::get<int64_t>(r[0])) + ":" + std::get<std::string>(r[1]));
    }
    return out;
  }
  // Replaces the item's whole link set with the given ids rather than adding to it, so a test can
  // call it repeatedly on one item.
  Error Edit(int32_t module, int64_t res_id, std::vector<int64_t> ids) {
    return types_->EditResType(Ctx(), {.module = module, .res_id = res_id, .type_ids = ids});
  }
  // Keeps the ids in the order the repository returned them, which is what the sorting test
  // compares. A failed query is recorded and gives an empty vector.
  std::vector<int64_t> Ids(const repo::GetTypeCmd& cmd) {
    auto rows = types_->GetTypeList(Ctx(), cmd);
    EXPECT_TRUE(rows.ok()) << rows.error().message();
    std::vector<int64_t> out;
    // EXPECT_TRUE does not stop the function, so a failed result must be kept from being
    // dereferenced here.
    if (rows.ok()) {
      for (const auto& r : *rows) out.push_back(r.id);
    }
    return out;
  }
};

// AddType's default order of 0 asks for the next position. In the empty category that is 0 + 1 =
// 1, then 2, 3 and 4. An explicit 9 is kept as given, even twice, and the next default is 9 + 1 =
// 10. Had the 40 under the other category counted, the first result would be 41.
TEST_P(TypesRepoTest, PositionZeroTakesTheCategorysHighestPlusOne) {
  const int64_t categ = AddTop("电影");
  const int64_t other = AddTop("剧集");
  AddType(other, "别处", 40);  // another category's positions do not count
  EXPECT_EQ(OrderOf(AddType(categ, "首个")), 1);
  EXPECT_EQ(OrderOf(AddType(categ, "a")), 2);
  EXPECT_EQ(OrderOf(AddType(categ, "b")), 3);
  EXPECT_EQ(OrderOf(AddType(categ, "c")), 4);
  EXPECT_EQ(OrderOf(AddType(categ, "九甲", 9)), 9);
  EXPECT_EQ(OrderOf(AddType(categ, "九乙", 9)), 9);
  EXPECT_EQ(OrderOf(AddType(categ, "后")), 10);
  // The category's name is copied in; the site and module are the row's.
  EXPECT_EQ(
      Text("SELECT f_categ_name FROM t_types WHERE f_id = ?", {db::Value(TypeId("a", categ))}),
      "电影");
}

TEST_P(TypesRepoTest, ATypeNeedsALiveTopLevelCategoryAndAFreeName) {
  const int64_t categ = AddTop("电影");
  const int64_t sub = AddSub(categ, "动作");
  const int64_t gone = AddTop("旧");
  // An Error tests true when it holds a failure, so ASSERT_FALSE is the success check throughout
  // these tests.
  ASSERT_FALSE(categ_->DeleteCateg(Ctx(), {gone}));
  // Three ways for the parent to be unfit: a sub-category, a deleted top-level category and an id
  // that no category has. They all get the same answer.
  for (int64_t parent : {sub, gone, int64_t{424242}}) {
    SCOPED_TRACE(parent);
    model::Types row;
    row.module = 1;
    row.name = "喜剧";
    row.categ_id = parent;
    row.site_id = kSite;
    Error err = types_->AddType(Ctx(), row);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "REQUEST_PARAMETER_ERROR");
    EXPECT_EQ(err.message(), "分类不存在");
  }
  // The refusals must come before the insert, or at least leave no live row behind.
  EXPECT_EQ(LiveCount("t_types"), 0);

  AddType(categ, "喜剧");
  model::Types again;
  again.module = 1;
  again.name = "喜剧";
  again.categ_id = categ;
  again.site_id = kSite;
  // The repository hands back the unique violation itself; turning it into a user message is left
  // to the use case.
  Error clash = types_->AddType(Ctx(), again);
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();
  // Under another category the name is free.
  AddType(AddTop("剧集"), "喜剧");
  // One live type under each category; the clashing add left nothing.
  EXPECT_EQ(LiveCount("t_types"), 2);
}

TEST_P(TypesRepoTest, UpdatesCarryTheNameIntoTheLinksAndOnlyTheBatchFormMoves) {
  const int64_t categ = AddTop("电影");
  const int64_t t1 = AddType(categ, "喜剧");
  const int64_t t2 = AddType(categ, "悲剧");
  const int64_t video = AddItem({.module = 1, .categ_id = categ, .name = "片一"});
  ASSERT_FALSE(Edit(1, video, {t1, t2}));

  model::Types row;
  row.id = t1;
  row.module = 1;
  row.name = "闹剧";
  // The position and status are changed together with the name, to show which of them each form of
  // update writes.
  row.order = 7;
  row.status = 2;
  ASSERT_FALSE(types_->UpdateType(Ctx(), row));
  EXPECT_EQ(Text("SELECT f_name FROM t_types WHERE f_id = ?", {db::Value(t1)}), "闹剧");
  EXPECT_EQ(Int("SELECT f_status FROM t_types WHERE f_id = ?", {db::Value(t1)}), 2);
  // UpdateType wrote the name and status but ignored the 7: t1 keeps position 1, which it got as
  // the category's first type.
  EXPECT_EQ(OrderOf(t1), 1);
  EXPECT_EQ(Links(video),
            (std::vector<std::string>{std::to_string(t1) + ":闹剧", std::to_string(t2) + ":悲剧"}));

  // The row still carries order 7 from above, and this form does write it.
  row.name = "正剧";
  ASSERT_FALSE(types_->UpdateTypeAll(Ctx(), row));
  EXPECT_EQ(OrderOf(t1), 7);
  EXPECT_EQ(Links(video)[0], std::to_string(t1) + ":正剧");

  // A clash with a sibling fails as a unique violation and the links keep the old name.
  row.name = "悲剧";
  // t2 is still called 悲剧 in the same category, so t1 cannot take that name. The link must keep
  // 正剧, since a link renamed without its type would disagree with it.
  Error clash = types_->UpdateType(Ctx(), row);
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();
  EXPECT_EQ(Links(video)[0], std::to_string(t1) + ":正剧");

  // An id that matches no type is not an error in either form. The row still holds the name that
  // clashed above, but with nothing to update there is no clash.
  row.id = 99999999;
  EXPECT_FALSE(types_->UpdateType(Ctx(), row));
  EXPECT_FALSE(types_->UpdateTypeAll(Ctx(), row));
}

TEST_P(TypesRepoTest, DeletesTakeTheLinksWithThem) {
  const int64_t movie = AddTop("电影");
  const int64_t series = AddTop("剧集");
  const int64_t t1 = AddType(movie, "喜剧");
  const int64_t t2 = AddType(movie, "悲剧");
  const int64_t t3 = AddType(series, "古装");
  const int64_t video = AddItem({.module = 1, .categ_id = movie});
  // t3 belongs to another category than the video. That is allowed, because a link set is checked
  // for site and module, not for category.
  ASSERT_FALSE(Edit(1, video, {t1, t2, t3}));

  // The unknown id 777 is passed over and does not stop t1 from being deleted.
  ASSERT_FALSE(types_->DeleteType(Ctx(), {t1, 777}));
  EXPECT_EQ(Links(video),
            (std::vector<std::string>{std::to_string(t2) + ":悲剧", std::to_string(t3) + ":古装"}));
  EXPECT_EQ(OrderOf(t2), 2);  // the gap stays

  // Takes t2, the last type under the movie category, along with its link. t3 is under the series
  // category, so both it and its link to the same video stay.
  ASSERT_FALSE(types_->DeleteTypeByCategIds(Ctx(), {movie}));
  EXPECT_EQ(Links(video), (std::vector<std::string>{std::to_string(t3) + ":古装"}));
  EXPECT_EQ(LiveCount("t_types"), 1);
  // An empty id list has to mean nothing to delete; read as no filter, it would empty the table.
  // The count of 1 below rules that out.
  EXPECT_FALSE(types_->DeleteTypeByCategIds(Ctx(), {}));
  EXPECT_FALSE(types_->DeleteType(Ctx(), {}));
  EXPECT_EQ(LiveCount("t_types"), 1);
}

TEST_P(TypesRepoTest, ALinkSetIsWrittenWholeOrNotAtAll) {
  const int64_t movie = AddTop("电影");
  const int64_t t1 = AddType(movie, "喜剧");
  const int64_t t2 = AddType(movie, "悲剧");
  // Same names as on the first site, which is allowed because names are unique within a site. The
  // category and the type must both be given the other site.
  const int64_t foreign = AddType(AddTop("电影", 1, 0, 1, kSite + 1), "喜剧", 0, 1, kSite + 1);
  const int64_t atlas_type = AddType(AddTop("写真", 2), "清新", 0, 2);
  const int64_t video = AddItem({.module = 1, .categ_id = movie, .name = "片一"});

  // Repeated ids are not merged: t1 given twice makes two links. These two are also the starting
  // state that the refused edits below must leave alone.
  ASSERT_FALSE(Edit(1, video, {t1, t1}));
  EXPECT_EQ(Links(video),
            (std::vector<std::string>{std::to_string(t1) + ":喜剧", std::to_string(t1) + ":喜剧"}));
  EXPECT_EQ(Text("SELECT f_res_name FROM t_type_relation WHERE f_res_id = ? AND f_deleted_at = 0",
                 {db::Value(video)}),
            "片一");
  auto read = types_->GetResType(Ctx(), video);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->size(), 2u);

  struct Case {
    const char* name;
    int32_t module;
    int64_t res_id;
    std::vector<int64_t> ids;
    std::string message;  // empty: record not found
  };
  // The first three cases put the valid t2 ahead of the bad id. An edit that cleared the old links
  // and wrote t2 before noticing the bad one would leave one link instead of two.
  const std::vector<Case> refused = {
      {"another site",
       1,
       video,
       {t2, foreign},
       "typesAddRes err: types and resource do not belong to the same site"},
      {"another module",
       1,
       video,
       {t2, atlas_type},
       "typesAddRes err: types and resource do not belong to the same module"},
      {"a missing type", 1, video, {t2, 31337}, ""},
      {"a missing item", 1, 31337, {t2}, ""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    Error err = Edit(c.module, c.res_id, c.ids);
    ASSERT_TRUE(err);
    // These are plain errors with code 0, unlike the 400 that AddType gives for an unfit category.
    EXPECT_EQ(err.code(), 0);
    if (c.message.empty()) {
      EXPECT_TRUE(repo::IsNotFound(err)) << err.message();
    } else {
      EXPECT_EQ(err.message(), c.message);
    }
    EXPECT_EQ(Links(video).size(), 2u);
  }

  // The two t1 links give way to a single t2 link, and an empty list then clears the set without
  // an error.
  ASSERT_FALSE(Edit(1, video, {t2}));
  EXPECT_EQ(Links(video), (std::vector<std::string>{std::to_string(t2) + ":悲剧"}));
  ASSERT_FALSE(Edit(1, video, {}));
  EXPECT_TRUE(Links(video).empty());
}

TEST_P(TypesRepoTest, TheListSortsByCategoryPositionThenLatestUpdate) {
  const int64_t first = AddTop("电影");
  const int64_t second = AddTop("剧集");
  // The expected lists put the first category's types ahead of the second's, which rests on this
  // order of ids.
  ASSERT_LT(first, second);
  // Types are added out of their expected order, so returning them as inserted would not pass.
  const int64_t s1 = AddType(second, "古装", 1);
  const int64_t f2 = AddType(first, "悲剧", 2);
  const int64_t f1a = AddType(first, "喜剧", 1);
  const int64_t f1b = AddType(first, "闹剧", 1, 1, kSite, 2);
  AddType(AddTop("写真", 2), "清新", 0, 2);
  // Update times are set by hand because rows added this close together could share one. f1a and
  // f1b are both at position 1, so 200 against 100 decides that f1b comes first.
  Exec("UPDATE t_types SET f_updated_at = 100 WHERE f_id = ?", {db::Value(f1a)});
  Exec("UPDATE t_types SET f_updated_at = 200 WHERE f_id = ?", {db::Value(f1b)});

  // The first category gives f1b and f1a at position 1 and f2 at position 2; the second category's
  // s1 follows. The type of module 2 is filtered out.
  EXPECT_EQ(Ids({.site_id = kSite, .module = 1}), (std::vector<int64_t>{f1b, f1a, f2, s1}));
  // f1b has status 2 and drops out. The site is left unset here and does not narrow the list.
  EXPECT_EQ(Ids({.module = 1, .type_status = 1}), (std::vector<int64_t>{f1a, f2, s1}));
  EXPECT_EQ(Ids({.categ_id = second}), (std::vector<int64_t>{s1}));
  // The keyword matches the type's name or its category's.
  EXPECT_EQ(Ids({.keyword = "剧集", .module = 1}), (std::vector<int64_t>{s1}));
  EXPECT_EQ(Ids({.keyword = "悲", .module = 1}), (std::vector<int64_t>{f2}));
  // The underscore acts as a one-character wildcard, as in SQL LIKE, since no name holds a literal
  // one. The three names ending in 剧 match; s1 does not, because in its category's name 剧集 nothing
  // stands before 剧.
  EXPECT_EQ(Ids({.keyword = "_剧", .module = 1}), (std::vector<int64_t>{f1b, f1a, f2}));

  EXPECT_EQ(types_->GetType(Ctx(), f2)->name, "悲剧");
  EXPECT_TRUE(repo::IsNotFound(types_->GetType(Ctx(), 5).error()));
}

// TEST_P bodies do not run until their suite is instantiated, so this line must stay with the
// suite.
LR_ENGINE_SUITE(TypesRepoTest);

}  // namespace
}  // namespace lr::taxonomytest
