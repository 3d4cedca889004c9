// The category repository on every engine: orders of new rows, the parent rule, name clashes,
// the delete guards in their order, renames and their name copies, lists and counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/repo/not_found.h"
#include "internal/util/sqlutil/unique_err.h"
#include "tests/unit/internal/biz/taxonomy/taxonomy_fixture.h"

namespace lr::taxonomytest {
namespace {

// Calls the category repository through categ_, then checks t_categ, t_types and the content
// tables with plain SQL, so stored values are seen apart from what the repository reports. The
// fixture's Add helpers plant rows and hand back ids that the later steps build on; where the
// returned Error matters, a test calls the repository itself. Order counts in these tests:
// sub-categories go before their category, and row counts are taken after the setup but before the
// call under test. Names are shared state too, since two live rows with the same site, module,
// parent and name clash.
class CategRepoTest : public TaxonomyFixture {
 protected:
  int64_t OrderOf(int64_t id) {
    return Int("SELECT f_order FROM t_categ WHERE f_id = ?", {db::Value(id)});
  }
  // A failed read is recorded as a test failure here and gives an empty list, so a test that
  // expects no rows cannot pass because of an error.
  std::vector<int64_t> Ids(const repo::GetCategCmd& cmd) {
    auto rows = categ_->GetCategList(Ctx(), cmd);
    EXPECT_TRUE(rows.ok()) << rows.error().message();
    std::vector<int64_t> out;
    if (rows.ok()) {
      for (const auto& r : *rows) out.push_back(r.id);
    }
    return out;
  }
};

TEST_P(CategRepoTest, TopLevelRowsStoreTheirOrderAndParentZero) {
  const int64_t id = AddTop("电影", 1, 0);
  ASSERT_GT(id, 0);
  EXPECT_EQ(OrderOf(id), 0);
  // Parent 0, never NULL, so the unique index sees the clash below.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_categ WHERE f_id = ? AND f_parent_id = 0", {db::Value(id)}),
            1);
  EXPECT_EQ(OrderOf(AddTop("剧集", 1, 9)), 9);

  // Filled by hand because the Error is what is checked. Site, module, parent and name all match
  // the first row; changing just one of site, module or parent, as the three adds further down do,
  // avoids the clash.
  model::Categ again;
  again.module = 1;
  again.name = "电影";
  again.site_id = kSite;
  again.status = 1;
  Error clash = categ_->AddCateg(Ctx(), again);
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();
  EXPECT_TRUE(Logged("\"err\""));

  // The same name elsewhere in the tree is no clash.
  AddTop("电影", 1, 0, 1, kSite + 1);
  AddTop("电影", 2);
  AddSub(id, "电影");
  // Four rows: the first one, the one on the next site, the one in module 2 and the sub-category.
  // The refused add left nothing behind.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_categ WHERE f_name = '电影'"), 4);

