// The common endpoints through the real binary: image uploads, spreadsheet imports and their
// templates, and the platform's key-protected calls (access token, app package delivery, custom
// content).
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/encrypt/aes.h"
#include "internal/util/xlsx/writer.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/multipart.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/support/wait.h"

namespace lr::e2e {
namespace {

// Percent-encodes for a query value (the URL-safe alphabet needs none, but stay honest).
std::string Q(const std::string& v) {
  std::string out;
  // The bytes are taken as unsigned because isalnum is undefined for negative values, and a
  // sign-extended byte would print more than two hex digits.
  for (unsigned char c : v) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating zero; "=" becomes %3D.
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Gives each test its own work folder, server process and operator token. Helpers build the
// requests and compare whole replies; files and rows are checked directly through dir_. Since dir_
// is declared before server_, it is destroyed after it, so the folder outlives the process object
// that uses it.
class CommonEndpointsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server's temporary files go to a folder of the test's own.
    std::filesystem::create_directories(dir_.File("tmp"));
    ::setenv("TMPDIR", dir_.File("tmp").c_str(), 1);
    // The process has to be started while TMPDIR is set, as it takes over the environment at that
    // moment. Unsetting it right afterwards keeps the test's own temporary files out of the folder
    // that ExpectNoBodyFiles inspects.
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    ::unsetenv("TMPDIR");
    token_ = MakeOperatorToken(dir_);
  }
  // No streamed body is left behind: no name in the folder, no descriptor of the server's open
  // on one. The descriptor goes a moment after the reply, so this waits for it.
  void ExpectNoBodyFiles() const {
    // Two checks are needed, because a file can be unlinked while still open: the folder would
    // look empty although the descriptor still holds the disk space.
    const std::string tmp = dir_.File("tmp");
    auto open_in_tmp = [&] { return OpenFilesUnder(server_->pid(), tmp); };
    EXPECT_TRUE(lr::testing::WaitUntil([&] { return open_in_tmp() == 0; }))
        << open_in_tmp() << " body files still open";
    // Looked at once, after the wait above, when the server has had time to let go of its files.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
  }
  // Access keys are checked against this stored code, so tests that use AccessKey call this first.
  // A failed ASSERT leaves this helper but not the calling test.
  void SetStationCode(const std::string& code) {
    auto res = server_->Post("/v1/system/base/create", R"({"cms_code":")" + code + R"("})",
                             {{"Content-Type", "application/json"}, Bearer(token_)});
    ASSERT_EQ(res.status, 200) << res.body;
  }
  static void ExpectFailure(const HttpResponse& res, int status, const std::string& reason,
                            const std::string& message) {
    EXPECT_EQ(res.status, status) << res.body;
    EXPECT_EQ(res.body, PlainFailure(status, reason, message));
  }
  // The values are spliced in unescaped, which lets a case pass JSON escapes that the server
  // decodes itself. Both key and data come from the caller, so either can be made wrong on its
  // own.
  std::string Package(const std::string& key, const std::string& name, const std::string& version,
                      const std::string& suffix, int64_t app_id, const std::string& data_b64) {
    return R"({"key":")" + key + R"(","file_name":")" + name + R"(","version_name":")" + version +
           R"(","file_suffix":")" + suffix + R"(","application_id":)" + std::to_string(app_id) +
           R"(,"file_data":")" + data_b64 + R"("})";
  }

  // The method can be chosen because the image route takes a form with GET as well as POST, and
  // the token can be left out to reach the login refusal.
  HttpResponse Upload(const std::string& path, const std::vector<FormPart>& parts,
                      const std::string& method = "POST", bool with_token = true) {
    HttpRequest req = MultipartRequest(method, server_->base_url() + path, parts, kFormBoundary);
    if (with_token) req.headers.push_back(Bearer(token_));
    return server_->Do(req);
  }

  // Doubles as the server's working folder: relative paths in replies, such as
  // share/static/upload, are read back through it.
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

TEST_F(CommonEndpointsE2eTest, AccessTokenOpensTheManagementApi) {
  SetStationCode("station-7");
  // The key travels in the query string, where characters such as "+" and "=" would change
  // meaning, hence the encoding.
  auto res = server_->Get("/v1/common/access_token/get?key=" + Q(AccessKey("station-7")));
  ASSERT_EQ(res.status, 200) << res.body;
  const std::string prefix = R"({"access_token":")";
  ASSERT_EQ(res.body.rfind(prefix, 0), 0u) << res.body;
  ASSERT_EQ(res.body.back(), '}');
  // What follows the prefix is the token, a closing quote and the closing brace; the 2 removes
  // those last two characters.
  std::string token = res.body.substr(prefix.size(), res.body.size() - prefix.size() - 2);
  auto opened = server_->Get("/v1/system/base/get", {Bearer(token)});
  EXPECT_EQ(opened.status, 200) << opened.body;
  EXPECT_EQ(opened.body, R"({"cms_code":"station-7"})");
  // One added character is enough to make the token invalid, which shows that it is really
  // verified.
  EXPECT_EQ(server_->Get("/v1/system/base/get", {Bearer(token + "x")}).status, 401);
}

