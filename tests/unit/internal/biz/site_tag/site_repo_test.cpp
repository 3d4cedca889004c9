// The site repository on every engine: positions of new sites, name clashes among live sites,
// moves that shift the sites in between, updates of exactly five columns, the delete's rules,
// the lists and their filters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/data/query/query.h"
#include "internal/data/sql_site_repo.h"
#include "internal/repo/not_found.h"
#include "internal/util/sqlutil/unique_err.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Runs the SQL site repository on the catalogue fixture's database and checks its effects mostly
// by reading the tables directly, so that a fault in the repository's own reads can't hide a wrong
// write. Tests add sites through the repository, act on them, then compare raw columns. The
// positions in f_order are the state watched most: adds append, moves renumber, and a soft delete
// takes a site out of the count. SetUp has to finish first, because the repository is built on the
// fixture's data_.
class SiteRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it must be
    // tested here before data_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewSiteRepo(data_);
  }

  // A site added through the repository; its row as written.
  model::Site AddSite(const std::string& name, int32_t status = 1, int32_t type = 1) {
    model::Site row;
    row.site_name = name;
    row.type = type;
    row.status = status;
    row.created_user_id = 1;
    row.created_user_name = "admin";
    // The repository fills in the id and position on this row, which is why callers can use them
    // from the returned copy. The check is an EXPECT because ASSERT can't be used in a function
    // that returns a value.
    Error e = repo_->AddSite(Ctx(), &row);
    EXPECT_FALSE(e) << e.message();
    return row;
  }
  int64_t OrderOf(int64_t id) {
    return Int("SELECT f_order FROM t_site WHERE f_id = ?", {db::Value(id)});
  }
  int64_t UpdatedAtOf(int64_t id) {
    return Int("SELECT f_updated_at FROM t_site WHERE f_id = ?", {db::Value(id)});
  }
  // Has no WHERE clause, so every row gets the same known time and a later write by the repository
  // shows up as a different value.
  void SetUpdatedAt(int64_t at) { Exec("UPDATE t_site SET f_updated_at = ?", {db::Value(at)}); }
  // Names of the sites in list order.
  std::vector<std::string> Names(const std::vector<model::Site>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.site_name);
    return out;
  }
  void AddVideo(int64_t site, int32_t status) {
    // Static, so ids keep growing across the tests of one run; the first video gets 901.
    static int64_t next = 900;
    model::Video v;
    v.id = ++next;
    v.name = "v";
    v.site_id = site;
    v.status = status;
    Add(v);
  }

  std::shared_ptr<repo::SiteRepo> repo_;
};

TEST_P(SiteRepoTest, NewSitesGoAfterTheHighestLivePosition) {
  const model::Site a = AddSite("甲");
  const model::Site b = AddSite("乙");
  const model::Site c = AddSite("丙");
  EXPECT_EQ(OrderOf(a.id), 1);
  EXPECT_EQ(OrderOf(b.id), 2);
  EXPECT_EQ(OrderOf(c.id), 3);
  EXPECT_EQ(c.order, 3);
  // Status 2, because the delete below refuses an enabled site.
  const model::Site d = AddSite("丁", 2);
  EXPECT_EQ(OrderOf(d.id), 4);
  // A deleted site at the top frees its position.
  ASSERT_FALSE(repo_->DeleteSite(Ctx(), d.id));
  // The highest live position is 3 again, so the new site gets 3 + 1 = 4.
  EXPECT_EQ(OrderOf(AddSite("戊").id), 4);
  // Counts five rows because the deleted site stays in the table as a soft-deleted row; the
  // repository's count below sees only the four live ones.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_site WHERE f_created_at > 0 AND f_updated_at > 0"), 5);
  auto count = repo_->GetSiteCount(Ctx());
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 4);
}

