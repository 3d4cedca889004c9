// What an image upload stores is told by its bytes, and the static folder hands back what lies
// under the upload folder so that no page or drawing stored there runs in the console's origin.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/harness/multipart.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

// The refusal of a suffix, which a content that is no picture gets too (in the reply's JSON).
constexpr const char* kUnsupported =
    "不支持该类型的图片，只支持后缀为 .jpg\\u0026jpeg .png .bmp .webp .gif  的图片";

// Would run its script if a browser showed it as HTML from the console's address.
const std::string kPage = "<!DOCTYPE html><html><script>alert(document.cookie)</script></html>";
// The delimiter svg is needed because the text contains )" after alert(1, which would end a plain
// raw string early.
const std::string kDrawing = R"svg(<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>)svg";

// A text's bytes, NULs included.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  // The array's size gives the length, less the closing NUL. Building the string from the pointer
  // alone would stop at the first NUL and leave kIco empty.
  return std::string(s, N - 1);
}

// The start of each kind of picture, as its makers write it.
const std::string kPng = Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06");
// A \x escape swallows every hex digit that follows it, so in these literals it must be followed
// by another escape or by a character that is no hex digit, such as the J here.
const std::string kJpeg = Bytes("\xff\xd8\xff\xe0\0\x10JFIF\0\1\1\0\0\1\0\1\0\0");
const std::string kGif = Bytes("GIF89a\1\0\1\0\x80\0\0\0\0\0\xff\xff\xff!\xf9\4\1");
// RIFF alone does not make a picture: the refused sound in Bodies() starts with it too and differs
// in the WAVE that stands where this has WEBP.
const std::string kWebp = Bytes("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07");
const std::string kBmp = Bytes("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\1\0\0\0\1\0\0\0");
const std::string kIco = Bytes("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x68\4\0\0\x16\0\0\0");

// Counts the direct entries, folders included. A missing folder counts as 0, because
// directory_iterator would throw on it.
size_t FilesIn(const fs::path& dir) {
  if (!fs::is_directory(dir)) return 0;
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class UploadContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.File("share/static/upload/images"));
    ServerConfig cfg;
    cfg.static_dir = "share/static";
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_, cfg));
    token_ = MakeOperatorToken(dir_);
  }

  HttpResponse Upload(const std::string& path, const std::vector<FormPart>& parts) {
    HttpRequest req = MultipartRequest("POST", server_->base_url() + path, parts, kFormBoundary);
    req.headers.push_back(Bearer(token_));
    return server_->Do(req);
  }

  // A stored file as the static folder serves it: its bytes, its type, shown inline.
  void ExpectServedAsPicture(const std::string& url, const std::string& bytes,
                             const std::string& type) {
    // The URL in an upload's reply has no leading slash, so one is added. No token is sent: the
    // static folder answers without one.
    auto got = server_->Get("/" + url);
    EXPECT_EQ(got.status, 200) << url;
    EXPECT_EQ(got.body, bytes) << url;
    EXPECT_EQ(got.Header("content-type"), type) << url;
    // With nosniff the browser keeps to the declared type instead of guessing one from the bytes.
    EXPECT_EQ(got.Header("x-content-type-options"), "nosniff") << url;
    EXPECT_FALSE(got.HasHeader("content-disposition")) << url;
  }

  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

// One upload and its expected fate, used by the single and the batch test alike.
struct Body {
  // Only labels the case in failure messages.
  const char* what;
  std::string name;
  std::string bytes;
  const char* type;  // as served; nullptr: refused
};

const std::vector<Body>& Bodies() {
  // Built once and kept until the program ends, so the batch test may hold pointers into it. Names
  // and bytes disagree on purpose: pictures without a suffix are accepted, while pages and
  // drawings named .png are refused.
  static const std::vector<Body> bodies = {
      {"PNG", "a.png", kPng, "image/png"},
      {"JPEG", "a.jpeg", kJpeg, "image/jpeg"},
      {"GIF", "a.gif", kGif, "image/gif"},
      {"WebP", "a.webp", kWebp, "image/webp"},
      {"BMP", "a.bmp", kBmp, "image/bmp"},
      {"ICO, no suffix", "favicon", kIco, "image/vnd.microsoft.icon"},
      {"PNG, no suffix", "picture", kPng, "image/png"},
      {"a page, no suffix", "page", kPage, nullptr},
      {"a script named .png", "x.png", "<script>alert(document.domain)</script>", nullptr},
      {"a drawing named .png", "d.png", kDrawing, nullptr},
      {"a drawing, no suffix", "drawing", kDrawing, nullptr},
      {"a page after BM", "w.bmp", "BM is where it begins: " + kPage, nullptr},
      {"a sound named .webp", "s.webp", Bytes("RIFF\x24\0\0\0WAVEfmt "), nullptr},
      {"empty", "e.png", "", nullptr},
  };
  return bodies;
}

TEST_F(UploadContentTest, ASingleUploadStoresOnlyPictures) {
  // Image type 1 stores under video. Group 1 is the path as the reply gives it, starting with
  // digits chosen by the server.
  const std::regex stored(R"re(\{"url":"(share/static/upload/images/video/[0-9]+[^"]*)"\})re");
  size_t accepted = 0;
  for (const Body& b : Bodies()) {
    SCOPED_TRACE(b.what);
    auto res = Upload("/v1/common/img/upload", {{"file", b.name, b.bytes}, {"img_type", "", "1"}});
    if (b.type == nullptr) {
      EXPECT_EQ(res.status, 400);
      EXPECT_EQ(res.body, std::string(R"({"code":400,"reason":"REQUEST_PARAMETER_ERROR",)") +
                              R"("message":")" + kUnsupported + R"("})");
      continue;
    }
    ++accepted;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(res.body, m, stored)) << res.body;
    ExpectServedAsPicture(m[1], b.bytes, b.type);
  }
  // Seven of the fourteen bodies are accepted, so seven files must lie here; an eighth would mean
  // that a refused upload left its bytes behind.
  EXPECT_EQ(FilesIn(dir_.File("share/static/upload/images/video")), accepted);
}