TEST_F(CommonEndpointsE2eTest, KeyFailuresAnswerTheirOwnTexts) {
  SetStationCode("station-7");
  const std::string bad = "REQUEST_PARAMETER_ERROR";
  struct Case {
    std::string query;
    std::string message;
  };
  // The cases run from a missing key through one that cannot be read and one for another station
  // to one outside its time window. The second argument of AccessKey shifts its time in seconds:
  // 200 seconds back and ten days ahead both count as expired.
  const Case cases[] = {
      {"", "访问密匙不能为空"},
      {"?key=", "访问密匙不能为空"},
      {"?key=abc%3D", "访问密匙不正确"},
      {"?key=" + Q(AccessKey("station-8")), "站长校验码不正确"},
      {"?key=" + Q(AccessKey("")), "站长校验码不正确"},
      {"?key=" + Q(AccessKey("station-7", -200)), "访问密匙已过期"},
      {"?key=" + Q(AccessKey("station-7", 10 * 86400)), "访问密匙已过期"},
  };
  // Both routes run the same key check, so each case has to give the same text on either path.
  for (const char* path : {"/v1/common/access_token/get", "/v1/common/custom_content/get"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(path) + c.query);
      ExpectFailure(server_->Get(path + c.query), 400, bad, c.message);
    }
  }
  // An hour ahead still passes.
  EXPECT_EQ(
      server_->Get("/v1/common/access_token/get?key=" + Q(AccessKey("station-7", 3600))).status,
      200);
}

TEST_F(CommonEndpointsE2eTest, CustomContentOfAnEmptyCatalogueIsEmpty) {
  SetStationCode("station-7");
  // The route also answers POST, with the key still in the query string and nothing in the body.
  auto res = server_->Post("/v1/common/custom_content/get?key=" + Q(AccessKey("station-7")), "");
  EXPECT_EQ(res.status, 200);
  // Lists without entries are left out of the reply instead of appearing as empty arrays.
  EXPECT_EQ(res.body, "{}");
}

TEST_F(CommonEndpointsE2eTest, CustomContentListsEnabledSitesPublishedTemplatesAndLibraries) {
  SetStationCode("station-7");
  // Only the first row of each table is in use and enabled or published.
  const char* rows[] = {
      "INSERT INTO t_site (f_id, f_site_name, f_type, f_status, f_introduction, f_order, "
      "f_created_user_id, f_created_user_name, f_icon, f_icon_type, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (11, 'on<1>', 1, 1, '', 2, 1, 'a', '', 1, 1, 1, 0), "
      "(12, 'off', 1, 2, '', 3, 1, 'a', '', 1, 1, 1, 0), "
      "(13, 'gone', 1, 1, '', 4, 1, 'a', '', 1, 1, 1, 5)",
      "INSERT INTO t_template (f_id, f_name, f_type, f_style, f_video_site_id, f_article_site_id, "
      "f_picture_site_id, f_adv_lib_id, f_create_admin_id, f_publish_status, f_publish_time, "
      "f_data, f_status, f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(21, 'pub', 1, 'style1', 0, 0, 0, 0, 1, 2, 9, '', 1, 1, 1, 0), "
      "(22, 'draft', 1, 'style1', 0, 0, 0, 0, 1, 1, 0, '', 1, 1, 1, 0), "
      "(23, 'binned', 1, 'style1', 0, 0, 0, 0, 1, 2, 9, '', 2, 1, 1, 0)",
      "INSERT INTO t_advertising_library (f_id, f_name, f_icon_type, f_icon_url, f_intro, f_order, "
      "f_status, f_create_user, f_create_id, f_carousel_adv_duration, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (31, 'lib', 1, '', '', 1, 1, 'a', 1, 0, 1, 1, 0), "
      "(32, 'lib off', 1, '', '', 2, 2, 'a', 1, 0, 1, 1, 0)",
  };
  // Each unwanted row fails a single condition, so dropping one filter shows up. Site 12 is
  // disabled and 13 deleted, template 22 is unpublished and 23 is published but has status 2, and
  // library 32 is disabled.
  for (const char* sql : rows) MainDbRows(dir_, sql);
  auto res = server_->Get("/v1/common/custom_content/get?key=" + Q(AccessKey("station-7")));
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(
      res.body,
      R"({"templates":[{"id":21,"name":"pub","cover":"resource/images/style1.png"}],)"
      R"("sites":[{"id":11,"name":"on\u003c1\u003e"}],"advertisers":[{"id":31,"name":"lib"}]})");
}