  // Once deleted, the name is free again.
  ASSERT_FALSE(categ_->DeleteSubCateg(Ctx(), {CategId("电影", id)}));
  ASSERT_FALSE(categ_->DeleteCateg(Ctx(), {id}));
  EXPECT_FALSE(categ_->AddCateg(Ctx(), again));
}

// The new row gets the highest order among the live children of its own parent, not one more than
// it. With 1, 2 and 5 live, a 9 deleted and a 90 under another category, the result is 5, and the
// next such row gets 5 again. Without siblings it is 0, and an order that is sent, such as 3, is
// kept.
TEST_P(CategRepoTest, ASubCategorySentWithoutOrderSharesTheHighestSiblingOrder) {
  const int64_t parent = AddTop("电影");
  const int64_t other = AddTop("剧集", 1, 50);
  AddSub(other, "别处", 90);  // another category's children do not count
  const int64_t empty_first = AddSub(parent, "首个");
  EXPECT_EQ(OrderOf(empty_first), 0);
  ASSERT_FALSE(categ_->DeleteSubCateg(Ctx(), {empty_first}));

  AddSub(parent, "一", 1);
  AddSub(parent, "二", 2);
  AddSub(parent, "五", 5);
  const int64_t deleted = AddSub(parent, "九", 9);
  ASSERT_FALSE(categ_->DeleteSubCateg(Ctx(), {deleted}));  // deleted siblings do not count

  EXPECT_EQ(OrderOf(AddSub(parent, "甲")), 5);
  EXPECT_EQ(OrderOf(AddSub(parent, "乙")), 5);
  EXPECT_EQ(OrderOf(AddSub(parent, "丙", 3)), 3);
}

TEST_P(CategRepoTest, ASubCategoryTakesItsCategorysSite) {
  const int64_t parent = AddTop("电影", 1, 0, 1, 42);
  model::Categ row;
  row.module = 1;
  row.name = "动作";
  row.parent_id = parent;
  // Differs from the parent's 42 on purpose: the stored 42 shows that the caller's site is
  // replaced, not checked or kept.
  row.site_id = 9999;
  ASSERT_FALSE(categ_->AddSubCateg(Ctx(), row));
  EXPECT_EQ(
      Int("SELECT f_site_id FROM t_categ WHERE f_id = ?", {db::Value(CategId("动作", parent))}),
      42);
}

// There are two kinds of refusal. A positive id that is not a live top-level row gives code 400
// with a reason meant for the request, while zero or a negative id gives a plain error with code
// 0, no reason and the id in its text.
TEST_P(CategRepoTest, ASubCategoryNeedsALiveTopLevelParent) {
  const int64_t top = AddTop("电影");
  const int64_t sub = AddSub(top, "动作");
  const int64_t gone = AddTop("旧");
  ASSERT_FALSE(categ_->DeleteCateg(Ctx(), {gone}));

  struct Case {
    const char* name;
    int64_t parent;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a sub-category", sub, 400, "分类不存在"},
      {"a deleted category", gone, 400, "分类不存在"},
      {"no row", 123456789, 400, "分类不存在"},
      {"parent 0", 0, 0, "addSubCateg err: invalid parentID: 0"},
      {"negative parent", -3, 0, "addSubCateg err: invalid parentID: -3"},
  };
  // Counted after the setup and without a filter on deletion, so any row written by a refused add
  // would change it.
  const int64_t before = Int("SELECT COUNT(*) FROM t_categ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Categ row;
    row.module = 1;
    row.name = "新子类";
    row.parent_id = c.parent;
    Error err = categ_->AddSubCateg(Ctx(), row);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), c.code);
    EXPECT_EQ(err.reason(), c.code == 400 ? "REQUEST_PARAMETER_ERROR" : "");
    EXPECT_EQ(err.message(), c.message);
  }
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_categ"), before);
}

TEST_P(CategRepoTest, ARowStoredWithANullParentIsTopLevel) {
  const int64_t legacy = AddTop("旧库");
  // In SQL, NULL = 0 is not true, so a parent check that compares with 0 alone would miss this
  // row. It must still count as a top-level category and accept both sub-categories and types.
  Exec("UPDATE t_categ SET f_parent_id = NULL WHERE f_id = ?", {db::Value(legacy)});
  EXPECT_TRUE(*categ_->IsCateg(Ctx(), legacy));
  EXPECT_GT(AddSub(legacy, "动作"), 0);
  EXPECT_GT(AddType(legacy, "喜剧"), 0);
}

