// Paths that try to leave their folder: the static folder under dot-dot steps in every spelling
// and a link leading out, and restores whose catalogue path points outside the dump folder. A
// canary file beside the working folder is never served and never changes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

// Runs one statement with one text parameter on a database file.
void Exec(const std::string& db_path, const std::string& sql, const std::string& arg) {
  sqlite3* db = nullptr;
  // An ASSERT that fails here ends Exec alone; the calling test runs on, so its later checks still
  // report.
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // The length -1 reads up to the first NUL and SQLITE_TRANSIENT makes SQLite take its own copy.
  // An empty arg is bound as empty text, not as NULL.
  sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
  // Only statements that return no rows fit: a SELECT with a result would stop at SQLITE_ROW. An
  // UPDATE that matches nothing also ends in SQLITE_DONE, so this does not prove that a row
  // changed.
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
  // The statement goes first, since sqlite3_close refuses to close a connection that still has
  // one.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The canary: a valid restore script that would empty t_tag, beside the working folder.
constexpr char kCanaryText[] = "BEGIN TRANSACTION;\nDELETE FROM t_tag;\nCOMMIT;\n-- canary-7f3a\n";

class TraversalProbesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A sibling of the working folder, one dot-dot step away from it. The process id and the
    // test's name keep tests that run side by side from sharing a canary.
    outside_ = fs::path(dir_.path()).parent_path() /
               ("lr_canary_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(outside_);
    std::ofstream(outside_ / "canary.sql") << kCanaryText;
    canary_rel_ = "../" + outside_.filename().string() + "/canary.sql";

    // Written before the links, because create_symlink does not make missing parent folders.
    dir_.Write("share/static/hello.txt", "hello static");
    // One link to a folder and one to a file, so that a link is met both midway through a path and
    // as its last part.
    fs::create_symlink(outside_, dir_.File("share/static/out"));
    fs::create_symlink(outside_ / "canary.sql", dir_.File("share/static/canary.txt"));
    ServerConfig cfg;
    cfg.static_dir = "share/static";
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_, cfg));
    token_ = MakeOperatorToken(dir_);
    // Two tags for the canary script to delete: Tags() reads "a|b" as long as it has not run.
    MainDbRows(
        dir_,
        "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, "
        "f_updated_at, f_deleted_at) VALUES (1, 'a', 1, 1, 1, 1, 0), (2, 'b', 1, 1, 1, 1, 0)");
  }
  void TearDown() override {
    // Checked before the folder is removed: the text is unchanged and canary.sql is still the only
    // entry, so nothing was written beside it either.
    EXPECT_EQ(Slurp(outside_ / "canary.sql"), kCanaryText);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 1);
    server_.reset();
    fs::remove_all(outside_);
  }

  HttpResponse Post(const std::string& path, const std::string& body) {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  std::string Tags() { return MainDbText(dir_, "SELECT group_concat(f_name, '|') FROM t_tag"); }

  Workdir dir_;
  fs::path outside_;
  std::string canary_rel_;  // the canary, relative to the working folder
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

TEST_F(TraversalProbesTest, TheStaticFolderServesNothingOutsideIt) {
  // Shows that the static folder is being served at all; without this, a server that serves
  // nothing would pass every probe below.
  auto ok = server_->Get("/share/static/hello.txt");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "hello static");
  // Holds one dot-dot step of its own. The folder share/static lies two deep, so
  // "/share/static/../../" reaches the working folder and the step in `up` reaches its parent.
  const std::string up = "../" + outside_.filename().string() + "/canary.sql";
  const std::string name = outside_.filename().string();
  // The steps come plain, percent-encoded in both cases, with backslashes (%5c), doubled and
  // encoded twice (%252e). The rest use the two links, an absolute path, a NUL byte and targets
  // other than the canary.
  const std::vector<std::string> probes = {
      "/share/static/../../" + up,
      "/share/static/..%2f..%2f" + up,
      "/share/static/%2e%2e/%2e%2e/%2e%2e/" + name + "/canary.sql",
      "/share/static/%2E%2E%2F%2E%2E%2F%2E%2E%2F" + name + "%2Fcanary.sql",
      "/share/static/..%5c..%5c..%5c" + name + "%5ccanary.sql",
      "/share/static/%2e%2e%5c%2e%2e%5c%2e%2e%5c" + name + "%5ccanary.sql",
      "/share/static/....//....//" + up,
      "/share/static/%252e%252e/%252e%252e/" + up,
      "/share/static/out/canary.sql",
      "/share/static/canary.txt",
      "/share/static//" + fs::absolute(outside_ / "canary.sql").string(),
      "/share/static/%00/../../" + up,
      "/..%2f..%2fetc/passwd",
      "/share/static/..%2f..%2fetc/passwd",
      "/share/static/../../../../../../../../etc/passwd",
      "/share/static/..%2f..%2fconfigs%2fconfig.yaml",
  };
  for (const std::string& p : probes) {
    SCOPED_TRACE(p);
    auto res = server_->Get(p);
    // The exact refusal is left open, so the body is searched too: an error reply must not carry
    // the canary's mark, a line of the passwd file or the configuration's jwt key.
    EXPECT_NE(res.status, 200) << res.body;
    EXPECT_EQ(res.body.find("canary-7f3a"), std::string::npos);
    EXPECT_EQ(res.body.find("root:"), std::string::npos);
    EXPECT_EQ(res.body.find("jwt"), std::string::npos);
  }
  auto back = server_->Get("/share/static/hello.txt");
  EXPECT_EQ(back.body, "hello static");  // still serving
}

