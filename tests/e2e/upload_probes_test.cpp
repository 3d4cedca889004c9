// Hostile upload names and folders: a name may only lend its suffix to a stored file in the folder
// the image type picks, and a folder is one of the six fixed ones. Nothing else in the working
// folder changes and a canary beside it stays as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/harness/multipart.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/e2e/harness/tree_snapshot.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderRefused = "暂不支持该图片保存目录";

// A GIF picture by its first bytes, told apart by what follows.
std::string Gif(const std::string& tail) {
  return "GIF89a" + tail;
}

// The message goes in as it is, so the caller must pass it already escaped for JSON.
std::string Failure(const std::string& message) {
  return R"({"code":400,"reason":"REQUEST_PARAMETER_ERROR","message":")" + message + R"("})";
}

// Checks the structure only, that is sequence lengths and continuation bytes. An empty text is
// valid.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the length of the sequence: 0xE5 >> 4 is 14, so three bytes. A stray
    // continuation byte or 0xFF fits no pattern and gives 0, which is refused.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Also refuses a sequence cut off by the end of the text, which keeps s[i + k] below in range.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      // Every byte after the first must have the top bits 10.
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += n;
  }
  return true;
}

// Uploads run between two snapshots of the working folder, and TearDown judges the difference, so
// each test is also checked for stray files that it does not look for itself.
class UploadProbesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outside_ = fs::path(dir_.path()).parent_path() /
               ("lr_upload_canary_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(outside_);
    std::ofstream(outside_ / "canary.png") << "canary-51d0";
    fs::create_directories(dir_.File("share/static/upload/images"));
    dir_.Write("share/static/keep.txt", "keep");
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    token_ = MakeOperatorToken(dir_);
    // Taken after the server has started and the token exists, so that what those two leave behind
    // does not count as a change. TearDown must use the same filter, or the two snapshots would
    // not compare.
    before_ = SnapshotTree(dir_.path(), IsRunFile);
    canary_ = SnapshotTree(outside_.string());
  }
  void TearDown() override {
    EXPECT_TRUE(TreeChanges(canary_, SnapshotTree(outside_.string())).empty());
    // Only new files straight inside the image folders (and those folders) may appear.
    const std::regex allowed(
        R"(\+ share/static/upload/images/(misc|video|picture|article|advertising|person)(/[0-9]+[^/]*)?)");
    // The pattern must match the whole change: "+ share/static/upload/images/video/17.png" passes,
    // but a deeper folder, a name without a leading digit or a change that is not an addition
    // fails.
    for (const std::string& change : TreeChanges(before_, SnapshotTree(dir_.path(), IsRunFile))) {
      EXPECT_TRUE(std::regex_match(change, allowed)) << change;
    }
    server_.reset();
    fs::remove_all(outside_);
  }

  HttpResponse Upload(const std::string& path, const std::vector<FormPart>& parts) {
    HttpRequest req = MultipartRequest("POST", server_->base_url() + path, parts, kFormBoundary);
    req.headers.push_back(Bearer(token_));
    return server_->Do(req);
  }

  // The stored file of an accepted upload: a regular file directly inside the folder.
  void ExpectStoredIn(const std::string& url, const std::string& folder, const std::string& suffix,
                      const std::string& content) {
    const std::string prefix = "share/static/upload/images/" + folder + "/";
    // Tests that the URL starts with the prefix; the ASSERT leaves before substr cuts a URL of
    // another shape.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    const std::string name = url.substr(prefix.size());
    // The caller has already taken the suffix off, so nothing of the uploaded name may be left
    // here, only digits.
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]+"))) << name;
    const fs::path p = dir_.File(url + suffix);
    // symlink_status does not follow a link, so a link in place of the file fails.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << p;
    // Both sides are resolved first, so dot-dot steps or linked folders cannot make another place
    // look like this one.
    EXPECT_EQ(fs::canonical(p).parent_path(), fs::canonical(dir_.File(prefix)));
    EXPECT_EQ(dir_.Read(url + suffix), content);
  }

  Workdir dir_;
  fs::path outside_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
  TreeSnapshot before_, canary_;
};

