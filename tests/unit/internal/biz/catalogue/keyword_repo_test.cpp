// Keyword rows on every engine: one row per word as given, the owner's name and site copied from
// the item's own table, and a refused edit that leaves the old rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/data/sql_keyword_repo.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Drives the keyword repository against a database seeded afresh with one owner item per module,
// then reads t_keyword back with plain SQL, so the repository's own lists are not what proves its
// writes. Each seeded item has an id equal to its module number and a site of ten plus that id,
// which lets a test spot a name or site taken from the wrong table. Edits go through EditKeyword,
// either with a context of their own or with the one a surrounding transaction hands over. Words
// gives the live rows that the edit tests compare against.
class KeywordRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    // The base set-up can skip or fail a test without leaving this function, so the check has to
    // come before data_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewKeywordRepo(data_);
    model::Video v;
    v.id = 1;
    v.name = "影片";
    v.site_id = 11;
    Add(v);
    model::Picture p;
    p.id = 2;
    p.name = "图集";
    p.site_id = 12;
    Add(p);
    model::Article a;
    a.id = 3;
    a.name = "文章";
    a.site_id = 13;
    Add(a);
    model::Person person;
    person.id = 4;
    person.name = "影人";
    person.site_id = 14;
    Add(person);
    model::Role r;
    r.id = 5;
    r.name = "角色";
    r.video_name = "影片";
    r.site_id = 15;
    Add(r);
    // Video 6 is stored already deleted: its row exists, but an edit has to treat it as gone.
    model::Video gone;
    gone.id = 6;
    gone.name = "删了";
    gone.site_id = 11;
    gone.deleted_at = 3;
    Add(gone);
  }

  // The live words of an item in insertion order.
  std::vector<std::string> Words(int64_t res) {
    std::vector<std::string> out;
    // The query does not name the module. That works because the seeded ids differ between
    // modules; two items sharing an id would have their words mixed.
    for (const auto& row : Rows("SELECT f_keyword FROM t_keyword WHERE f_res_id = ? AND "
                                "f_deleted_at = 0 ORDER BY f_id",
                                {db::Value{res}})) {
      out.push_back(std::get<std::string>(row[0]));
    }
    return out;
  }

  std::shared_ptr<repo::KeywordRepo> repo_;
};