TEST_F(CommonEndpointsE2eTest, PackagesLandInThePackageFolderOnly) {
  SetStationCode("station-7");
  const std::string folder = "share/static/upload/package/";
  // The package folder has to exist beforehand: the server does not create it, as the end of this
  // test shows.
  std::filesystem::create_directories(dir_.File(folder));
  auto res = server_->Post("/v1/common/app_package/receive",
                           Package(AccessKey("station-7"), "app", "1.2.0", ".apk", 12, "aGVsbG8="));
  EXPECT_EQ(res.status, 200) << res.body;
  // The stored name joins file name, application id, version and suffix: app, 12, 1.2.0 and .apk
  // give app_12_1.2.0.apk.
  EXPECT_EQ(res.body, R"({"download_url":"share/static/upload/package/app_12_1.2.0.apk"})");
  EXPECT_EQ(dir_.Read(folder + "app_12_1.2.0.apk"), "hello");

  const std::string bad = "REQUEST_PARAMETER_ERROR";
  struct Case {
    std::string body;
    std::string message;
  };
  // The last three cases try to leave the folder through different parts of the name: a slash in
  // the file name, two dots with a zero byte as suffix, and a backslash in the version. The
  // doubled backslashes survive C++ and become JSON escapes.
  const Case cases[] = {
      {Package("", "app", "1", ".apk", 0, "aGVsbG8="), "访问密匙不正确"},
      {Package(AccessKey("station-7"), "", "1", ".apk", 0, "aGVsbG8="), "文件名不能为空"},
      {Package(AccessKey("station-7"), "app", "", ".apk", 0, "aGVsbG8="), "版本名不能为空"},
      {Package(AccessKey("station-7"), "app", "1", ".apk", 0, ""), "文件数据不能为空"},
      {Package(AccessKey("station-7"), "a/b", "1", ".apk", 0, "aGVsbG8="), "请求参数错误"},
      {Package(AccessKey("station-7"), "..", "1", "\\u0000", 0, "aGVsbG8="), "请求参数错误"},
      {Package(AccessKey("station-7"), "a", "..\\\\..", "", 0, "aGVsbG8="), "请求参数错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ExpectFailure(server_->Post("/v1/common/app_package/receive", c.body), 400, bad, c.message);
  }
  EXPECT_FALSE(dir_.Exists(folder + "a/b_1.apk"));
  // Counting the entries also catches a file stored under an unexpected name, which the check of
  // one path above would miss. The one entry is the package from the start of the test.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File(folder)),
                          std::filesystem::directory_iterator()),
            1);

  // A number where a string belongs makes the JSON unreadable as a request. Only the start of the
  // message is compared, since the parser's own text follows it.
  auto undecodable = server_->Post("/v1/common/app_package/receive", R"({"file_data":12})");
  EXPECT_EQ(undecodable.status, 400);
  EXPECT_NE(undecodable.body.find("解析请求参数失败，请检查请求参数是否正常: "), std::string::npos)
      << undecodable.body;

  // With the folder gone a valid package cannot be saved, and the reply is a 400 with its own
  // text.
  std::filesystem::remove_all(dir_.File(folder));
  ExpectFailure(server_->Post("/v1/common/app_package/receive",
                              Package(AccessKey("station-7"), "app", "1", ".apk", 0, "aGVsbG8=")),
                400, bad, "保存文件失败");
}

TEST_F(CommonEndpointsE2eTest, ASingleUploadStoresTheImageUnderANewName) {
  // The images folder must be there, but the subfolder for the image type is made by the server on
  // the first upload.
  std::filesystem::create_directories(dir_.File("share/static/upload/images"));
  // A PNG signature followed by bytes that are no real image data; the upload must still be stored
  // byte for byte.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "image-bytes";
  for (const char* method : {"POST", "GET"}) {
    SCOPED_TRACE(method);
    auto res =
        Upload("/v1/common/img/upload", {{"file", "a.png", png}, {"img_type", "", "1"}}, method);
    ASSERT_EQ(res.status, 200) << res.body;
    std::smatch m;
    // The stored name consists of digits plus the suffix of the uploaded file, so a client's own
    // name does not reach the disk. Type 1 selects the video folder.
    ASSERT_TRUE(std::regex_match(
        res.body, m,
        std::regex(R"re(\{"url":"(share/static/upload/images/video/[0-9]+\.png)"\})re")))
        << res.body;
    EXPECT_EQ(dir_.Read(m[1]), png);
  }
  // The folder from the query string wins over the form's.
  auto by_query =
      Upload("/v1/common/img/upload?img_type=5", {{"file", "b.jpeg", png}, {"img_type", "", "9"}});
  // Type 5 from the query gives the person folder; the 9 in the form is ignored and does not cause
  // a refusal.
  EXPECT_EQ(by_query.status, 200) << by_query.body;
  EXPECT_NE(by_query.body.find("images/person/"), std::string::npos) << by_query.body;
  EXPECT_NE(by_query.body.find(".jpeg\"}"), std::string::npos) << by_query.body;
}