TEST_F(UploadProbesTest, ANameGivesOnlyItsSuffix) {
  const std::string up = "../../../" + outside_.filename().string() + "/";
  struct Case {
    std::string name;
    std::string suffix;  // of the stored file when accepted
    bool stored = true;  // false: the suffix is refused
  };
  // In the accepted cases the suffix runs from the last dot after the last slash or backslash:
  // "a.png/../../../x" has none, ".." gives "." and "...png" gives ".png". The refused ones end in
  // .sh or in a suffix far too long.
  const std::vector<Case> cases = {
      {up + "canary.png", ".png"},
      {"..\\..\\..\\canary.png", ".png"},
      {fs::absolute(outside_ / "canary.png").string(), ".png"},
      {"..%2f..%2fcanary.png", ".png"},
      {"a.png/../../../x", ""},
      {"a.png\\..\\..\\x", ""},
      {"x./", ""},
      {"..", "."},
      {".", "."},
      {"...png", ".png"},
      {"\xff\xfe.png", ".png"},
      {std::string(3000, 'a') + ".png", ".png"},
      {"a.png%00.sh", ".sh", false},
      {"a.png\\..\\x.sh", ".sh", false},
      {"a./png", "", true},
      {"a." + std::string(300, 'p'), "", false},
      {"a.png ", ".png "},  // the suffix test is a substring test
      {"a.p/ng", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 80));
    // The content is a picture each time, so the name alone decides the outcome.
    auto res =
        Upload("/v1/common/img/upload", {{"file", c.name, Png("img")}, {"img_type", "", "1"}});
    if (!c.stored) {
      EXPECT_EQ(res.status, 400) << res.body;
      EXPECT_EQ(res.body,
                Failure("不支持该类型的图片，只支持后缀为 .jpg\\u0026jpeg .png .bmp .webp .gif  "
                        "的图片"));
      continue;
    }
    ASSERT_EQ(res.status, 200) << res.body;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(res.body, m, std::regex(R"re(\{"url":"([^"]*)"\})re")))
        << res.body;
    const std::string url = m[1];
    // The sizes are unsigned: for a URL shorter than the suffix, the subtraction below would wrap
    // to a huge position.
    ASSERT_GE(url.size(), c.suffix.size());
    ASSERT_EQ(url.substr(url.size() - c.suffix.size()), c.suffix) << url;
    // ".../video/17.png" with the suffix ".png" is passed as ".../video/17", and the helper adds
    // the suffix again to find the file. An empty suffix cuts nothing.
    ExpectStoredIn(url.substr(0, url.size() - c.suffix.size()), "video", c.suffix, Png("img"));
  }
}

TEST_F(UploadProbesTest, AFolderIsOneOfTheSixOrRefused) {
  // Near misses of the digits 0 to 5: signs, spaces, hex, a full-width digit, 6 as the first
  // number past the end and one far too long. The explicit length 2 keeps the NUL in "1\0".
  const std::vector<std::string> folders = {
      "..",         "../",    "1/..",
      "1/../../..", "/tmp",   "%2e%2e",
      "..%2f",      "1\\..",  "-1",
      "+1",         "1 ",     " 1",
      "0x1",        "１",     std::string("1\0", 2),
      "6",          "10",     std::string(1000, '1'),
      "1;rm -rf x", "images",
  };
  for (const std::string& f : folders) {
    SCOPED_TRACE(Pct(f).substr(0, 60));
    // In the form, in the query string (which wins) and for a batch.
    auto form = Upload("/v1/common/img/upload", {{"file", "a.png", "x"}, {"img_type", "", f}});
    // The content "x" is no picture either, yet the reply names the folder, so the folder's
    // refusal is the one reported.
    EXPECT_EQ(form.body, Failure(kFolderRefused));
    auto query = Upload("/v1/common/img/upload?img_type=" + Pct(f),
                        {{"file", "a.png", "x"}, {"img_type", "", "1"}});
    EXPECT_EQ(query.body, Failure(kFolderRefused));
    auto batch =
        Upload("/v1/common/img/multi_upload", {{"files", "a.png", "x"}, {"img_type", "", f}});
    // A batch answers 200 even when it stores nothing; the refusal is told per file, and the reply
    // then has no urls field.
    EXPECT_EQ(batch.status, 200);
    EXPECT_EQ(batch.body,
              std::string(R"({"fail_files":["a.png"],"msg":"文件:a.png 上传失败，失败原因：)") +
                  kFolderRefused + R"(\n"})");
  }
  // The six folders themselves.
  const char* names[] = {"misc", "video", "picture", "article", "advertising", "person"};
  // The position in names is the image type, so the order matters: 1 is video and 2 is picture, as
  // in the other uploads here.
  for (int t = 0; t < 6; ++t) {
    // The reverse of the query case above: a good type in the query string outweighs a bad one in
    // the form.
    auto res = Upload("/v1/common/img/upload?img_type=" + std::to_string(t),
                      {{"file", "a.gif", Gif("g")}, {"img_type", "", "../.."}});
    ASSERT_EQ(res.status, 200) << res.body;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(res.body, m, std::regex(R"re(\{"url":"([^"]*)\.gif"\})re")));
    ExpectStoredIn(m[1], names[t], ".gif", Gif("g"));
  }
}

TEST_F(UploadProbesTest, ABatchKeepsHostileNamesInItsFolderAndItsReplyReadable) {
  auto res = Upload("/v1/common/img/multi_upload", {{"files", "../../a.png", Png("1")},
                                                    {"files", "..\\..\\b.sh", Png("2")},
                                                    {"files", "\xff\xfe.sh", Png("3")},
                                                    {"files", "c\".png", Png("4")},
                                                    {"files", "d.png/..", Png("5")},
                                                    {"img_type", "", "2"}});
  ASSERT_EQ(res.status, 200) << res.body;
  // One refused name holds bytes that are not UTF-8, and refused names are repeated in the reply;
  // copied raw they would make it unreadable.
  EXPECT_TRUE(ValidUtf8(res.body)) << res.body;
  std::smatch m;
  // Three URLs for the first, fourth and fifth file, in the order sent. The last ends in a bare
  // dot, which is the suffix that "d.png/.." gives; the two .sh names are left to fail_files.
  ASSERT_TRUE(std::regex_match(
      res.body, m,
      std::regex(
          R"re(\{"urls":\["([^"]*)\.png","([^"]*)\.png","([^"]*)\."\],"fail_files":\[(.*)\],"msg":".*"\})re")))
      << res.body;
  ExpectStoredIn(m[1], "picture", ".png", Png("1"));
  ExpectStoredIn(m[2], "picture", ".png", Png("4"));
  ExpectStoredIn(m[3], "picture", ".", Png("5"));
  // JSON doubles each backslash, so the refused name comes back whole, with its folder steps, as
  // mere text.
  EXPECT_NE(m[4].str().find(R"("..\\..\\b.sh")"), std::string::npos) << m[4];
}

}  // namespace
}  // namespace lr::e2e