TEST_P(SiteRepoTest, ANameIsUniqueAmongLiveSitesOnly) {
  const model::Site a = AddSite("站点", 2);
  model::Site again;
  again.site_name = "站点";
  // The first site has type 1, so the clash comes from the name alone, whatever the type.
  again.type = 2;
  Error clash = repo_->AddSite(Ctx(), &again);
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_site"), 1);
  // An update onto a live name is the same clash, left unchanged.
  const model::Site b = AddSite("别的");
  model::Site rename = b;
  rename.site_name = "站点";
  // The copied row carries position 2, and a nonzero order turns the update into a move that
  // doesn't write the name. Zero selects the column update, which can clash.
  rename.order = 0;
  EXPECT_TRUE(util::IsUniqueErr(repo_->UpdateSite(Ctx(), rename)));
  // Once deleted, the name is free again.
  ASSERT_FALSE(repo_->DeleteSite(Ctx(), a.id));
  EXPECT_FALSE(repo_->AddSite(Ctx(), &again));
}

TEST_P(SiteRepoTest, MovesShiftTheSitesInBetween) {
  // The wanted list is indexed by site, not by position. In "down", site 2 goes to 4, so sites 3
  // and 4 drop to 2 and 3 and the result is {1, 4, 2, 3, 5}. A target of 99 is cut to 5, the last
  // position.
  struct Case {
    const char* what;
    int from;  // 1-based position of the moved site among five
    int64_t to;
    std::vector<int64_t> want;  // positions of the five sites afterwards
  } cases[] = {
      {"down", 2, 4, {1, 4, 2, 3, 5}},
      {"up", 4, 2, {1, 3, 4, 2, 5}},
      {"past the end is clamped", 2, 99, {1, 5, 2, 3, 4}},
      {"to the top", 5, 1, {2, 3, 4, 5, 1}},
      {"the last past the end only refreshes its update time", 5, 99, {1, 2, 3, 4, 5}},
      {"onto itself", 3, 3, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A real delete, not a soft one, so each case starts again at position 1 with the same names
    // free.
    Exec("DELETE FROM t_site");
    std::vector<int64_t> ids;
    // Odd sites get status 2 and even ones status 1, so the moves are seen to renumber sites of
    // both kinds.
    for (int i = 1; i <= 5; ++i) ids.push_back(AddSite("s" + std::to_string(i), i % 2 + 1).id);
    SetUpdatedAt(100);
    model::Site move;
    move.id = ids[static_cast<size_t>(c.from - 1)];
    move.order = c.to;
    // A marker that must not reach the table: a move changes positions only, and the count after
    // the loop proves it.
    move.site_name = "not written";
    ASSERT_FALSE(repo_->UpdateSite(Ctx(), move));
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(OrderOf(ids[i]), c.want[i]) << "site " << i + 1;
      // The shifted sites keep their update time; the moved one's changes, except onto itself.
      const bool moved = ids[i] == move.id && c.from != c.to;
      // Whether a site counts as moved depends on the requested target, not on where it ends up.
      // Moving 5 to 99 leaves it at 5 but still changes its time, while 3 to 3 does not.
      EXPECT_EQ(UpdatedAtOf(ids[i]) != 100, moved) << "site " << i + 1;
    }
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_site WHERE f_site_name = 'not written'"), 0);
  }
}

TEST_P(SiteRepoTest, AMoveOfAMissingSiteIsNotFoundAndChangesNothing) {
  const model::Site a = AddSite("甲");
  const model::Site b = AddSite("乙");
  ASSERT_FALSE(repo_->DeleteSite(Ctx(), AddSite("丙", 2).id));
  model::Site move;
  move.id = 424242;
  // A nonzero order selects the move, which reports a missing site. The column update of a missing
  // id, by contrast, succeeds without changing anything.
  move.order = 1;
  Error e = repo_->UpdateSite(Ctx(), move);
  EXPECT_TRUE(repo::IsNotFound(e)) << e.message();
  EXPECT_TRUE(Logged("record not found"));
  EXPECT_EQ(OrderOf(a.id), 1);
  EXPECT_EQ(OrderOf(b.id), 2);
}