TEST_F(CommonEndpointsE2eTest, ASingleUploadAnswersEachRefusal) {
  std::filesystem::create_directories(dir_.File("share/static/upload/images"));
  const std::string bad = "REQUEST_PARAMETER_ERROR";
  // The login check answers before the form is judged: the same parts would otherwise be
  // acceptable in shape.
  ExpectFailure(Upload("/v1/common/img/upload", {{"file", "a.png", "x"}, {"img_type", "", "1"}},
                       "POST", false),
                401, "USER_NOT_LOGIN", "当前用户没有登录或者登录已失效，请重新登录");
  struct Case {
    std::vector<FormPart> parts;
    std::string message;
  };
  // Folder numbers are compared as text, so 01 is refused although 1 is known, and suffixes are
  // case-sensitive, so .JPG is refused. The large file is 10485761 bytes, one more than 10 MiB.
  const Case cases[] = {
      {{{"file", "a.png", "x"}}, "请选择上传的图片保存目录"},
      {{{"img_type", "", "1"}}, "请求参数错误"},
      {{{"file", "a.png", "x"}, {"img_type", "", "6"}}, "暂不支持该图片保存目录"},
      {{{"file", "a.png", "x"}, {"img_type", "", "01"}}, "暂不支持该图片保存目录"},
      {{{"file", "a.JPG", "x"}, {"img_type", "", "1"}},
       "不支持该类型的图片，只支持后缀为 .jpg\\u0026jpeg .png .bmp .webp .gif  的图片"},
      {{{"file", "a.png", std::string(10485761, 'x')},
        {"use_default_conf", "", "true"},
        {"img_type", "", "1"}},
       "上传图片大小不能超过10MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ExpectFailure(Upload("/v1/common/img/upload", c.parts), 400, bad, c.message);
  }
  // Exactly at the limit passes.
  auto at_limit =
      Upload("/v1/common/img/upload", {{"file", "a.png", Png(std::string(10485752, 'x'))},
                                       {"use_default_conf", "", "true"},
                                       {"img_type", "", "0"}});
  // Png adds eight bytes to the 10485752, which makes 10485760, exactly 10 MiB. Type 0 is accepted
  // as well. The reply is cut to 200 characters to keep a failure readable.
  EXPECT_EQ(at_limit.status, 200) << at_limit.body.substr(0, 200);
  // A JSON body is no form.
  auto json = server_->Post("/v1/common/img/upload", R"({"img_type":1})",
                            {{"Content-Type", "application/json"}, Bearer(token_)});
  ExpectFailure(json, 400, bad, "请求参数错误");
}

TEST_F(CommonEndpointsE2eTest, ABatchUploadListsTheFilesItCouldNotStore) {
  std::filesystem::create_directories(dir_.File("share/static/upload/images"));
  // The setting must be saved before the upload. Its volume counts in KB, so 1024 gives the 1MB
  // limit, and image type 1 allows .png alone, as the .gif refusal further down shows.
  auto set = server_->Post("/v1/system/image_set/create", R"({"volume":1024,"img_type":[1]})",
                           {{"Content-Type", "application/json"}, Bearer(token_)});
  ASSERT_EQ(set.status, 200) << set.body;
  // The middle file is 1048577 bytes, one over the limit. Placing it between two good ones shows
  // that a failure does not stop the files after it.
  auto res = Upload("/v1/common/img/multi_upload", {{"files", "one.png", Png("1")},
                                                    {"files", "big.png", std::string(1048577, 'b')},
                                                    {"files", "two.png", Png("2")},
                                                    {"img_type", "", "2"}});
  ASSERT_EQ(res.status, 200) << res.body;
  std::smatch m;
  // The urls keep the order of the uploaded files with the failed one skipped, so the groups can
  // be matched to the first and third file.
  ASSERT_TRUE(std::regex_match(
      res.body, m,
      std::regex(R"re(\{"urls":\["(share/static/upload/images/picture/[0-9]+\.png)",)re"
                 R"re("(share/static/upload/images/picture/[0-9]+\.png)"\],)re"
                 R"re("fail_files":\["big.png"\],"msg":"(.*)"\})re")))
      << res.body;
  EXPECT_EQ(dir_.Read(m[1]), Png("1"));
  EXPECT_EQ(dir_.Read(m[2]), Png("2"));
  // The message is taken from raw JSON, where a line break is a backslash and an n, hence the
  // doubled backslashes.
  EXPECT_EQ(m[3].str(),
            "上传成功2张，失败1张 \\n 文件:big.png 上传失败，失败原因：上传图片大小不能超过1MB\\n");

  const std::string bad = "REQUEST_PARAMETER_ERROR";
  ExpectFailure(server_->Post("/v1/common/img/multi_upload?img_type=1", "",
                              {{"Content-Type", "application/json"}, Bearer(token_)}),
                400, bad, "请检查上传的参数名");
  ExpectFailure(Upload("/v1/common/img/multi_upload", {{"files", "a.png", "1"}}), 400, bad,
                "请选择上传的图片保存目录");
  auto all_failed =
      Upload("/v1/common/img/multi_upload", {{"files", "a.gif", "1"}, {"img_type", "", "2"}});
  // When nothing could be stored, the urls field is missing from the reply altogether.
  EXPECT_EQ(
      all_failed.body,
      R"({"fail_files":["a.gif"],"msg":"文件:a.gif 上传失败，失败原因：不支持该类型的图片，只支持后缀为 .png  的图片\n"})");
}

// A folder that cannot be written is the server's fault: the single upload answers the system
// error itself (not a refusal whose message is another reply's text), a batch line its text.
TEST_F(CommonEndpointsE2eTest, AnImageThatCannotBeWrittenIsTheServersFault) {
  std::filesystem::create_directories(dir_.File("share/static/upload/images"));
  // Type 1 stores under images/video; a plain file of that name makes it impossible to create or
  // use the folder.
  dir_.Write("share/static/upload/images/video", "a file where the folder should be");
  auto single =
      Upload("/v1/common/img/upload", {{"file", "a.png", Png("1")}, {"img_type", "", "1"}});
  ExpectFailure(single, 500, "SYSTEM_ERROR", "系统内部错误");
  auto batch =
      Upload("/v1/common/img/multi_upload", {{"files", "a.png", Png("1")}, {"img_type", "", "1"}});
  // The batch reports the same fault inside its message and still names the file in fail_files.
  EXPECT_EQ(batch.body,
            R"({"fail_files":["a.png"],"msg":"文件:a.png 上传失败，失败原因：系统内部错误\n"})");
}

// The texts are shared because the tag and the area import must answer these two failures with the
// same words.
const std::string kNotAWorkbook = "文件不是有效的xlsx表格，请按模板填写后上传";
const std::string kOverBudget = "表格内容超出导入上限：最多读取20000行、200000个单元格";
// An archive entry of this many spaces unpacks past what an import reads.
constexpr size_t kInflated = size_t{65} << 20;

// A function that returns a value cannot use ASSERT, so a failed write is recorded and an empty
// string returned. The sheet name is a parameter because an import refuses a workbook whose sheet
// has another name.
std::string Workbook(const std::vector<std::vector<std::string>>& rows,
                     const std::string& sheet = "Sheet1") {
  auto bytes = xlsx::WriteWorkbook(sheet, rows);
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? *bytes : std::string();
}

// The workbook of rows with a compressed entry of that many spaces besides.
std::string InflatedWorkbook(const Workdir& dir, const std::vector<std::vector<std::string>>& rows,
                             size_t inflate) {
  const std::string path = dir.File("inflated.xlsx");
  // libzip opens the archive by path, so the workbook has to be on disk before an entry can be
  // added.
  dir.Write("inflated.xlsx", Workbook(rows));
  // Must stay alive until zip_close: with a last argument of 0, zip_source_buffer neither copies
  // nor frees the data, and it is read when the archive is written.
  const std::string spaces(inflate, ' ');
  int err = 0;
  zip_t* z = zip_open(path.c_str(), 0, &err);
  EXPECT_NE(z, nullptr);
  if (z == nullptr) return {};
  // The entry is compressed by default, so 65 MiB of spaces shrink to a small upload that grows
  // only when unpacked.
  zip_file_add(z, "xl/media/blank.txt", zip_source_buffer(z, spaces.data(), spaces.size(), 0), 0);
  // Changes reach the file on close, so reading it back any earlier would give the workbook
  // without the extra entry.
  EXPECT_EQ(zip_close(z), 0);
  std::string out = dir.Read("inflated.xlsx");
  std::filesystem::remove(path);
  return out;
}

TEST_F(CommonEndpointsE2eTest, ImportsAddTagsAndAreasFromTheFirstSheet) {
  auto tags = Upload(
      "/v1/tag/batchadd",
      {{"file", "tags.xlsx", Workbook({{"序号", "模块", "标签名称"}, {"x", " 影片 ", "动作"}})},
       {"site_id", "", "5"}});
  EXPECT_EQ(tags.status, 200) << tags.body;
  EXPECT_EQ(tags.body, "{}");
  // The header row is skipped, the spaces around the module name are trimmed, and the name is
  // stored as its number: module 1 and site 5 give 1/5.
  EXPECT_EQ(MainDbText(dir_, "SELECT f_module || '/' || f_site_id FROM t_tag WHERE f_name = ?",
                       {std::string("动作")}),
            "1/5");

  auto areas = Upload("/v1/video/area/batchadd",
                      {{"file", "a.xlsx", Workbook({{"h"}, {"1", "大陆"}, {}, {"2", " 香港 "}})},
                       {"site_id", "", "5"}});
  EXPECT_EQ(areas.status, 200) << areas.body;
  EXPECT_EQ(areas.body, "{}");
  // The area rows hold an empty row in the middle and a name with spaces around it. A count of 2
  // means the empty row did not end the import and the second name was trimmed.
  EXPECT_EQ(MainDbText(dir_,
                       "SELECT COUNT(*) FROM t_video_area WHERE f_site_id = 5 AND "
                       "f_name IN ('大陆', '香港')"),
            "2");
}

TEST_F(CommonEndpointsE2eTest, ImportsAnswerEachRefusal) {
  const std::string bad = "REQUEST_PARAMETER_ERROR";
  // A workbook that would import without trouble, so that the cases using it are refused for their
  // token, file name or site id alone.
  const std::string good = Workbook({{"h"}, {"x", "影片", "动作"}});
  ExpectFailure(
      Upload("/v1/tag/batchadd", {{"file", "t.xlsx", good}, {"site_id", "", "1"}}, "POST", false),
      401, "USER_NOT_LOGIN", "当前用户没有登录或者登录已失效，请重新登录");
  struct Case {
    std::string path;
    std::vector<FormPart> parts;
    int status;
    std::string body;  // the whole body when it is no error value
    std::string message;
  };
  // Apart from the fault under test the parts are valid. A missing site_id gets the same text as
  // one that is no number, and the suffix check is case-sensitive, so tags.XLSX is refused.
  const Case cases[] = {
      {"/v1/tag/batchadd",
       {{"file", "t.xlsx", Workbook({{"h"}, {"x", "未知", "a"}})}, {"site_id", "", "5"}},
       400,
       "",
       "未知的模块：未知"},
      {"/v1/tag/batchadd",
       {{"file", "t.xlsx", good}, {"site_id", "", "abc"}},
       400,
       "",
       "invalid site_id"},
      {"/v1/tag/batchadd", {{"file", "t.xlsx", good}}, 400, "", "invalid site_id"},
      {"/v1/tag/batchadd",
       {{"file", "tags.XLSX", good}, {"site_id", "", "5"}},
       400,
       "",
       "仅支持xlsx表格"},
      // A file that is no workbook, or one that unpacks past what an import reads, is the
      // operator's to mend: a parameter error that says so, on both imports.
      {"/v1/tag/batchadd",
       {{"file", "t.xlsx", "not a zip"}, {"site_id", "", "5"}},
       400,
       "",
       kNotAWorkbook},
      {"/v1/video/area/batchadd",
       {{"file", "t.xlsx", "not a zip"}, {"site_id", "", "5"}},
       400,
       "",
       kNotAWorkbook},
      {"/v1/tag/batchadd",
       {{"file", "t.xlsx", InflatedWorkbook(dir_, {{"h"}, {"x", "影片", "动作"}}, kInflated)},
        {"site_id", "", "5"}},
       400,
       "",
       kOverBudget},
      {"/v1/video/area/batchadd",
       {{"file", "t.xlsx", InflatedWorkbook(dir_, {{"h"}, {"x", "大陆"}}, kInflated)},
        {"site_id", "", "5"}},
       400,
       "",
       kOverBudget},
      {"/v1/tag/batchadd",
       {{"file", "t.xlsx", Workbook({{"h"}}, "Data")}, {"site_id", "", "5"}},
       400,
       "",
       "导入失败！请检查文件表头是否与模板一致。"},
      {"/v1/video/area/batchadd", {{"site_id", "", "5"}}, 400, "", "请求参数错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.message);
    auto res = Upload(c.path, c.parts);
    // An empty body marks a case that expects the usual error value, built from status and
    // message.
    if (c.body.empty()) {
      ExpectFailure(res, c.status, bad, c.message);
    } else {
      EXPECT_EQ(res.status, c.status);
      EXPECT_EQ(res.body, c.body);
    }
  }
  // A JSON body reaches the import, never the declared route behind it.
  ExpectFailure(server_->Post("/v1/tag/batchadd", R"({"site_id":5})",
                              {{"Content-Type", "application/json"}, Bearer(token_)}),
                400, bad, "请求参数错误");
  // No refused import may leave a tag behind, including the one whose rows were readable but named
  // an unknown module.
  EXPECT_EQ(MainDbText(dir_, "SELECT COUNT(*) FROM t_tag"), "0");
}

TEST_F(CommonEndpointsE2eTest, TemplatesAreSentOpenAsAttachments) {
  const std::string tag = Workbook({{"序号", "模块", "标签名称"}});
  // The template is written after the server has started, so it has to be read when asked for, not
  // at start.
  dir_.Write("share/file/file_template/tag.xlsx", tag);
  // No token is sent: the template downloads are open.
  auto res = server_->Get("/v1/tag/template");
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, tag);
  EXPECT_EQ(res.Header("content-type"), "application/octect-stream");
  EXPECT_EQ(res.Header("content-disposition"), "attachment;filename=\"tag.xlsx\"");
  // No area template was written to the folder, and a missing file is answered as the server's own
  // fault.
  ExpectFailure(server_->Get("/v1/video/area/template"), 500, "SYSTEM_ERROR", "系统内部错误");
}

// A workbook of the given rows grown past size bytes by a stored entry of random bytes that
// the reader never opens.
std::string PaddedWorkbook(const Workdir& dir, const std::vector<std::vector<std::string>>& rows,
                           size_t size) {
  const std::string path = dir.File("padded.xlsx");
  dir.Write("padded.xlsx", Workbook(rows));
  std::string pad(size, '\0');
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  // Fills whole blocks of eight bytes; a remainder would stay zero, but the 40 MiB used below
  // divides evenly.
  for (size_t i = 0; i + 8 <= pad.size(); i += 8) {
    uint64_t v = rng();
    memcpy(&pad[i], &v, 8);
  }
  int err = 0;
  zip_t* z = zip_open(path.c_str(), 0, &err);
  EXPECT_NE(z, nullptr);
  if (z == nullptr) return {};
  // The source refers to pad without copying it, so pad has to live until zip_close has written
  // the archive.
  zip_source_t* src = zip_source_buffer(z, pad.data(), pad.size(), 0);
  zip_int64_t at = zip_file_add(z, "xl/media/pad.bin", src, ZIP_FL_OVERWRITE);
  EXPECT_GE(at, 0);
  // Storing the entry uncompressed guarantees that the archive is at least as large as the
  // padding.
  zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
  EXPECT_EQ(zip_close(z), 0);
  std::string out = dir.Read("padded.xlsx");
  std::filesystem::remove(path);
  return out;
}

// Sends a request's head and the first bytes of its body, and reads the answer until the server
// closes the connection.
HttpResponse HeadOnly(uint16_t port, const std::string& head,
                      const std::string& first = std::string("--") + kFormBoundary + "\r\n") {
  HttpResponse res;
  std::string raw;
  if (const int fd = httptest::ConnectLoopback(port, lr::testing::kWaitLimit); fd >= 0) {
    // The server may answer and close before it has taken all of this. MSG_NOSIGNAL turns the
    // resulting SIGPIPE, which would end the test process, into an error that is ignored.
    const std::string bytes = head + first;
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buf[4096];
    // Reading goes on until the peer closes or an error occurs, so a reply that arrives in several
    // pieces is still put together whole.
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) raw.append(buf, static_cast<size_t>(n));
    ::close(fd);
  }
  size_t end = raw.find("\r\n\r\n");
  // Without a complete head the status is not filled in, and the error keeps whatever did arrive
  // for the failure message.
  if (end == std::string::npos) {
    res.error = "no answer: " + raw;
    return res;
  }
  // In "HTTP/1.1 400 ..." the first space is at index 8, so atoi starts at index 9 and stops after
  // 400.
  res.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
  res.body = raw.substr(end + 4);
  return res;
}