// Each case builds its own category and deletes it. When several guards would refuse, the message
// tells which one came first: sub-categories before videos, and videos before atlases. Disabled
// rows block just as enabled ones do, so status must not be part of the guards' filters.
TEST_P(CategRepoTest, DeleteCategGuardsInTheirOrderAndChangesNothingWhenRefused) {
  struct Case {
    const char* name;
    std::vector<Item> items;  // categ_id -1 stands for the category under test
    bool disabled_sub;
    std::string refusal;  // empty: deleted
  };
  const std::vector<Case> cases = {
      {"a disabled sub-category", {}, true, "删除失败，分类下有子类时不允许被删除"},
      {"sub-category first, then videos",
       {{.module = 1, .categ_id = -1}},
       true,
       "删除失败，分类下有子类时不允许被删除"},
      {"a disabled video",
       {{.module = 1, .categ_id = -1, .status = 2}},
       false,
       "删除失败，分类下存在影片时不允许删除"},
      {"an atlas, whatever the category's module",
       {{.module = 2, .categ_id = -1}},
       false,
       "删除失败，分类下存在图集时不允许删除"},
      {"videos before atlases",
       {{.module = 2, .categ_id = -1}, {.module = 1, .categ_id = -1}},
       false,
       "删除失败，分类下存在影片时不允许删除"},
      {"an article",
       {{.module = 3, .categ_id = -1}},
       false,
       "删除失败，分类下存在文章时不允许删除"},
      {"content elsewhere", {{.module = 1, .categ_id = 1}}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Refused categories stay live, so each case needs a name of its own; a shared one would clash
    // on the second round.
    const int64_t id = AddTop(std::string("类") + c.name);
    if (c.disabled_sub) AddSub(id, "停用子类", 0, 2);
    // Taken by value, because the cases are const and the -1 can be replaced only now that the
    // category's id is known.
    for (Item item : c.items) {
      if (item.categ_id == -1) item.categ_id = id;
      AddItem(item);
    }
    const int64_t live = LiveCount("t_categ");
    // The extra id 123 shows how a list is handled: it does not stop the deletion of the other id,
    // and the live count drops by one, not two.
    Error err = categ_->DeleteCateg(Ctx(), {123, id});
    if (c.refusal.empty()) {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(LiveCount("t_categ"), live - 1);
      continue;
    }
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "OPERATION_NOT_SUPPORTED");
    EXPECT_EQ(err.message(), c.refusal);
    EXPECT_EQ(LiveCount("t_categ"), live);
  }
}

// Each content row names both the category and the sub-category, so it would block both deletions
// if the guards did not skip rows with a deletion time. The first refusal comes from the
// sub-category, which is still live; once that is deleted, the category can go too.
TEST_P(CategRepoTest, SoftDeletedRowsBlockNoDelete) {
  const int64_t categ = AddTop("电影");
  const int64_t sub = AddSub(categ, "动作");
  SoftDelete("t_video", AddItem({.module = 1, .categ_id = categ, .subcateg_id = sub}));
  SoftDelete("t_picture", AddItem({.module = 2, .categ_id = categ, .subcateg_id = sub}));
  SoftDelete("t_article", AddItem({.module = 3, .categ_id = categ, .subcateg_id = sub}));

  Error refused = categ_->DeleteCateg(Ctx(), {categ});
  EXPECT_EQ(refused.message(), "删除失败，分类下有子类时不允许被删除");
  ASSERT_FALSE(categ_->DeleteSubCateg(Ctx(), {sub}));
  ASSERT_FALSE(categ_->DeleteCateg(Ctx(), {categ}));
  EXPECT_EQ(LiveCount("t_categ"), 0);
  // Soft deletes: the rows stay with their deletion time.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_categ WHERE f_deleted_at > 0"), 2);
}

TEST_P(CategRepoTest, DeleteSubCategGuardsInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<int32_t> modules;  // content filed under the sub-category
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"a video", {1}, "删除失败，子类下有影片时不允许被删除"},
      {"an atlas", {2}, "删除失败，子类下有图集时不允许被删除"},
      {"an article before nothing else", {3}, "删除失败，子类下有文章时不允许被删除"},
      {"atlases before articles", {3, 2}, "删除失败，子类下有图集时不允许被删除"},
  };
  const int64_t categ = AddTop("电影");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t sub = AddSub(categ, c.name);
    for (int32_t m : c.modules) AddItem({.module = m, .categ_id = categ, .subcateg_id = sub});
    Error err = categ_->DeleteSubCateg(Ctx(), {sub});
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "OPERATION_NOT_SUPPORTED");
    EXPECT_EQ(err.message(), c.refusal);
    EXPECT_EQ(CategId(c.name, categ), sub);
  }
  // An empty list matches nothing and succeeds.
  EXPECT_FALSE(categ_->DeleteSubCateg(Ctx(), {}));
  EXPECT_FALSE(categ_->DeleteCateg(Ctx(), {}));
  // One category and four sub-categories, one per case: no refusal deleted anything, and neither
  // did the empty lists.
  EXPECT_EQ(LiveCount("t_categ"), 5);
}

