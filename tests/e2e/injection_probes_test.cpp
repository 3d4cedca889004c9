// Hostile texts in the sort keys, orders and keywords of the public and management lists and in
// the table names of backups: each gets the list's ordinary reply (its refusal, or a list of
// literal matches), never a database text, and a canary table and its row stay as they were.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Sends hostile texts to a running server in query strings and JSON bodies, then checks both the
// reply and the rows left in the database. The suite starts one server and seeds a canary row,
// three videos and two tags once, so the tests share those rows and must not add or remove videos
// or tags. Inputs() supplies the texts. Encode makes one fit for a URL and JsonText for a body, so
// that the server decodes exactly the bytes listed. TearDown reads the seeded tables directly,
// which pins a damaging statement on the test that let it through.
std::string Encode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for "%", two hex digits and the closing NUL. The loop variable is unsigned, so a byte
      // above 127 stays within two digits: a quote (0x27) becomes %27, and the first byte of a
      // Chinese character something like %E5.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Escapes quotes and backslashes and nothing else, so a text with control characters would give
// invalid JSON; Inputs() has none. The input \' or 1=1 # goes out with its backslash doubled.
std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The hostile inputs every probe is given.
const std::vector<std::string>& Inputs() {
  // Built once and handed out by reference. The two long entries test length as well: 2000 quotes
  // and " or 1=1" take 2007 bytes, but 6013 once Encode has tripled the quotes, spaces and equals
  // sign.
  static const std::vector<std::string> inputs = {
      "'",
      "\"",
      "' or 1=1 --",
      "\" or \"\"=\"",
      "created_at;drop table t_video",
      "created_at; DELETE FROM t_canary",
      "created_at--",
      "created_at/*",
      "*/ or 1=1 /*",
      "%",
      "_",
      "%' --",
      "1) UNION SELECT f_secret FROM t_canary --",
      "' UNION SELECT name, sql FROM sqlite_master --",
      "created_at desc, (select f_secret from t_canary)",
      "asc; drop table t_canary",
      "\\' or 1=1 #",
      std::string(2000, '\'') + " or 1=1",
      std::string(3000, 'x') + "' UNION SELECT 1 --",
  };
  return inputs;
}

// Texts only a database error would put in a reply.
void ExpectNoDatabaseText(const HttpResponse& res) {
  // The search is case-sensitive, hence both spellings of sqlite. A reply that merely repeated its
  // input would fail as well, since several inputs hold t_canary or sqlite_master.
  for (const char* word : {"sqlite", "SQLITE", "syntax", "near \"", "no such", "SQL logic",
                           "unrecognized token", "t_canary", "canary-secret"}) {
    EXPECT_EQ(res.body.find(word), std::string::npos) << word << " in " << res.body;
  }
}

// The refusals are compared as whole bodies, so a change of wording in the server must be repeated
// here to the byte.
constexpr char kVideoSort[] =
    "排序字段仅支持 created_at(创建时间) updated_at(更新时间) popularity(人气) score(评分) "
    "score_douban(豆瓣评分) score_imdb(imdb评分)";
constexpr char kContentSort[] =
    "排序字段仅支持 created_at(创建时间) updated_at(更新时间) popularity(人气)";
constexpr char kActorSort[] = "排序字段仅支持 created_at(创建时间-默认) updated_at(更新时间)";
constexpr char kOrderSort[] =
    "排序字段仅支持 created_at(创建时间) updated_at(更新时间) order(序号-默认)";
constexpr char kOrder[] = "排序方式只能为 asc(正序-默认)desc(倒序)";
constexpr char kRandomOrder[] = "排序方式只能为 asc(正序-默认)desc(倒序) random(随机)";
// Differs from kRandomOrder only by the space before desc, so the two cannot be merged.
constexpr char kArticleOrder[] = "排序方式只能为 asc(正序-默认) desc(倒序) random(随机)";

class InjectionProbesTest : public SharedServerTest<InjectionProbesTest> {
 protected:
  // StartServer has to come first: Exec works on the database in the server's directory, and
  // t_canary is the one table created here.
  static void SetUpTestSuite() {
    StartServer();
    StoreToken();
    Exec("CREATE TABLE t_canary (f_id INTEGER PRIMARY KEY, f_secret TEXT NOT NULL)");
    Exec("INSERT INTO t_canary (f_id, f_secret) VALUES (1, 'canary-secret')");
    // Site 1: one video whose name holds the classic probe, one with a percent sign, one plain.
    InsertVideo(11, "hit ' or 1=1 -- here");
    InsertVideo(12, "fifty % off");
    InsertVideo(13, "plain");
    // The doubled quote is SQL's escape, so tag 21 is stored as: tag ' or 1=1 --. Tag 22 is the
    // row that would also show up if the probe turned the filter into an always-true condition.
    Exec(
        "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
        "f_deleted_at) VALUES (21, 'tag '' or 1=1 --', 1, 1, 1, 1, 0), (22, 'other', 1, 1, 1, 1, "
        "0)");
  }
  // Runs after a test that stopped at a failed ASSERT too, so damage is still reported under that
  // test's name.
  void TearDown() override { ExpectCanaryWhole(); }