TEST_P(KeywordRepoTest, WordsAreStoredAsGivenWithTheOwnersNameAndSite) {
  struct Case {
    int32_t module;
    int64_t id;
    std::vector<std::string> words;
    std::string name;
    int64_t site;
  } cases[] = {
      {1, 1, {"a", "b", "a"}, "影片", 11}, {2, 2, {""}, "图集", 12},
      {3, 3, {" b", "b "}, "文章", 13},    {4, 4, {"x"}, "影人", 14},
      {5, 5, {"y", "z"}, "角色", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    Error e = repo_->EditKeyword(Ctx(), {.keywords = c.words, .res_id = c.id, .module = c.module});
    ASSERT_FALSE(e) << e.message();
    EXPECT_EQ(Words(c.id), c.words);
    const db::Value id{c.id};
    // The command carries neither name nor site, so a full count proves that both were looked up.
    // For item 3 the two rows must both say 文章 and site 13.
    EXPECT_EQ(CountWhere("t_keyword",
                         "f_res_id = ? AND f_res_name = ? AND f_site_id = ? AND f_module = ?",
                         {id, db::Value{c.name}, db::Value{c.site}, db::Value{int64_t{c.module}}}),
              static_cast<int64_t>(c.words.size()));
  }
}

TEST_P(KeywordRepoTest, EditReplacesTheItemsRowsAndAnEmptyListLeavesNone) {
  ASSERT_FALSE(repo_->EditKeyword(Ctx(), {.keywords = {"old1", "old2"}, .res_id = 1, .module = 1}));
  // The video is changed behind the repository's back, so the next edit shows whether name and
  // site are read anew or carried over from the old rows.
  Exec("UPDATE t_video SET f_name = 'renamed', f_site_id = 21 WHERE f_id = 1");
  ASSERT_FALSE(repo_->EditKeyword(Ctx(), {.keywords = {"new"}, .res_id = 1, .module = 1}));
  EXPECT_EQ(Words(1), std::vector<std::string>{"new"});
  // old1 and old2 stay in the table with a deletion time; the edit does not remove them
  // physically.
  EXPECT_EQ(CountWhere("t_keyword", "f_res_id = 1 AND f_deleted_at <> 0"), 2) << "soft-deleted";
  EXPECT_EQ(Text("SELECT f_res_name FROM t_keyword WHERE f_res_id = 1 AND f_deleted_at = 0"),
            "renamed");
  EXPECT_EQ(Int("SELECT f_site_id FROM t_keyword WHERE f_res_id = 1 AND f_deleted_at = 0"), 21);

  // An empty list is a valid edit, not an error: it retires the row for "new" and inserts nothing.
  ASSERT_FALSE(repo_->EditKeyword(Ctx(), {.keywords = {}, .res_id = 1, .module = 1}));
  EXPECT_TRUE(Words(1).empty());
}

TEST_P(KeywordRepoTest, RefusedEditKeepsTheOldRows) {
  // A row of a video that has since gone.
  model::Keyword kept;
  kept.module = 1;
  kept.res_id = 6;
  kept.res_name = "删了";
  kept.keyword = "keep";
  kept.site_id = 11;
  // The row is added directly, since EditKeyword would refuse a deleted owner.
  Add(kept);
  struct Case {
    const char* what;
    repo::EditKeywordCmd cmd;
    int code;
    std::string text;
  } cases[] = {
      {"deleted video", {.keywords = {"x"}, .res_id = 6, .module = 1}, 404, "资源不存在"},
      {"id of another module", {.keywords = {"x"}, .res_id = 6, .module = 2}, 404, "资源不存在"},
      {"unknown module",
       {.keywords = {"x"}, .res_id = 6, .module = 7},
       0,
       "editKeyword err: invalid module: 7"},
  };
  for (const auto& c : cases) {
    Error e = repo_->EditKeyword(Ctx(), c.cmd);
    ASSERT_TRUE(e) << c.what;
    EXPECT_EQ(e.code(), c.code) << c.what;
    EXPECT_EQ(e.message(), c.text) << c.what;
    // Checked after each case, so a refusal that had already retired the old rows would show at
    // once.
    EXPECT_EQ(Words(6), std::vector<std::string>{"keep"}) << c.what;
  }
  // Refusals caused by the caller's input must not reach the log.
  EXPECT_FALSE(Logged("资源不存在"));
  EXPECT_FALSE(Logged("invalid module"));
}

TEST_P(KeywordRepoTest, AFailedEditInsideATransactionRollsBackOnlyItself) {
  ASSERT_FALSE(repo_->EditKeyword(Ctx(), {.keywords = {"keep"}, .res_id = 1, .module = 1}));
  Error e = data_->ExecTx(Ctx(), [&](const Ctx& tx) -> Error {
    if (Error first = repo_->EditKeyword(tx, {.keywords = {"p"}, .res_id = 2, .module = 2})) {
      return first;
    }
    // The error is checked but not returned, so the outer transaction goes on to commit. The word
    // "p" written before it must survive, and item 1 must keep "keep".
    EXPECT_TRUE(repo_->EditKeyword(tx, {.keywords = {"gone"}, .res_id = 1, .module = 9}));
    return Error();
  });
  ASSERT_FALSE(e) << e.message();
  EXPECT_EQ(Words(1), std::vector<std::string>{"keep"});
  EXPECT_EQ(Words(2), std::vector<std::string>{"p"});

  // The caller's failure takes the edit with it.
  e = data_->ExecTx(Ctx(), [&](const Ctx& tx) -> Error {
    // This edit succeeds and would replace "keep", but it runs on the transaction's context, so
    // the error returned next undoes it.
    EXPECT_FALSE(repo_->EditKeyword(tx, {.keywords = {"lost"}, .res_id = 1, .module = 1}));
    return Error::Plain("caller failed");
  });
  EXPECT_TRUE(e);
  EXPECT_EQ(Words(1), std::vector<std::string>{"keep"});
}

TEST_P(KeywordRepoTest, ListsFilterLiveRows) {
  ASSERT_FALSE(repo_->EditKeyword(Ctx(), {.keywords = {"a", "b"}, .res_id = 1, .module = 1}));
  ASSERT_FALSE(repo_->EditKeyword(Ctx(), {.keywords = {"a"}, .res_id = 4, .module = 4}));
  ASSERT_FALSE(repo_->EditKeyword(Ctx(), {.keywords = {"old"}, .res_id = 5, .module = 5}));
  ASSERT_FALSE(repo_->EditKeyword(Ctx(), {.keywords = {}, .res_id = 5, .module = 5}));
  // Fixed times make the order predictable: both rows of item 1 get 101 and that of item 4 gets
  // 104, then "b" drops to 50. The result is b1, a1, a4. The retired row of item 5 also gets a
  // time but must stay out of the list.
  Exec("UPDATE t_keyword SET f_updated_at = 100 + f_res_id");
  Exec("UPDATE t_keyword SET f_updated_at = 50 WHERE f_keyword = 'b'");

  auto all = repo_->GetKeywordList(Ctx(), {});
  ASSERT_TRUE(all.ok());
  std::vector<std::string> order;
  for (const auto& k : *all) order.push_back(k.keyword + std::to_string(k.res_id));
  EXPECT_EQ(order, (std::vector<std::string>{"b1", "a1", "a4"})) << "oldest update first";

  auto of_person = repo_->GetKeywordList(Ctx(), {.module = 4});
  ASSERT_TRUE(of_person.ok());
  EXPECT_EQ(of_person->size(), 1u);
  auto by_site = repo_->GetKeywordList(Ctx(), {.site_id = 11, .res_id = 1});
  ASSERT_TRUE(by_site.ok());
  EXPECT_EQ(by_site->size(), 2u);

  struct Case {
    repo::GetResCmd cmd;
    // An unset field does not filter. The empty command therefore returns three rows, with item 1
    // counted once for "a" and once for "b", so rows are not merged by item.
    size_t want;
  } cases[] = {
      {{.keyword = "a"}, 2},
      {{.keyword = "a", .module = 1}, 1},
      {{.keyword = "a", .site_id = 14}, 1},
      {{.keyword = "old"}, 0},
      {{}, 3},
  };
  for (const auto& c : cases) {
    auto got = repo_->GetResByKeyword(Ctx(), c.cmd);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got->size(), c.want) << c.cmd.keyword << "/" << c.cmd.module << "/" << c.cmd.site_id;
  }
}

LR_ENGINE_SUITE(KeywordRepoTest);

}  // namespace
}  // namespace lr::cataloguetest
