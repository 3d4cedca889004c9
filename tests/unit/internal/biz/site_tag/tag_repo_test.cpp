// The tag repository on every engine: the unique name per site and module, the batch insert
// that skips clashes, renames and deletes with their links, the links of an item replaced as a
// whole (or left as they were), and the paged list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/data/sql_tag_repo.h"
#include "internal/repo/not_found.h"
#include "internal/util/sqlutil/unique_err.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Writes go through repo_, and the outcome is read back partly through the repository's own reads
// and partly with raw SQL, so a wrong write cannot hide behind a matching wrong read. SetUp seeds
// one video, 101 on kSite, and one person, 104 on the next site; link edits need these rows
// because the repository copies the item's name and site into the links. Tests that must prove a
// row was left alone first stamp it with a fixed time and look for that value afterwards.
constexpr int64_t kSite = 8;

class TagRepoTest : public CatalogueFixture {
 protected:
  // A skip or fatal failure in the base SetUp returns here normally, so it has to be checked
  // before data_ is used to build the repository and insert the rows.
  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewTagRepo(data_);
    model::Video v;
    v.id = 101;
    v.name = "影片";
    v.site_id = kSite;
    Add(v);
    model::Person p;
    p.id = 104;
    p.name = "影人";
    p.site_id = kSite + 1;
    Add(p);
  }

  static model::Tag Row(const std::string& name, int32_t module = 1, int64_t site = kSite) {
    model::Tag row;
    row.name = name;
    row.module = module;
    row.site_id = site;
    return row;
  }
  // A tag through the repository; its id.
  int64_t AddTag(const std::string& name, int32_t module = 1, int64_t site = kSite) {
    Error e = repo_->AddTag(Ctx(), Row(name, module, site));
    // An ASSERT macro returns without a value, which a helper returning an id cannot do; after a
    // failed insert the lookup still runs.
    EXPECT_FALSE(e) << e.message();
    return TagId(name, module, site);
  }
  // Gives 0 when no live tag has this name, module and site, which the delete test relies on.
  int64_t TagId(const std::string& name, int32_t module = 1, int64_t site = kSite) {
    return Int(
        "SELECT f_id FROM t_tag WHERE f_name = ? AND f_module = ? AND f_site_id = ? AND "
        "f_deleted_at = 0",
        {db::Value(name), db::Value(int64_t{module}), db::Value(site)});
  }
  int64_t LiveTags() { return Int("SELECT COUNT(*) FROM t_tag WHERE f_deleted_at = 0"); }
  // The item's live links as "tag_id:tag_name" in insertion order.
  std::vector<std::string> Links(int64_t res) {
    auto rows = repo_->GetResTag(Ctx(), res);
    // A failed read is recorded as a test failure here, so the empty list returned below cannot
    // pass for an item without links.
    EXPECT_TRUE(rows.ok()) << rows.error().message();
    std::vector<std::string> out;
    if (!rows.ok()) return out;
    for (const auto& r : *rows) out.push_back(std::to_string(r.tag_id) + ":" + r.tag_name);
    return out;
  }
  void Edit(int32_t module, int64_t res, std::vector<repo::ResTag> tags) {
    Error e = repo_->EditResTag(Ctx(), {.module = module, .res_id = res, .tags = std::move(tags)});
    EXPECT_FALSE(e) << e.message();
  }

  std::shared_ptr<repo::TagRepo> repo_;
};

TEST_P(TagRepoTest, ANameIsUniquePerSiteAndModuleAmongLiveTags) {
  const int64_t first = AddTag("热门");
  ASSERT_GT(first, 0);
  Error clash = repo_->AddTag(Ctx(), Row("热门"));
  // The engines word this error differently; the helper recognises it without comparing text.
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();
  EXPECT_TRUE(Logged("\"err\""));
  EXPECT_EQ(LiveTags(), 1);
  // Another module, another site, and once deleted, the name is free.
  AddTag("热门", 2);
  AddTag("热门", 1, kSite + 1);
  ASSERT_FALSE(repo_->DeleteTag(Ctx(), {first}));
  EXPECT_FALSE(repo_->AddTag(Ctx(), Row("热门")));
  // The three are the tag in module 2, the one on the next site and the name added again after its
  // delete.
  EXPECT_EQ(LiveTags(), 3);
}