TEST_F(CommonEndpointsE2eTest, AWorkbookPastTheGeneralBodyLimitIsImported) {
  // 40 MiB, above the 32 MiB the server holds in memory for other routes.
  const std::string big =
      PaddedWorkbook(dir_, {{"序号", "模块", "标签名称"}, {"x", "影片", "大表"}}, 40u << 20);
  // Guards the test itself: a workbook that turned out smaller would pass without touching the
  // larger limit.
  ASSERT_GT(big.size(), 40u << 20);
  auto res = Upload("/v1/tag/batchadd", {{"file", "big.xlsx", big}, {"site_id", "", "5"}});
  EXPECT_EQ(res.status, 200) << res.error << res.body;
  EXPECT_EQ(res.body, "{}");
  EXPECT_EQ(MainDbText(dir_, "SELECT f_site_id FROM t_tag WHERE f_name = ?", {std::string("大表")}),
            "5");
  // Comes after the reply because a body of this size goes through a temporary file, which must be
  // gone by name and by descriptor.
  ExpectNoBodyFiles();

  // A failed import lets its file go the same way.
  auto broken = Upload("/v1/tag/batchadd",
                       {{"file", "big.xlsx", std::string(3u << 20, 'z')}, {"site_id", "", "5"}});
  ExpectFailure(broken, 400, "REQUEST_PARAMETER_ERROR", kNotAWorkbook);
  ExpectNoBodyFiles();
}

