// The option repository on every engine: reads of sites without rows, writes that keep one live
// row per site and key (with its id and creation time), texts stored exactly as given, and
// writes that join the caller's transaction.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "internal/data/sql_option_repo.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::data {
namespace {

// Checks the year and language texts that the option repository keeps in t_video_option. Get and
// Edit take a flag that picks the year or the language call, so one test body can cover both,
// while raw SQL looks at ids, times and deleted rows that the repository does not return. The
// repository is built anew in SetUp on the fixture's data_, which the transaction test also uses,
// so both work on the same database.
constexpr int64_t kSite = 7;

class OptionRepoTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so without
    // this check the repository would be built on data that may not be ready.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = NewOptionRepo(data_);
  }
  int64_t LiveRows(int64_t site, const std::string& key) {
    return Int(
        "SELECT COUNT(*) FROM t_video_option WHERE f_site_id = ? AND f_key = ? AND "
        "f_deleted_at = 0",
        {db::Value(site), db::Value(key)});
  }
  std::string Get(bool year, int64_t site = kSite) {
    auto text = year ? repo_->GetYear(Ctx(), site) : repo_->GetLang(Ctx(), site);
    EXPECT_TRUE(text.ok()) << text.error().message();
    // The marker keeps a failed read from looking like the empty text that several tests expect.
    return text.ok() ? *text : "<failed>";
  }
  Error Edit(bool year, const std::string& value, int64_t site = kSite) {
    return year ? repo_->EditYear(Ctx(), site, value) : repo_->EditLang(Ctx(), site, value);
  }

  std::shared_ptr<repo::OptionRepo> repo_;
};

TEST_P(OptionRepoTest, ASiteWithoutRowsReadsEmptyTexts) {
  EXPECT_EQ(Get(true), "");
  EXPECT_EQ(Get(false), "");
  EXPECT_FALSE(Logged("\"err\""));
}

TEST_P(OptionRepoTest, WritesKeepOneLiveRowPerSiteAndKey) {
  for (bool year : {true, false}) {
    SCOPED_TRACE(year ? "year" : "lang");
    const std::string key = year ? "year" : "lang";
    ASSERT_FALSE(Edit(year, "first"));
    const int64_t id = Int("SELECT f_id FROM t_video_option WHERE f_key = ?", {db::Value(key)});
    EXPECT_GT(id, 0);  // numbered by the database
    // Old times make the later checks meaningful: after three more writes the creation time must
    // still be 11 and the update time must be higher.
    Exec("UPDATE t_video_option SET f_created_at = 11, f_updated_at = 11 WHERE f_id = ?",
         {db::Value(id)});

    // Texts come back exactly as written: blanks, empty items, repeats, and the empty text.
    for (const std::string text : {"2022, 2021,,2021", "", "中文,粤语"}) {
      ASSERT_FALSE(Edit(year, text));
      EXPECT_EQ(Get(year), text);
    }
    EXPECT_EQ(LiveRows(kSite, key), 1);
    // Unlike LiveRows, this also counts deleted rows. One in total means that edits change the row
    // in place and do not delete and insert again.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video_option WHERE f_key = ?", {db::Value(key)}), 1);
    EXPECT_EQ(Int("SELECT f_id FROM t_video_option WHERE f_key = ?", {db::Value(key)}), id);
    EXPECT_EQ(Int("SELECT f_created_at FROM t_video_option WHERE f_id = ?", {db::Value(id)}), 11);
    EXPECT_GT(Int("SELECT f_updated_at FROM t_video_option WHERE f_id = ?", {db::Value(id)}), 11);
  }
  // The two lists and other sites stay apart.
  EXPECT_EQ(Get(true), "中文,粤语");
  ASSERT_FALSE(Edit(true, "1999", kSite + 1));
  EXPECT_EQ(Get(true, kSite + 1), "1999");
  EXPECT_EQ(Get(true), "中文,粤语");
  EXPECT_EQ(Get(false, kSite + 1), "");
}

TEST_P(OptionRepoTest, ADeletedRowIsNeitherReadNorOverwritten) {
  // The row has the right site and key and differs from a live one only by its deletion time, 99,
  // which also serves to find it again below.
  Exec(
      "INSERT INTO t_video_option (f_key, f_value, f_site_id, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES ('year', 'old', ?, 5, 5, 99)",
      {db::Value(kSite)});
  EXPECT_EQ(Get(true), "");
  ASSERT_FALSE(Edit(true, "new"));
  EXPECT_EQ(Get(true), "new");
  EXPECT_EQ(Text("SELECT f_value FROM t_video_option WHERE f_deleted_at = 99"), "old");
  EXPECT_EQ(LiveRows(kSite, "year"), 1);
}

TEST_P(OptionRepoTest, WritesJoinTheCallersTransaction) {
  ASSERT_FALSE(Edit(false, "kept"));
  // Both edits succeed inside the transaction, and only the last step fails. They must use tx,
  // since that context carries the transaction. After the rollback the language is back at "kept",
  // and the year, which had no row before, reads empty.
  Error e = data_->ExecTx(Ctx(), [&](const Ctx& tx) -> Error {
    if (Error w = repo_->EditLang(tx, kSite, "undone")) return w;
    if (Error w = repo_->EditYear(tx, kSite, "undone too")) return w;
    return Error::Plain("later step failed");
  });
  EXPECT_EQ(e.message(), "later step failed");
  EXPECT_EQ(Get(false), "kept");
  EXPECT_EQ(Get(true), "");
}

TEST_P(OptionRepoTest, FailuresAreLoggedAndComeBack) {
  // Without the table both calls must fail. The read may not turn this into the empty text that a
  // site without rows gets.
  Exec("DROP TABLE t_video_option");
  auto read = repo_->GetYear(Ctx(), kSite);
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(Logged("\"err\""));
  EXPECT_TRUE(repo_->EditLang(Ctx(), kSite, "x"));
}

LR_ENGINE_SUITE(OptionRepoTest);

}  // namespace
}  // namespace lr::data