TEST_P(SiteRepoTest, AnUpdateWritesExactlyItsFiveColumns) {
  model::Site row = AddSite("甲", 1, 2);
  // Gives the columns values that the edit below leaves empty, so a skipped empty value would be
  // noticed.
  Exec(
      "UPDATE t_site SET f_icon = 'a.png', f_icon_type = 1, f_introduction = 'x', "
      "f_updated_at = 100");
  model::Site edit;
  edit.id = row.id;
  edit.site_name = "乙";
  edit.status = 2;
  edit.type = 1;  // never written
  // The edit's order is 0, so this is the column update. Name, status, icon, icon type and
  // introduction are written as they stand, empty strings and zeros included.
  ASSERT_FALSE(repo_->UpdateSite(Ctx(), edit));
  auto got = repo_->GetSite(Ctx(), row.id);
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_EQ(got->site_name, "乙");
  EXPECT_EQ(got->status, 2);
  EXPECT_EQ(got->icon, "");
  EXPECT_EQ(got->icon_type, 0);
  EXPECT_EQ(got->introduction, "");
  // The edit asked for type 1 and carried order 0; the stored 2 and position 1 survive because
  // neither column is written here.
  EXPECT_EQ(got->type, 2);
  EXPECT_EQ(got->order, 1);
  EXPECT_EQ(got->created_user_name, "admin");
  EXPECT_NE(got->updated_at, 100);
  // An id no live site has changes nothing and is no failure.
  edit.id = 77;
  EXPECT_FALSE(repo_->UpdateSite(Ctx(), edit));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_site"), 1);
}

TEST_P(SiteRepoTest, DeleteNeedsADisabledSiteWithoutOnlineContent) {
  const model::Site enabled = AddSite("开", 1);
  const model::Site busy = AddSite("忙", 2);
  const model::Site quiet = AddSite("静", 2);
  // Status 1 counts as online and 2 as offline, so of these two sites only the first is held back
  // by its video.
  AddVideo(busy.id, 1);
  AddVideo(quiet.id, 2);
  model::Article online_article;
  online_article.id = 31;
  online_article.name = "a";
  online_article.site_id = enabled.id;
  online_article.status = 1;
  Add(online_article);

  // The rows run in order and share the database: "already deleted" relies on the row before it.
  // The first row also shows which rule wins, since a site that is both enabled and has online
  // content gets the message about content.
  struct Case {
    const char* what;
    int64_t id;
    std::string reason, message;  // empty: deleted
  } cases[] = {
      {"enabled with an online article", enabled.id, "OPERATION_NOT_SUPPORTED",
       "删除失败，站点内有在线内容时不允许被删除"},
      {"disabled with an online video", busy.id, "OPERATION_NOT_SUPPORTED",
       "删除失败，站点内有在线内容时不允许被删除"},
      {"disabled, its videos offline", quiet.id, "", ""},
      {"already deleted", quiet.id, "OPERATION_NOT_SUPPORTED", "不支持当前操作"},
      {"no such site", 5555, "OPERATION_NOT_SUPPORTED", "不支持当前操作"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Error e = repo_->DeleteSite(Ctx(), c.id);
    if (c.reason.empty()) {
      EXPECT_FALSE(e) << e.message();
      continue;
    }
    ASSERT_TRUE(e);
    EXPECT_EQ(e.code(), 400);
    EXPECT_EQ(e.reason(), c.reason);
    EXPECT_EQ(e.message(), c.message);
  }
  // Of the three sites only the quiet one is gone; the refused deletes left the other two live.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_site WHERE f_deleted_at = 0"), 2);
  // Content of the deleted site stays.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE f_site_id = ? AND f_deleted_at = 0",
                {db::Value(quiet.id)}),
            1);

  // An enabled site without content is refused too, until it is disabled.
  const model::Site empty = AddSite("空", 1);
  EXPECT_EQ(repo_->DeleteSite(Ctx(), empty.id).message(), "不支持当前操作");
  Exec("UPDATE t_site SET f_status = 2 WHERE f_id = ?", {db::Value(empty.id)});
  EXPECT_FALSE(repo_->DeleteSite(Ctx(), empty.id));
}