TEST_F(CommonEndpointsE2eTest, ABodyPastItsEndpointsLimitIsRefusedUnread) {
  const std::string bad = "REQUEST_PARAMETER_ERROR";
  std::filesystem::create_directories(dir_.File("share/static/upload/images"));
  struct Case {
    std::string volume_kb;  // the image setting saved first; empty: none
    std::string path;
    bool token;
    uint64_t length;
    int status;
    std::string body;
  };
  // Order matters: a saved image setting stays for the cases after it, so those relying on the
  // built-in volume stand before those that save 1024. The sizes are only declared. 209715200 is
  // 200 MiB, with 2 MiB added to pass it; 10485760 KB is 10 GiB, which 11 GiB exceeds; and 33 MiB
  // is just above the general 32 MiB.
  const Case cases[] = {
      {"", "/v1/tag/batchadd", true, 209715200ull + (2u << 20), 400,
       PlainFailure(400, bad, "上传表格大小不能超过200MB")},
      {"", "/v1/video/area/batchadd", true, 1ull << 40, 400,
       PlainFailure(400, bad, "上传表格大小不能超过200MB")},
      // The token check still comes first, and without a token no body is taken at all.
      {"", "/v1/tag/batchadd", false, 1ull << 40, 401,
       PlainFailure(401, "USER_NOT_LOGIN", "当前用户没有登录或者登录已失效，请重新登录")},
      {"", "/v1/common/img/upload", false, 100, 401,
       PlainFailure(401, "USER_NOT_LOGIN", "当前用户没有登录或者登录已失效，请重新登录")},
      // Without an image setting the built-in volume reads as 10485760 KB.
      {"", "/v1/common/img/upload", true, 11ull << 30, 400,
       PlainFailure(400, bad, "上传图片大小不能超过10240MB")},
      // Below the server's general limit an image body may still reach 32 MiB.
      {"1024", "/v1/common/img/upload", true, 33u << 20, 400,
       PlainFailure(400, bad, "上传图片大小不能超过1MB")},
      {"1024", "/v1/common/img/upload?use_default_conf=true", true, 33u << 20, 400,
       PlainFailure(400, bad, "上传图片大小不能超过10MB")},
      {"1024", "/v1/common/img/multi_upload", true, 64u << 20, 400,
       PlainFailure(400, bad, "上传图片大小不能超过1MB")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.volume_kb);
    // Saved through the route, as an operator would do it, and before the request whose limit
    // depends on it.
    if (!c.volume_kb.empty()) {
      auto set = server_->Post("/v1/system/image_set/create",
                               R"({"volume":)" + c.volume_kb + R"(,"img_type":[1]})",
                               {{"Content-Type", "application/json"}, Bearer(token_)});
      ASSERT_EQ(set.status, 200) << set.body;
    }
    // The request is written by hand because a normal client would send as many bytes as
    // Content-Length promises.
    std::string head = "POST " + c.path + " HTTP/1.1\r\nHost: t\r\n" +
                       "Content-Type: multipart/form-data; boundary=" + kFormBoundary + "\r\n" +
                       "Content-Length: " + std::to_string(c.length) + "\r\n";
    if (c.token) head += "Authorization: Bearer " + token_ + "\r\n";
    // Only the head and a line of the body are sent: the answer cannot wait for the rest.
    HttpResponse res = HeadOnly(server_->port(), head + "\r\n");
    EXPECT_EQ(res.status, c.status) << res.error;
    EXPECT_EQ(res.body, c.body);
  }
  // With an image limit above the general one, an upload past the general limit is stored.
  auto set = server_->Post("/v1/system/image_set/create", R"({"volume":40960,"img_type":[1]})",
                           {{"Content-Type", "application/json"}, Bearer(token_)});
  // 40960 KB is 40 MiB, so the 33 MiB image below lies over the general limit and under its own.
  ASSERT_EQ(set.status, 200) << set.body;
  auto stored =
      Upload("/v1/common/img/upload",
             {{"file", "wide.png", Png(std::string(33u << 20, 'p'))}, {"img_type", "", "2"}});
  EXPECT_EQ(stored.status, 200) << stored.error << stored.body;
  EXPECT_NE(stored.body.find("share/static/upload/images/picture/"), std::string::npos)
      << stored.body;
  ExpectNoBodyFiles();
}