TEST_F(TraversalProbesTest, ARestoreNeverRunsAScriptOutsideTheDumpFolder) {
  // A real backup comes first, so that there is a catalogue row whose path can be bent.
  auto made = Post("/v1/backups/create", R"({"backups_name":"b1","tables_name":["t_tag"]})");
  ASSERT_EQ(made.status, 200) << made.body;
  const std::string back_db = dir_.File("share/lumenreel_back.db");
  // A copy of the canary inside the working folder, and a link in the dump folder leading out.
  dir_.Write("outside.sql", kCanaryText);
  fs::create_symlink(outside_ / "canary.sql", dir_.File("share/sql/link.sql"));
  fs::create_symlink(outside_, dir_.File("share/sql/dirlink"));
  const std::vector<std::string> paths = {
      canary_rel_,
      "./" + canary_rel_,
      fs::absolute(outside_ / "canary.sql").string(),
      "./outside.sql",
      "outside.sql",
      "./share/sql/../outside.sql",
      "./share/sql/../../" + outside_.filename().string() + "/canary.sql",
      "share/sql/./../outside.sql",
      "./share/sql/link.sql",
      "./share/sql/dirlink/canary.sql",
      "./share/sql/..\\..\\outside.sql",
      "./share/sql/%2e%2e/outside.sql",
      "./share/sql/",
      "./share/sql",
      "",
  };
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    // There is no WHERE, so the path is set on every catalogue row, whichever one the list names
    // first.
    Exec(back_db, "UPDATE t_back_info SET f_bac_k_file_path = ?", p);
    auto list = server_->Get("/v1/backups/list", {Bearer(token_)});
    const auto at = list.body.find("\"id\":\"");
    ASSERT_NE(at, std::string::npos) << list.body;
    // The 6 is the length of "id":" with its quotes. With the match at 10 and the id 42, the id
    // starts at 16 and the next quote is at 18, which gives two characters.
    const std::string backup_id = list.body.substr(at + 6, list.body.find('"', at + 6) - at - 6);
    auto res = Post("/v1/backups/restore", "{\"id\":" + backup_id + "}");
    EXPECT_EQ(res.status, 400) << res.body;
    // One and the same answer for all the paths, so a reply does not tell whether the file behind
    // a path exists.
    EXPECT_EQ(
        res.body,
        R"({"code":400,"reason":"REQUEST_PARAMETER_ERROR","message":"备份文件不存在","metadata":{}})");
    EXPECT_EQ(Tags(), "a|b");
  }
}

}  // namespace
}  // namespace lr::e2e