TEST_P(CategRepoTest, ARenameReachesTypesAndContentInOneStep) {
  const int64_t categ = AddTop("电影");
  const int64_t sub = AddSub(categ, "动作");
  const int64_t other = AddTop("剧集");
  const int64_t type = AddType(categ, "喜剧");
  // Pinned to an old time so that the check for a value above 100 below can tell whether the
  // rename stamped the type.
  Exec("UPDATE t_types SET f_updated_at = 100");
  const int64_t video = AddItem({.module = 1, .categ_id = categ, .subcateg_id = sub});
  const int64_t elsewhere = AddItem({.module = 1, .categ_id = other});
  // Gives the video name copies for the rename to replace. The video under the other category
  // keeps its empty copy, which shows that the rename selects content by category id.
  Exec("UPDATE t_video SET f_categ_name = '电影', f_subcateg_name = '动作' WHERE f_id = ?",
       {db::Value(video)});

  model::Categ row;
  row.id = categ;
  row.module = 1;
  row.name = "影片";
  row.order = 4;
  row.status = 2;
  row.position = 3;
  ASSERT_FALSE(categ_->UpdateCateg(Ctx(), row));
  EXPECT_EQ(Text("SELECT f_name FROM t_categ WHERE f_id = ?", {db::Value(categ)}), "影片");
  EXPECT_EQ(Int("SELECT f_position FROM t_categ WHERE f_id = ?", {db::Value(categ)}), 3);
  EXPECT_EQ(Int("SELECT f_status FROM t_categ WHERE f_id = ?", {db::Value(categ)}), 2);
  EXPECT_EQ(OrderOf(categ), 4);
  EXPECT_EQ(Text("SELECT f_categ_name FROM t_video WHERE f_id = ?", {db::Value(video)}), "影片");
  // The video still reads 100 although its name copy changed, while the type gets a new time. A
  // rename must not make content look freshly edited.
  EXPECT_EQ(Int("SELECT f_updated_at FROM t_video WHERE f_id = ?", {db::Value(video)}), 100);
  EXPECT_EQ(Text("SELECT f_categ_name FROM t_video WHERE f_id = ?", {db::Value(elsewhere)}), "");
  EXPECT_EQ(Text("SELECT f_categ_name FROM t_types WHERE f_id = ?", {db::Value(type)}), "影片");
  EXPECT_GT(Int("SELECT f_updated_at FROM t_types WHERE f_id = ?", {db::Value(type)}), 100);

  // The batch form leaves the position; the single form writes an empty set as 0.
  row.position = 0;
  ASSERT_FALSE(categ_->UpdateCategAll(Ctx(), row));
  EXPECT_EQ(Int("SELECT f_position FROM t_categ WHERE f_id = ?", {db::Value(categ)}), 3);
  ASSERT_FALSE(categ_->UpdateCateg(Ctx(), row));
  EXPECT_EQ(Int("SELECT f_position FROM t_categ WHERE f_id = ?", {db::Value(categ)}), 0);

  // A sub-category's rename reaches the content of its module and no type.
  model::Categ s;
  s.id = sub;
  s.module = 1;
  s.name = "武打";
  s.order = 2;
  s.status = 1;
  ASSERT_FALSE(categ_->UpdateSubCateg(Ctx(), s));
  EXPECT_EQ(Text("SELECT f_subcateg_name FROM t_video WHERE f_id = ?", {db::Value(video)}), "武打");
  EXPECT_EQ(Int("SELECT f_updated_at FROM t_video WHERE f_id = ?", {db::Value(video)}), 100);
  EXPECT_EQ(Text("SELECT f_categ_name FROM t_types WHERE f_id = ?", {db::Value(type)}), "影片");
  EXPECT_EQ(OrderOf(sub), 2);

  // An unknown id writes nothing and succeeds.
  row.id = 987654321;
  EXPECT_FALSE(categ_->UpdateCateg(Ctx(), row));
}