TEST_F(CommonEndpointsE2eTest, APackagePastTheGeneralBodyLimitIsStoredWhole) {
  SetStationCode("station-7");
  const std::string folder = "share/static/upload/package/";
  std::filesystem::create_directories(dir_.File(folder));
  // 25 MiB of package, about 35 MB of JSON: above the 32 MiB the server holds for other routes.
  std::string bytes(25u << 20, '\0');
  // Random bytes from a fixed seed, so a block lost, repeated or swapped on the way would show in
  // the final comparison.
  std::mt19937_64 rng(11);
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    const uint64_t v = rng();
    memcpy(&bytes[i], &v, 8);
  }
  bytes.back() = '\x7f';
  // EVP_EncodeBlock writes four characters for every three bytes begun, plus a terminating zero,
  // which the extra 1 makes room for. The 26214400 bytes give 34952536 characters; the resize to
  // the returned length drops the zero.
  std::string b64(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  b64.resize(static_cast<size_t>(EVP_EncodeBlock(
      reinterpret_cast<unsigned char*>(b64.data()),
      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()))));
  const std::string body = Package(AccessKey("station-7"), "big", "2.0", ".apk", 0, b64);
  // 33 MiB is 34603008 bytes, so the encoded data alone already passes this check.
  ASSERT_GT(body.size(), 33u << 20);
  auto res = server_->Post("/v1/common/app_package/receive", body);
  EXPECT_EQ(res.status, 200) << res.error << res.body;
  // With an application id of 0 the name has no id part: big_2.0.apk, not big_0_2.0.apk.
  EXPECT_EQ(res.body, R"({"download_url":"share/static/upload/package/big_2.0.apk"})");
  // Compared inside EXPECT_TRUE so that a mismatch does not print 25 MiB of binary data twice.
  EXPECT_TRUE(dir_.Read(folder + "big_2.0.apk") == bytes);
  ExpectNoBodyFiles();
}

