// Replies that may hold a whole table through the real binary: written to a nameless file in
// the server's temporary folder and sent with their length, they are byte for byte the replies
// the same server builds whole when it cannot make such a file, and nothing is left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/unit/support/wait.h"

namespace lr::e2e {
namespace {

std::string Video(int id, const std::string& name, int created) {
  return "INSERT INTO t_video (f_id, f_name, f_actors, f_categ_id, f_status, f_price_type, "
         "f_site_id, f_popularity, f_score, f_play_url, f_created_at, f_updated_at, f_deleted_at) "
         "VALUES (" +
         std::to_string(id) + ", '" + name + "', '甲,乙', 1, 1, 1, 1, " + std::to_string(id % 7) +
         ", 83, '第1集$https://x.test/" + std::to_string(id) + ".m3u8', " +
         std::to_string(created) + ", " + std::to_string(created) + ", 0)";
}

std::string Person(int id, const std::string& name) {
  return "INSERT INTO t_person (f_id, f_name, f_name_eng, f_name_alias, f_status, f_site_id, "
         "f_created_at, f_updated_at, f_deleted_at) VALUES (" +
         std::to_string(id) + ", '" + name + "', '" + name + "', '" + name + "', 1, 1, " +
         std::to_string(id) + ", 1, 0)";
}

class WholeReplyFilesTest : public ::testing::Test {
 protected:
  // The server, its temporary files in tmp (a folder that does not exist: none can be made).
  void Start(const std::string& tmp) {
    server_.reset();
    ::setenv("TMPDIR", tmp.c_str(), 1);
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    ::unsetenv("TMPDIR");
  }

  // No reply file is left: no name in the folder, no descriptor of the server's open on one.
  // The descriptor goes a moment after the reply, so this waits for it.
  void ExpectNoReplyFiles(const std::string& tmp) const {
    auto open_in_tmp = [&] { return OpenFilesUnder(server_->pid(), tmp); };
    EXPECT_TRUE(lr::testing::WaitUntil([&] { return open_in_tmp() == 0; }))
        << open_in_tmp() << " reply files still open";
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
  }

  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(WholeReplyFilesTest, FileRepliesEqualRepliesBuiltWhole) {
  const std::string tmp = dir_.File("tmp");
  std::filesystem::create_directories(tmp);
  Start(tmp);
  std::vector<std::string> rows;
  for (int i = 1; i <= 40; ++i) {
    rows.push_back(
        Video(i, i % 3 == 0 ? "山" + std::to_string(i) : "v" + std::to_string(i), i / 2));
  }
  rows.push_back(Video(41, "引号\"q\\ </b> \xf0\x9f\x8e\xac", 100));
  rows.push_back(Person(1, "山人"));
  rows.push_back(Person(2, "引号\"人\\"));
  for (const std::string& sql : rows) MainDbRows(dir_, sql);

  const std::vector<std::string> paths = {
      "/v1/app/video_search?site_id=1&keyword=%E5%B1%B1",  // 山: videos and a person
      "/v1/app/video_search?site_id=1&keyword=%E5%BC%95%E5%8F%B7",
      "/v1/app/video_search?site_id=1&keyword=",
      "/v1/app/video_search?site_id=1&keyword=nothing-matches",
      "/v1/app/video?site_id=1&limit=0",
      "/v1/app/video?site_id=1&limit=0&sort=popularity&order=asc&offset=3",
      "/v1/app/actor?site_id=1&limit=0",
      "/v1/app/picture?site_id=1&limit=0",
      "/v1/app/article?site_id=1&limit=0",
      "/v1/app/video_recommend?site_id=1",          // every limit zero
      "/v1/app/video?site_id=1&limit=0&sort=nope",  // refused before anything is read
  };
  std::vector<HttpResponse> spooled;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    HttpResponse res = server_->Get(path);
    ASSERT_TRUE(res.error.empty()) << res.error;
    EXPECT_EQ(res.Header("content-length"), std::to_string(res.body.size()));
    EXPECT_TRUE(res.Header("transfer-encoding").empty());
    spooled.push_back(res);
  }
  EXPECT_EQ(spooled[0].status, 200);
  EXPECT_NE(spooled[0].body.find("山人"), std::string::npos);
  EXPECT_EQ(spooled.back().status, 400);
  ExpectNoReplyFiles(tmp);

  Start(dir_.File("no-such-folder"));
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    HttpResponse whole = server_->Get(paths[i]);
    EXPECT_EQ(whole.status, spooled[i].status);
    EXPECT_EQ(whole.Header("content-type"), spooled[i].Header("content-type"));
    EXPECT_EQ(whole.body, spooled[i].body);
  }
}

}  // namespace
}  // namespace lr::e2e