// The names in t_categ and the copy in t_types must all be unchanged after the error, so a rename
// is all or nothing. Both calls report the same "updateCateg err" text, with the module taken from
// the row they were given.
TEST_P(CategRepoTest, ARenameWithAnUnknownModuleIsUndone) {
  const int64_t categ = AddTop("电影");
  const int64_t sub = AddSub(categ, "动作");
  const int64_t type = AddType(categ, "喜剧");
  struct Case {
    const char* name;
    int64_t id;
    bool top;
  };
  for (const Case& c : {Case{"category", categ, true}, Case{"sub-category", sub, false}}) {
    SCOPED_TRACE(c.name);
    model::Categ row;
    row.id = c.id;
    row.module = 4;
    row.name = "改名";
    Error err = c.top ? categ_->UpdateCateg(Ctx(), row) : categ_->UpdateSubCateg(Ctx(), row);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 0);
    EXPECT_EQ(err.message(), "updateCateg err: invalid module: 4");
  }
  EXPECT_EQ(Text("SELECT f_name FROM t_categ WHERE f_id = ?", {db::Value(categ)}), "电影");
  EXPECT_EQ(Text("SELECT f_name FROM t_categ WHERE f_id = ?", {db::Value(sub)}), "动作");
  EXPECT_EQ(Text("SELECT f_categ_name FROM t_types WHERE f_id = ?", {db::Value(type)}), "电影");
}

// Here the database's unique index refuses the new name. The error must still be recognised by
// IsUniqueErr after passing through the update, and the type must keep the old name copy.
TEST_P(CategRepoTest, ARenameToASiblingsNameIsAUniqueFailureAndUndone) {
  const int64_t a = AddTop("电影");
  AddTop("剧集");
  const int64_t type = AddType(a, "喜剧");
  model::Categ row;
  row.id = a;
  row.module = 1;
  row.name = "剧集";
  row.status = 1;
  Error err = categ_->UpdateCategAll(Ctx(), row);
  EXPECT_TRUE(util::IsUniqueErr(err)) << err.message();
  EXPECT_EQ(Text("SELECT f_categ_name FROM t_types WHERE f_id = ?", {db::Value(type)}), "电影");
}