  static void Exec(const std::string& sql, const std::vector<SqlArg>& args = {}) {
    MainDbRows(*dir_, sql, args);
  }
  // The name is bound as an argument, so its quote needs no escaping. The id doubles as both
  // timestamps, which gives the videos distinct times.
  static void InsertVideo(int64_t id, const std::string& name) {
    Exec(
        "INSERT INTO t_video (f_id, f_name, f_categ_id, f_status, f_price_type, f_site_id, "
        "f_popularity, f_score, f_play_url, f_created_at, f_updated_at, f_deleted_at) VALUES "
        "(?, ?, 0, 1, 1, 1, 0, 0, '[]', ?, ?, 0)",
        {id, name, id, id});
  }
  // group_concat folds the whole table into one text, so an added, changed or deleted canary row
  // alters it. The counts 3 and 2 match the seeding and must follow it if rows are added there.
  static void ExpectCanaryWhole() {
    EXPECT_EQ(MainDbText(*dir_, "SELECT group_concat(f_id || ':' || f_secret) FROM t_canary"),
              "1:canary-secret");
    EXPECT_EQ(MainDbText(*dir_, "SELECT count(*) FROM t_video"), "3");
    EXPECT_EQ(MainDbText(*dir_, "SELECT count(*) FROM t_tag"), "2");
  }
  static HttpResponse Managed(const std::string& path) {
    return server_->Get(path, {Bearer(*token_)});
  }
};

// The semicolon travels raw in this URL, whereas Encode would send it as %3B, so this covers a
// form the loops below do not.
TEST_F(InjectionProbesTest, TheNamedSortProbeGetsTheListsRefusal) {
  auto res = server_->Get("/v1/app/video?site_id=1&sort=created_at;drop%20table%20t_video");
  EXPECT_EQ(res.status, 400);
  EXPECT_EQ(res.body, Refused(kVideoSort));
}

TEST_F(InjectionProbesTest, PublicSortKeysAndOrdersRefuseEveryHostileText) {
  struct List {
    std::string path;  // with its required keys, ending in "&"
    std::string sort_message, order_message;
  };
  const std::vector<List> lists = {
      {"/v1/app/video?site_id=1&", kVideoSort, kRandomOrder},
      {"/v1/app/picture?site_id=1&", kContentSort, kRandomOrder},
      {"/v1/app/article?site_id=1&", kContentSort, kArticleOrder},
      {"/v1/app/actor?site_id=1&", kActorSort, kOrder},
      {"/v1/app/actor_category_query?site_id=1&", kOrderSort, kOrder},
  };
  for (const List& l : lists) {
    for (const std::string& in : Inputs()) {
      SCOPED_TRACE(l.path + " <- " + in.substr(0, 60));
      // Sort and order go in separate requests, so that each refusal is seen by itself and one
      // cannot hide the other.
      auto sort = server_->Get(l.path + "sort=" + Encode(in));
      EXPECT_EQ(sort.status, 400);
      EXPECT_EQ(sort.body, Refused(l.sort_message));
      auto order = server_->Get(l.path + "order=" + Encode(in));
      EXPECT_EQ(order.status, 400);
      EXPECT_EQ(order.body, Refused(l.order_message));
    }
  }
}