TEST_F(CommonEndpointsE2eTest, OnlyAValidKeyLetsAPackageBodyPastTheGeneralLimit) {
  SetStationCode("station-7");
  const std::string too_large = PlainFailure(413, "REQUEST_TOO_LARGE", "request body too large");
  struct Case {
    const char* name;
    uint64_t length;    // declared
    std::string first;  // the first bytes of the body sent; the rest never comes
  };
  // The key stands at the front of the body, so it can be judged from the first bytes. The first
  // three cases declare 40 MiB, over the general limit and under the package one, which leaves the
  // key to decide. The last has a valid key and is one byte over 512 MiB.
  const Case cases[] = {
      // The key fails its check: no byte past the general limit is awaited.
      {"a wrong key", 40u << 20, R"({"key":"not-a-key","file_data":"QUJD)"},
      {"a stale key", 40u << 20,
       R"({"key":")" + AccessKey("station-7", -3600) + R"(","file_data":"QUJD)"},
      {"no object", 40u << 20, R"(["key")"},
      // Past the package limit (512 MiB unless set), whatever the key.
      {"past the package limit", (512u << 20) + 1,
       R"({"key":")" + AccessKey("station-7") + R"(","file_data":"QUJD)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head =
        "POST /v1/common/app_package/receive HTTP/1.1\r\nHost: t\r\n"
        "Content-Type: application/json\r\nContent-Length: " +
        std::to_string(c.length) + "\r\n\r\n";
    HttpResponse res = HeadOnly(server_->port(), head, c.first);
    // The rest of the declared body is not sent, so an answer here shows that the server decided
    // without waiting for it.
    EXPECT_EQ(res.status, 413) << res.error;
    EXPECT_EQ(res.body, too_large);
  }
  // A refused body must not leave its first bytes behind in a temporary file either.
  ExpectNoBodyFiles();
}

}  // namespace
}  // namespace lr::e2e