TEST_P(TagRepoTest, ABatchSkipsNamesTheSiteAndModuleHold) {
  const int64_t old = AddTag("旧");
  // The fixed stamp would change if the batch updated the stored row instead of skipping it.
  Exec("UPDATE t_tag SET f_updated_at = 100 WHERE f_id = ?", {db::Value(old)});
  // The first row clashes with the stored tag and the third with the second, while module 4 is a
  // different key: two rows are added to the one there, giving 3.
  ASSERT_FALSE(repo_->BatchAddTag(Ctx(), {Row("旧"), Row("新"), Row("新"), Row("新", 4)}));
  EXPECT_EQ(LiveTags(), 3);
  EXPECT_EQ(TagId("旧"), old);
  EXPECT_EQ(Int("SELECT f_updated_at FROM t_tag WHERE f_id = ?", {db::Value(old)}), 100);
  EXPECT_GT(TagId("新", 4), 0);
  // Stored exactly as given, blanks and all; an empty batch writes nothing.
  ASSERT_FALSE(repo_->BatchAddTag(Ctx(), {Row(" 新 ")}));
  EXPECT_GT(TagId(" 新 "), 0);
  ASSERT_FALSE(repo_->BatchAddTag(Ctx(), {}));
  EXPECT_EQ(LiveTags(), 4);
}

TEST_P(TagRepoTest, ARenameReachesEveryLinkAndAClashChangesNothing) {
  const int64_t a = AddTag("甲");
  AddTag("乙");
  Edit(1, 101, {{a, "甲"}});
  // The person is linked in module 4 to a tag of module 1, and twice, so the rename has to find
  // its links by tag id and reach both rows.
  Edit(4, 104, {{a, "甲"}, {a, "甲"}});
  // Just the id and the new name are set. The lookup of the new name below, by module 1 and kSite,
  // shows that the tag's own module and site survive.
  ASSERT_FALSE(repo_->UpdateTag(Ctx(), [&] {
    model::Tag r;
    r.id = a;
    r.name = "丙";
    return r;
  }()));
  EXPECT_EQ(Links(101), (std::vector<std::string>{std::to_string(a) + ":丙"}));
  EXPECT_EQ(Links(104),
            (std::vector<std::string>{std::to_string(a) + ":丙", std::to_string(a) + ":丙"}));

  model::Tag clash;
  clash.id = a;
  clash.name = "乙";
  EXPECT_TRUE(util::IsUniqueErr(repo_->UpdateTag(Ctx(), clash)));
  EXPECT_EQ(TagId("丙"), a);
  EXPECT_EQ(Links(101), (std::vector<std::string>{std::to_string(a) + ":丙"}));
  // An unknown id is no failure.
  clash.id = 999;
  EXPECT_FALSE(repo_->UpdateTag(Ctx(), clash));
}

TEST_P(TagRepoTest, ADeletedTagsLinksStayWithTagIdZero) {
  const int64_t a = AddTag("甲");
  const int64_t b = AddTag("乙");
  Edit(1, 101, {{a, "甲"}, {b, "乙"}});
  // A delete that stamped the links it detaches would leave fewer than two rows at 100.
  Exec("UPDATE t_tag_relation SET f_updated_at = 100");
  // 12345 names no tag and does not make the delete fail.
  ASSERT_FALSE(repo_->DeleteTag(Ctx(), {a, 12345}));
  EXPECT_EQ(Links(101), (std::vector<std::string>{"0:甲", std::to_string(b) + ":乙"}));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_tag_relation WHERE f_updated_at = 100 AND "
                "f_deleted_at = 0"),
            2);
  EXPECT_EQ(TagId("甲"), 0);
  auto count = repo_->GetRelationCount(Ctx(), a);
  ASSERT_TRUE(count.ok());
  // The detached link now carries tag id 0, so counting by the old id finds nothing.
  EXPECT_EQ(*count, 0);
  EXPECT_TRUE(repo::IsNotFound(repo_->GetTag(Ctx(), a).error()));
}

TEST_P(TagRepoTest, AnItemsLinksAreReplacedAsAWhole) {
  const int64_t a = AddTag("甲");
  // A tag of another module and site: linking it to the person is accepted.
  const int64_t other_site = AddTag("乙", 2, 99);
  Edit(1, 101, {{a, "甲"}});
  // The person's own name and site are copied, whatever the tags; repeats and entries without a
  // tag id are kept as given.
  Edit(4, 104, {{other_site, "乙"}, {0, "无号"}, {a, "甲"}, {a, "甲"}});
  EXPECT_EQ(Links(104),
            (std::vector<std::string>{std::to_string(other_site) + ":乙", "0:无号",
                                      std::to_string(a) + ":甲", std::to_string(a) + ":甲"}));
  // The four links carry the person's site, 9, and not 99 or 8 from the tags, and the module given
  // in the edit.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_tag_relation WHERE f_res_id = 104 AND f_res_name = '影人' "
                "AND f_site_id = ? AND f_module = 4",
                {db::Value(kSite + 1)}),
            4);
  auto count = repo_->GetRelationCount(Ctx(), a);
  ASSERT_TRUE(count.ok());
  // One link from the video and two from the person; repeats count separately.
  EXPECT_EQ(*count, 3);
  // Whatever module the old links have, the item's links are all replaced.
  Exec("UPDATE t_tag_relation SET f_module = 2 WHERE f_res_id = 104");
  Edit(4, 104, {{a, "甲"}});
  // A delete filtered by module 4 would have left the four links just moved to module 2 beside the
  // new one.
  EXPECT_EQ(Links(104), (std::vector<std::string>{std::to_string(a) + ":甲"}));
  Edit(4, 104, {});
  EXPECT_TRUE(Links(104).empty());
  EXPECT_EQ(Links(101), (std::vector<std::string>{std::to_string(a) + ":甲"}));
}