TEST_P(SiteRepoTest, ContentCountsByModule) {
  const model::Site s = AddSite("甲");
  AddVideo(s.id, 1);
  AddVideo(s.id, 1);
  AddVideo(s.id, 2);
  auto q = query::Use(data_->MainDB());
  // Module 1 counts the videos: two with status 1, one with status 2. Modules 2 and 3 are valid
  // but give 0, since only videos were added; 4 is refused with an error instead of a zero.
  struct Case {
    int32_t module, status;
    int64_t want;
  } cases[] = {{1, 1, 2}, {1, 2, 1}, {2, 1, 0}, {3, 1, 0}};
  for (const Case& c : cases) {
    auto n = data::GetResCount(q, Ctx(), s.id, c.module, c.status);
    ASSERT_TRUE(n.ok()) << n.error().message();
    EXPECT_EQ(*n, c.want) << c.module << "/" << c.status;
  }
  auto bad = data::GetResCount(q, Ctx(), s.id, 4, 1);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message(), "getResCount err: invalid module: 4");
}

TEST_P(SiteRepoTest, ListsFilterAndOrderByPosition) {
  // The names serve the keyword cases. In "b_c" the underscore matches any one character, so
  // "abxc" is found along with "ab_c"; "a%c" finds everything that has an a with a c somewhere
  // after it, which leaves out only "zz".
  AddSite("ab_c", 1, 1);
  AddSite("abxc", 2, 1);
  AddSite("a%c", 1, 2);
  const model::Site top = AddSite("zz", 1, 2);
  struct Case {
    const char* what;
    repo::GetSiteCmd cmd;
    std::vector<std::string> want;
    // Counts all matches before paging. Offset 3 with limit 2 returns one row, so 3 + 1 = 4 is
    // already known; offset 9 returns none and the total is still 4.
    int64_t total;
  } cases[] = {
      {"all, highest position first", {}, {"zz", "a%c", "abxc", "ab_c"}, 4},
      {"status", {.site_status = 1}, {"zz", "a%c", "ab_c"}, 3},
      {"type", {.site_type = 2}, {"zz", "a%c"}, 2},
      {"id", {.site_id = top.id}, {"zz"}, 1},
      {"an underscore is a wildcard", {.site_keyword = "b_c"}, {"abxc", "ab_c"}, 2},
      {"so is a percent sign", {.site_keyword = "a%c"}, {"a%c", "abxc", "ab_c"}, 3},
      {"a page in the middle", {.offset = 1, .limit = 2}, {"a%c", "abxc"}, 4},
      {"a short last page counts without a query", {.offset = 3, .limit = 2}, {"ab_c"}, 4},
      {"past the end", {.offset = 9, .limit = 2}, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = repo_->GetSiteList(Ctx(), c.cmd);
    ASSERT_TRUE(page.ok()) << page.error().message();
    EXPECT_EQ(Names(page->sites), c.want);
    EXPECT_EQ(page->total, c.total);
  }
  // The unpaged list applies offset and limit only when given.
  auto enabled = repo_->GetAllSiteList(Ctx(), {.site_status = 1});
  ASSERT_TRUE(enabled.ok());
  EXPECT_EQ(Names(*enabled), (std::vector<std::string>{"zz", "a%c", "ab_c"}));
  auto paged = repo_->GetAllSiteList(Ctx(), {.offset = 1, .limit = 1});
  ASSERT_TRUE(paged.ok());
  EXPECT_EQ(Names(*paged), (std::vector<std::string>{"a%c"}));
  // A read of a deleted or missing site is not found.
  Exec("UPDATE t_site SET f_deleted_at = 9 WHERE f_id = ?", {db::Value(top.id)});
  EXPECT_TRUE(repo::IsNotFound(repo_->GetSite(Ctx(), top.id).error()));
}

TEST_P(SiteRepoTest, TheLockNeedsATransaction) {
  // Outside a transaction the lock returns an error. Inside, the callback has to pass on the
  // context it is given, as that one carries the transaction.
  EXPECT_TRUE(repo_->LockSites(Ctx()));
  EXPECT_FALSE(data_->ExecTx(Ctx(), [&](const Ctx& tx) { return repo_->LockSites(tx); }));
}

// The bodies above are parameterized and run only once the suite is instantiated.
LR_ENGINE_SUITE(SiteRepoTest);

}  // namespace
}  // namespace lr::cataloguetest
