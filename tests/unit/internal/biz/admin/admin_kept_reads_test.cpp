// The token check and the caller's account cost no statement while nothing changed (SQLite
// keeps them between requests): a change, however it is made, holds for the very next request,
// and reads inside a transaction neither use nor leave a kept value.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/internal/biz/admin/admin_fixture.h"

namespace lr::admintest {
namespace {

class KeptReadsTest : public AdminFixture {
 protected:
  // Whether the account may act (its account is found) and, if so, whether its role shows it
  // the super admin first on the first page, as only the super role does.
  struct Rights {
    bool found = false;
    bool super = false;
  };
  Rights RightsOf(int64_t id) {
    auto page = usecase_->ListAdmin(As(id), {.offset = 0, .limit = 20});
    if (!page.ok()) return {};
    return {true, !page->admins.empty() && page->admins[0].username == "admin"};
  }
  Result<model::Admin> Account(const Ctx& ctx, int64_t id) {
    return repo_->GetAdminOne(ctx, {.id = id});
  }
  Error SetRemark(const Ctx& ctx, int64_t id, const std::string& remark) {
    model::Admin row;
    row.id = id;
    row.remark = remark;
    return repo_->UpdateAdmin(ctx, row);
  }
};

TEST_P(KeptReadsTest, EveryChangeOfATokenOrAnAccountHoldsForTheNextRequest) {
  const int64_t super = SuperId();
  const std::string super_role = Text("SELECT f_role FROM t_admin WHERE f_username = 'admin'");
  struct Case {
    const char* name;
    std::function<void(int64_t id)> change;
    bool token_kept;
    Rights after;
  };
  const std::vector<Case> cases = {
      {"disabled",
       [&](int64_t id) {
         ASSERT_FALSE(usecase_->UpdateAdmin(As(super), {id, "", 2}));
       },
       false,
       {true, false}},
      {"password reset",
       [&](int64_t id) {
         ASSERT_FALSE(usecase_->RestPassword(As(super), {id, "fresh-pass"}));
       },
       false,
       {true, false}},
      {"deleted",
       [&](int64_t id) { ASSERT_FALSE(usecase_->DeleteAdmin(As(super), id)); },
       false,
       {false, false}},
      {"given the super role by hand",
       [&](int64_t id) {
         Exec("UPDATE t_admin SET f_role = ? WHERE f_id = ?", {super_role, id});
       },
       true,
       {true, true}},
      {"every token removed by hand",
       [&](int64_t) { Exec("DELETE FROM t_token"); },
       false,
       {true, false}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "kept_" + std::to_string(++n);
    const int64_t id = AddAccount(name);
    const std::string token = name + "-token";
    ASSERT_FALSE(repo_->CreateToken(Ctx(), token, id));
    // Asked twice, as every request asks: the second answer may be a kept one.
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(Stored(token));
      const Rights before = RightsOf(id);
      EXPECT_TRUE(before.found);
      EXPECT_FALSE(before.super);
    }
    c.change(id);
    EXPECT_EQ(Stored(token), c.token_kept);
    const Rights now = RightsOf(id);
    EXPECT_EQ(now.found, c.after.found);
    EXPECT_EQ(now.super, c.after.super);
  }
}

TEST_P(KeptReadsTest, AReadInsideATransactionNeitherUsesNorLeavesAKeptValue) {
  const int64_t id = AddAccount("kept_tx");
  ASSERT_FALSE(SetRemark(Ctx(), id, "before"));
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Account(Ctx(), id)->remark, "before");

  Error rolled_back = data_->ExecTx(Ctx(), [&](const Ctx& tx) -> Error {
    if (Error e = SetRemark(tx, id, "inside")) return e;
    EXPECT_EQ(Account(tx, id)->remark, "inside");
    EXPECT_EQ(Account(Ctx(), id)->remark, "before");  // not committed: others see the old row
    return Error::Plain("undone");
  });
  ASSERT_EQ(rolled_back.message(), "undone");
  EXPECT_EQ(Account(Ctx(), id)->remark, "before");

  ASSERT_FALSE(data_->ExecTx(Ctx(), [&](const Ctx& tx) { return SetRemark(tx, id, "after"); }));
  EXPECT_EQ(Account(Ctx(), id)->remark, "after");
}

TEST_P(KeptReadsTest, AWriterReadsItsOwnChangeAtOnceWhileOthersReadAndKeepTheRow) {
  const int64_t id = AddAccount("kept_race");
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) static_cast<void>(Account(Ctx(), id));  // only the writer checks
    });
  }
  int stale = 0;
  for (int i = 1; i <= 200; ++i) {
    const std::string remark = "r" + std::to_string(i);
    ASSERT_FALSE(SetRemark(Ctx(), id, remark));
    auto got = Account(Ctx(), id);
    if (!got.ok() || got->remark != remark) ++stale;
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(stale, 0);
}

LR_ENGINE_SUITE(KeptReadsTest);

}  // namespace
}  // namespace lr::admintest