TEST_P(TagRepoTest, ARefusedEditKeepsTheOldLinks) {
  const int64_t a = AddTag("甲");
  Edit(1, 101, {{a, "甲"}});
  const std::vector<std::string> before = Links(101);
  struct Case {
    const char* what;
    int32_t module;
    int64_t res;
    // Empty when a not-found error is expected instead of a fixed text.
    std::string message;
  } cases[] = {
      {"module 6", 6, 101, "editTag err: invalid module: 6"},
      {"module 0", 0, 101, "editTag err: invalid module: 0"},
      {"a missing video", 1, 555, ""},
      {"the video read as a person", 4, 101, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The missing item's own links would be deleted first: give it one.
    Exec(
        "INSERT INTO t_tag_relation (f_module, f_res_id, f_res_name, f_tag_id, f_tag_name, "
        "f_site_id, f_created_at, f_updated_at, f_deleted_at) VALUES (1, ?, 'x', ?, '甲', ?, 1, "
        "1, 0)",
        {db::Value(c.res), db::Value(a), db::Value(kSite)});
    // Taken after the extra link is inserted, so it holds two links for video 101 and one for 555.
    const std::vector<std::string> own = Links(c.res);
    Error e = repo_->EditResTag(Ctx(), {.module = c.module, .res_id = c.res, .tags = {{a, "甲"}}});
    ASSERT_TRUE(e);
    if (c.message.empty()) {
      EXPECT_TRUE(repo::IsNotFound(e)) << e.message();
    } else {
      EXPECT_EQ(e.message(), c.message);
    }
    // If the old links were deleted and that delete survived the refusal, this list would be
    // empty.
    EXPECT_EQ(Links(c.res), own);
    // The marker name finds the extra link again; removing it lets the next case start from the
    // same links.
    Exec("DELETE FROM t_tag_relation WHERE f_res_name = 'x'");
  }
  EXPECT_EQ(Links(101), before);
}

TEST_P(TagRepoTest, ListsPageNewestFirst) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 15; ++i) {
    ids.push_back(AddTag("t" + std::to_string(i)));
    // Distinct creation times make the order certain even when the inserts fall within the same
    // second; t14 becomes the newest of the fifteen.
    Exec("UPDATE t_tag SET f_created_at = ? WHERE f_id = ?",
         {db::Value(int64_t{1000 + i}), db::Value(ids.back())});
  }
  AddTag("abc", 3);
  AddTag("a_c", 3, kSite + 1);
  AddTag("axc", 4);
  struct Case {
    const char* what;
    repo::GetTagCmd cmd;
    size_t rows;
    // Counts the matches before paging. Offset 10 over 15 skips t14 to t5 and leaves t4 to t0:
    // five rows, total 15, first ids[4]. Without a module kSite has 15 + abc + axc = 17, as a_c is
    // on the next site. The keyword a_c names no site and finds abc, a_c and axc.
    int64_t total;
    int64_t first;  // id of the first row; 0: not checked
  } cases[] = {
      {"offset 10, limit 20 over 15",
       {.module = 1, .site_id = kSite, .offset = 10, .limit = 20},
       5,
       15,
       ids[4]},
      {"a full first page", {.module = 1, .site_id = kSite, .limit = 5}, 5, 15, ids[14]},
      {"limit 0 is 500", {.module = 1, .site_id = kSite}, 15, 15, ids[14]},
      {"past the end counts", {.module = 1, .site_id = kSite, .offset = 30, .limit = 5}, 0, 15, 0},
      {"module 0 is every module", {.site_id = kSite, .limit = 100}, 17, 17, 0},
      {"an underscore matches one character", {.tag_keyword = "a_c"}, 3, 3, 0},
      {"one id", {.tag_id = ids[3]}, 1, 1, ids[3]},
      {"another site", {.site_id = kSite + 1}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = repo_->GetTagList(Ctx(), c.cmd);
    ASSERT_TRUE(page.ok()) << page.error().message();
    EXPECT_EQ(page->tags.size(), c.rows);
    EXPECT_EQ(page->total, c.total);
    // The page past the end is empty, and front() on an empty vector is undefined.
    if (c.first != 0 && !page->tags.empty()) {
      EXPECT_EQ(page->tags.front().id, c.first);
    }
  }
}

LR_ENGINE_SUITE(TagRepoTest);

}  // namespace
}  // namespace lr::cataloguetest