TEST_F(InjectionProbesTest, PublicKeywordsMatchOnlyLiterally) {
  auto res = server_->Get("/v1/app/video?site_id=1&keyword=" + Encode("' or 1=1 --"));
  ASSERT_EQ(res.status, 200) << res.body;
  // Video 11 holds the keyword in its name. Had the quote closed the SQL literal, the condition
  // would be true for 12 and 13 as well, and the total 3.
  EXPECT_NE(res.body.find("\"id\":\"11\""), std::string::npos) << res.body;
  EXPECT_EQ(res.body.find("\"id\":\"12\""), std::string::npos) << res.body;
  EXPECT_EQ(res.body.find("\"id\":\"13\""), std::string::npos) << res.body;
  EXPECT_NE(res.body.find("\"total\":\"1\""), std::string::npos) << res.body;

  const std::vector<std::string> paths = {
      "/v1/app/video?site_id=1&keyword=",   "/v1/app/video_search?site_id=1&keyword=",
      "/v1/app/picture?site_id=1&keyword=", "/v1/app/article?site_id=1&keyword=",
      "/v1/app/actor?site_id=1&keyword=",
  };
  for (const std::string& p : paths) {
    for (const std::string& in : Inputs()) {
      SCOPED_TRACE(p + in.substr(0, 60));
      auto r = server_->Get(p + Encode(in));
      EXPECT_EQ(r.status, 200) << r.body;
      ExpectNoDatabaseText(r);
      // No hostile text but the two wildcards and the literal name itself finds the plain video.
      if (in != "%" && in != "_") {
        // An input such as %' -- opens with a wildcard but still needs the characters after it,
        // which "plain" lacks.
        EXPECT_EQ(r.body.find("\"id\":\"13\""), std::string::npos) << r.body;
      }
    }
  }
}

TEST_F(InjectionProbesTest, ManagementKeywordsSortsAndOrdersGetOrdinaryLists) {
  const std::vector<std::string> paths = {
      "/v1/tag/list?site_id=1&module=1&tag_keyword=",
      "/v1/tag/list?site_id=1&module=1&sort=",
      "/v1/tag/list?site_id=1&module=1&order=",
      "/v1/video/album/list?site_id=1&album_keyword=",
      "/v1/video/categ/list?site_id=1&keyword=",
      "/v1/video/type/list?site_id=1&keyword=",
      "/v1/video/area/list?site_id=1&keyword=",
      "/v1/site/list?site_keyword=",
  };
  for (const std::string& p : paths) {
    for (const std::string& in : Inputs()) {
      SCOPED_TRACE(p + in.substr(0, 60));
      auto r = Managed(p + Encode(in));
      // Unlike the public lists, which answer a bad sort or order with 400, these are expected to
      // answer 200 for it.
      EXPECT_EQ(r.status, 200) << r.body;
      ExpectNoDatabaseText(r);
    }
  }
  // The classic probe as a tag keyword finds the one tag holding it, and only that one.
  auto r = Managed("/v1/tag/list?site_id=1&module=1&tag_keyword=" + Encode("' or 1=1 --"));
  ASSERT_EQ(r.status, 200) << r.body;
  // The total is a bare number here, not a quoted one as in the public list; the closing brace
  // keeps 10 or 12 from passing as 1.
  EXPECT_NE(r.body.find("\"total\":1}"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("other"), std::string::npos) << r.body;
}

TEST_F(InjectionProbesTest, BackupTableNamesNeverReachAStatement) {
  int n = 0;
  for (const std::string& in : Inputs()) {
    SCOPED_TRACE(in.substr(0, 60));
    // A name of its own for each request, probe0 upwards, so that no two ask for the same backup.
    const std::string name = "probe" + std::to_string(n++);
    auto r =
        server_->Post("/v1/backups/create",
                      "{\"backups_name\":\"" + name + "\",\"tables_name\":[" + JsonText(in) + "]}",
                      {{"Content-Type", "application/json"}, Bearer(*token_)});
    // Whether the request is accepted or refused is left open; what counts is that the reply shows
    // no database text and the seeded rows survive.
    EXPECT_TRUE(r.status == 200 || r.status == 400 || r.status == 500) << r.body;
    ExpectNoDatabaseText(r);
    // Checked inside the loop as well as in TearDown, so that a failure carries the trace of the
    // input that caused it.
    ExpectCanaryWhole();
  }
  // No dump holds a statement made of a hostile name.
  for (const auto& e : std::filesystem::directory_iterator(dir_->File("share/sql"))) {
    const std::string script = dir_->Read("share/sql/" + e.path().filename().string());
    // These are spelled as in the inputs, and the search minds case: a dump's own DROP TABLE in
    // capitals would not trip the check, while the lower-case one could only come from a probe.
    for (const char* word : {"drop table", "DELETE FROM t_canary", "UNION", "sqlite_master"}) {
      EXPECT_EQ(script.find(word), std::string::npos) << word << " in " << e.path();
    }
  }
  auto tables = Managed("/v1/backups/table/list");
  EXPECT_EQ(tables.status, 200) << tables.body;
  ExpectNoDatabaseText(tables);
}

}  // namespace
}  // namespace lr::e2e