TEST_P(CategRepoTest, ListsFilterAndSortByOrderThenLatestUpdate) {
  const int64_t movie = AddTop("电影", 1, 2);
  const int64_t series = AddTop("剧集", 1, 1, 2);
  const int64_t a = AddSub(movie, "动作", 3);
  const int64_t b = AddSub(movie, "爱情", 1);
  const int64_t c = AddSub(movie, "科幻", 1);
  AddTop("图集类", 2, 0);
  // Both rows have order 1, so the update time decides between them. Fixed times keep the result
  // from depending on how fast the rows were added.
  Exec("UPDATE t_categ SET f_updated_at = 100 WHERE f_id = ?", {db::Value(b)});
  Exec("UPDATE t_categ SET f_updated_at = 200 WHERE f_id = ?", {db::Value(c)});

  // A category id selects the category itself and its children in one sorted list: c (order 1,
  // time 200), b (order 1, time 100), movie (order 2), a (order 3).
  EXPECT_EQ(Ids({.categ_id = movie}), (std::vector<int64_t>{c, b, movie, a}));
  EXPECT_EQ(Ids({.categ_id = a}), (std::vector<int64_t>{a}));
  EXPECT_EQ(Ids({.site_id = kSite, .module = 1, .categ_status = 2}),
            (std::vector<int64_t>{series}));
  EXPECT_EQ(Ids({.keyword = "爱", .module = 1}), (std::vector<int64_t>{b}));
  // The keyword is a bound pattern: "%" and "_" stay wildcards, quotes are plain text.
  EXPECT_EQ(Ids({.keyword = "动_", .module = 1}), (std::vector<int64_t>{a}));
  EXPECT_EQ(Ids({.keyword = "%", .site_id = kSite, .module = 2}).size(), 1u);
  EXPECT_TRUE(Ids({.keyword = "' OR '1'='1"}).empty());

  auto subs = categ_->GetSubCategByCategId(Ctx(), movie);
  ASSERT_TRUE(subs.ok());
  ASSERT_EQ(subs->size(), 3u);
  // Here a, with order 3, comes first, whereas the list above puts it last: the two reads do not
  // share a sort order.
  EXPECT_EQ((*subs)[0].id, a);
  EXPECT_EQ(categ_->GetMaxOrder(Ctx(), kSite, 1), 3);
  // Module 3 has no categories here, and the answer is 1, not 0.
  EXPECT_EQ(categ_->GetMaxOrder(Ctx(), kSite, 3), 1);
}

// For movie, the enabled and the disabled video count, while the soft-deleted video and the atlas
// do not, which gives 2. The sub-category has one live video and one deleted, so it gives 1. An id
// without a row gives 0 and no error.
TEST_P(CategRepoTest, CountsLevelsAndSingleReads) {
  const int64_t movie = AddTop("电影");
  const int64_t sub = AddSub(movie, "动作");
  const int64_t atlas = AddTop("写真", 2);
  AddItem({.module = 1, .categ_id = movie, .subcateg_id = sub});
  AddItem({.module = 1, .categ_id = movie, .status = 2});
  SoftDelete("t_video", AddItem({.module = 1, .categ_id = movie, .subcateg_id = sub}));
  AddItem({.module = 2, .categ_id = atlas});
  AddItem({.module = 2, .categ_id = movie});  // another module's content does not count

  struct Case {
    const char* name;
    int64_t id;
    int64_t count;
  };
  for (const Case& c : {Case{"category, any status", movie, 2}, Case{"sub-category", sub, 1},
                        Case{"atlas category", atlas, 1}, Case{"no row", 42, 0}}) {
    SCOPED_TRACE(c.name);
    auto n = categ_->GetCategResCount(Ctx(), c.id);
    ASSERT_TRUE(n.ok()) << n.error().message();
    EXPECT_EQ(*n, c.count);
  }

  EXPECT_TRUE(*categ_->IsCateg(Ctx(), movie));
  EXPECT_FALSE(*categ_->IsCateg(Ctx(), sub));
  const int64_t gone = AddTop("旧");
  ASSERT_FALSE(categ_->DeleteCateg(Ctx(), {gone}));
  // A deleted category is a not-found error, not false; false is the answer for a live
  // sub-category. Callers have to check ok() before they read the value.
  auto deleted = categ_->IsCateg(Ctx(), gone);
  ASSERT_FALSE(deleted.ok());
  EXPECT_TRUE(repo::IsNotFound(deleted.error()));

  EXPECT_EQ(categ_->GetCateg(Ctx(), sub)->parent_id, movie);
  EXPECT_EQ(categ_->GetSubCateg(Ctx(), sub)->name, "动作");
  // The id passed is that of the category itself: the result is movie's own row, not the
  // sub-category that has movie as its parent.
  EXPECT_EQ(categ_->GetCategByParentId(Ctx(), movie)->name, "电影");
  EXPECT_TRUE(repo::IsNotFound(categ_->GetCateg(Ctx(), gone).error()));
}

LR_ENGINE_SUITE(CategRepoTest);

}  // namespace
}  // namespace lr::taxonomytest