TEST_F(UploadContentTest, ABatchStoresOnlyPicturesAndListsTheRest) {
  std::vector<FormPart> parts;
  std::vector<const Body*> pictures;
  std::string failed, lines;
  for (const Body& b : Bodies()) {
    parts.push_back({"files", b.name, b.bytes});
    if (b.type != nullptr) {
      pictures.push_back(&b);
      continue;
    }
    // Builds the inside of the JSON array as it stands in the raw reply: "page","x.png" and so on,
    // with a comma before each name but the first.
    failed += (failed.empty() ? "\"" : ",\"") + b.name + "\"";
    // The reply is compared undecoded, so the line break is the two characters backslash and n,
    // just as kUnsupported holds its ampersand escaped.
    lines += "文件:" + b.name + " 上传失败，失败原因：" + kUnsupported + "\\n";
  }
  parts.push_back({"img_type", "", "2"});
  auto res = Upload("/v1/common/img/multi_upload", parts);
  ASSERT_EQ(res.status, 200) << res.body;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(res.body, m,
                               std::regex(R"re(\{"urls":\[([^\]]*)\],"fail_files":\[(.*)\],)re"
                                          R"re("msg":"(.*)"\})re")))
      << res.body;
  EXPECT_EQ(m[2].str(), failed);
  // The counts come from the table, here 7 stored and 7 failed, so a new row in Bodies() needs no
  // change here.
  EXPECT_EQ(m[3].str(), "上传成功" + std::to_string(pictures.size()) + "张，失败" +
                            std::to_string(Bodies().size() - pictures.size()) + "张 \\n " + lines);
  const std::string urls = m[1];
  const std::regex one(R"re("(share/static/upload/images/picture/[0-9]+[^"]*)")re");
  size_t i = 0;
  // The URLs must come in the order in which the pictures were sent, since the i-th URL is checked
  // against the i-th picture.
  for (auto it = std::sregex_iterator(urls.begin(), urls.end(), one); it != std::sregex_iterator();
       ++it, ++i) {
    // Stops before a surplus URL would index past the end of pictures; too few URLs are caught by
    // the count after the loop.
    ASSERT_LT(i, pictures.size());
    SCOPED_TRACE(pictures[i]->what);
    ExpectServedAsPicture((*it)[1], pictures[i]->bytes, pictures[i]->type);
  }
  EXPECT_EQ(i, pictures.size());
  EXPECT_EQ(FilesIn(dir_.File("share/static/upload/images/picture")), pictures.size());
}

// Files that reached the upload folder some other way (stored by an older release, delivered as
// app packages) are never shown as pages; above the upload folder files keep their types.
TEST_F(UploadContentTest, TheStaticFolderNeverShowsAnUploadAsAPage) {
  const std::string video = "share/static/upload/images/video/";
  // Written straight to disk, past the upload's own check, so that only the static folder's
  // headers stand between these files and the browser.
  dir_.Write(video + "1001", kPage);
  dir_.Write(video + "1002.html", kPage);
  dir_.Write(video + "1003.svg", kDrawing);
  dir_.Write(video + "1004.xml",
             "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"/>");
  dir_.Write("share/static/upload/package/app_1.0.apk", "PK\x03\x04apk");
  dir_.Write(video + "1005.png", kPng);
  // The counterpart above the upload folder: the same bytes as 1002.html, but still served as a
  // page.
  dir_.Write("share/static/console.html", kPage);
  struct Case {
    std::string file;
    std::string type;
    bool attachment;
  } cases[] = {
      {video + "1001", "application/octet-stream", true},
      {video + "1002.html", "application/octet-stream", true},
      {video + "1003.svg", "application/octet-stream", true},
      {video + "1004.xml", "application/octet-stream", true},
      {"share/static/upload/package/app_1.0.apk", "application/vnd.android.package-archive", true},
      {video + "1005.png", "image/png", false},
      {"share/static/console.html", "text/html; charset=utf-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each file is fetched whole and in part, because a 206 reply must carry the same protective
    // headers. The range 0-3 includes both ends, hence the 4 bytes compared below.
    for (const char* range : {"", "bytes=0-3"}) {
      std::vector<std::pair<std::string, std::string>> headers;
      if (*range != 0) headers.push_back({"Range", range});
      auto got = server_->Get("/" + c.file, headers);
      EXPECT_EQ(got.status, *range != 0 ? 206 : 200) << range;
      EXPECT_EQ(got.body, dir_.Read(c.file).substr(0, *range != 0 ? 4 : std::string::npos));
      EXPECT_EQ(got.Header("content-type"), c.type) << range;
      // A header that was not sent has to read as empty, which is what the cases without an
      // attachment expect.
      EXPECT_EQ(got.Header("content-disposition"), c.attachment ? "attachment" : "") << range;
      EXPECT_EQ(got.Header("x-content-type-options"), "nosniff") << range;
    }
  }
  // A folder and a missing file carry the header as well; their status is left open.
  for (const std::string path : {"/share/static/upload/images/video/", "/share/static/nothing"}) {
    EXPECT_EQ(server_->Get(path).Header("x-content-type-options"), "nosniff") << path;
  }
}

}  // namespace
}  // namespace lr::e2e
