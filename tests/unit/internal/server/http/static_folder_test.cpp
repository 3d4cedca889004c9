// The static folder route: files, folders, ranges, confinement to the folder, and what the
// upload folder below it may show inline.
#include "internal/server/http/routes/static_folder.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"

namespace lr::httptest {
namespace {

namespace fs = std::filesystem;

const std::string kPage = "<!DOCTYPE html><html><script>alert(document.cookie)</script></html>";
const std::string kDrawing = R"svg(<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>)svg";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png";

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A folder tree under the working folder (the route serves "./" + the setting):
//   <base>/pub/...      the served folder
//   <base>/outside/...  what must never be reachable
class StaticFolderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = "http_static_" + std::to_string(::getpid());
    fs::remove_all(base_);
    fs::path pub = fs::path(base_) / "pub";
    Write(pub / "a.txt", "hello static");
    Write(pub / "noext", "plain words here\n");
    Write(pub / "sub" / "b.bin", std::string("\x00\x01\x02", 3));
    Write(pub / "withindex" / "index.html", "<html>idx</html>");
    Write(pub / "page.html", kPage);
    // The upload folder: what operators and the platform sent.
    Write(pub / "up" / "page", kPage);
    Write(pub / "up" / "page.HTML", kPage);
    Write(pub / "up" / "drawing.svg", kDrawing);
    Write(pub / "up" / "feed.xml", "<?xml version=\"1.0\"?><a/>");
    Write(pub / "up" / "notes.txt", "notes");
    Write(pub / "up" / "app_1.apk", "PK\x03\x04apk");
    Write(pub / "up" / "pic", kPng);
    Write(pub / "up" / "icon", std::string("\0\0\1\0\1\0icon", 10));
    Write(pub / "up" / "page.png", kPage);
    Write(pub / "up" / "sub" / "index.html", kPage);
    fs::create_directory_symlink("up", pub / "alias");
    Write(fs::path(base_) / "outside" / "secret.txt", "TOP SECRET");
    fs::create_symlink("a.txt", pub / "inlink");
    fs::create_directory_symlink("../outside", pub / "outlink");
    fs::create_symlink("../outside/secret.txt", pub / "outfile");
    fs::create_symlink(fs::absolute(fs::path(base_) / "outside" / "secret.txt"), pub / "abslink");

    TestServerOptions opts;
    opts.static_dir = base_ + "/pub";
    server_ = new TestServer(std::move(opts));
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    fs::remove_all(base_);
  }
  static std::string Url(const std::string& rest) { return "/" + base_ + "/pub" + rest; }
  uint16_t port() { return server_->port(); }

  static std::string base_;
  static TestServer* server_;
};
std::string StaticFolderTest::base_;
TestServer* StaticFolderTest::server_ = nullptr;

TEST_F(StaticFolderTest, FilesFoldersAndListings) {
  struct Case {
    std::string target;
    int status;
    const char* type;  // nullptr: not compared
    std::string body;  // compared when type is set
  } cases[] = {
      {Url("/a.txt"), 200, "text/plain; charset=utf-8", "hello static"},
      {Url("/noext"), 200, "text/plain; charset=utf-8", "plain words here\n"},
      {Url("/inlink"), 200, "text/plain; charset=utf-8", "hello static"},
      {Url("/withindex/"), 200, "text/html; charset=utf-8", "<html>idx</html>"},
      {Url("/sub"), 301, nullptr, ""},
      {Url("/a.txt/"), 301, nullptr, ""},
      {Url("/missing"), 404, "text/plain; charset=utf-8", "404 page not found\n"},
      // The prefix is plain text: a path continuing it with letters is the folder's too.
      {
          "/" + base_ + "/pubextra",
          404,
          "text/plain; charset=utf-8",
          "404 page not found\n",
      },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    RawResponse r = Send(port(), "GET", c.target);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Header("x-content-type-options"), "nosniff");
    if (c.type) {
      EXPECT_EQ(r.Header("content-type"), c.type);
      EXPECT_EQ(r.body, c.body);
    }
  }
  EXPECT_EQ(Send(port(), "GET", Url("/sub")).Header("location"), Url("/sub/"));
  EXPECT_EQ(Send(port(), "GET", Url("/a.txt/")).Header("location"), Url("/a.txt"));

  RawResponse listing = Send(port(), "GET", Url("/sub/"));
  EXPECT_EQ(listing.status, 200);
  EXPECT_EQ(listing.Header("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(listing.body, "<pre>\n<a href=\"b.bin\">b.bin</a>\n</pre>\n");
  EXPECT_EQ(listing.Header("x-content-type-options"), "nosniff");
  RawResponse top = Send(port(), "GET", Url("/"));
  EXPECT_NE(top.body.find("<a href=\"sub/\">sub/</a>"), std::string::npos) << top.body;
  EXPECT_NE(top.body.find("<a href=\"a.txt\">a.txt</a>"), std::string::npos) << top.body;

  RawResponse head = Send(port(), "HEAD", Url("/a.txt"));
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("content-length"), "12");
  EXPECT_TRUE(head.body.empty());
}

TEST_F(StaticFolderTest, NothingOutsideTheFolderIsServed) {
  for (const std::string& rest :
       {std::string("/outlink/secret.txt"), std::string("/outfile"), std::string("/abslink"),
        std::string("/..%2foutside%2fsecret.txt"),
        std::string("/..%2F..%2F") + base_ + "/outside/secret.txt",
        std::string("/%2e%2e/outside/secret.txt"),
        std::string("/sub/%2E%2E/%2E%2E/outside/secret.txt"), std::string("/a.txt%00")}) {
    SCOPED_TRACE(rest);
    RawResponse r = Send(port(), "GET", Url(rest));
    EXPECT_NE(r.status, 200);
    EXPECT_EQ(r.body.find("TOP SECRET"), std::string::npos);
    if (r.status == 301) {  // the clean path leaves the folder's prefix
      RawResponse follow = Send(port(), "GET", r.Header("location"));
      EXPECT_EQ(follow.body.find("TOP SECRET"), std::string::npos);
    }
  }
  // The folder itself refuses names that climb out, whatever the router did before it.
  http::StaticFolder folder(base_ + "/pub");
  http::HttpRequest req;
  req.method = "GET";
  for (const char* rest : {"/../outside/secret.txt", "/sub/../../outside/secret.txt"}) {
    req.path = Url(rest);
    http::HttpReply r = folder.Serve(req);
    EXPECT_EQ(r.status, 404) << rest;
    EXPECT_EQ(r.file, nullptr) << rest;
  }
}

TEST_F(StaticFolderTest, RangesAndConditionalRequests) {
  struct Case {
    const char* range;
    int status;
    const char* body;
    const char* content_range;
  } cases[] = {
      {"bytes=0-4", 206, "hello", "bytes 0-4/12"},
      {"bytes=6-", 206, "static", "bytes 6-11/12"},
      {"bytes=-3", 206, "tic", "bytes 9-11/12"},
      {"bytes=6-100", 206, "static", "bytes 6-11/12"},
      {"bytes=50-", 416, nullptr, "bytes */12"},
      {"bytes=0-1,4-5", 200, "hello static", nullptr},  // several ranges: the whole file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    RawResponse r = Send(port(), "GET", Url("/a.txt"), {{"Range", c.range}});
    EXPECT_EQ(r.status, c.status);
    if (c.body) {
      EXPECT_EQ(r.body, c.body);
    }
    if (c.content_range) {
      EXPECT_EQ(r.Header("content-range"), c.content_range);
    }
    EXPECT_EQ(r.Header("x-content-type-options"), "nosniff");
  }
  RawResponse first = Send(port(), "GET", Url("/a.txt"));
  std::string last_modified = first.Header("last-modified");
  ASSERT_FALSE(last_modified.empty());
  RawResponse again = Send(port(), "GET", Url("/a.txt"), {{"If-Modified-Since", last_modified}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  EXPECT_EQ(again.Header("x-content-type-options"), "nosniff");
  RawResponse older =
      Send(port(), "GET", Url("/a.txt"), {{"If-Modified-Since", "Mon, 02 Jan 2006 15:04:05 GMT"}});
  EXPECT_EQ(older.status, 200);

  // The entity tag, which a tag given in If-None-Match is compared with before any date.
  const std::string tag = first.Header("etag");
  ASSERT_EQ(tag.front(), '"');
  struct Conditional {
    Headers headers;
    int status;
  } conditionals[] = {
      {{{"If-None-Match", tag}}, 304},
      {{{"If-None-Match", "W/" + tag}}, 304},
      {{{"If-None-Match", "\"old\", " + tag}}, 304},
      {{{"If-None-Match", "\"old\""}}, 200},
      {{{"If-None-Match", "\"old\""}, {"If-Modified-Since", last_modified}}, 200},
      {{{"If-None-Match", tag}, {"If-Modified-Since", "Mon, 02 Jan 2006 15:04:05 GMT"}}, 304},
  };
  for (const Conditional& c : conditionals) {
    SCOPED_TRACE(c.headers.front().second);
    RawResponse r = Send(port(), "GET", Url("/a.txt"), c.headers);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Header("etag"), tag);
    EXPECT_EQ(r.body, c.status == 304 ? "" : "hello static");
  }
  // A range holds while If-Range names the file's tag or date, and gives the whole file else.
  for (const auto& [if_range, status] : std::vector<std::pair<std::string, int>>{
           {tag, 206}, {last_modified, 206}, {"\"old\"", 200}}) {
    SCOPED_TRACE(if_range);
    RawResponse r =
        Send(port(), "GET", Url("/a.txt"), {{"Range", "bytes=0-4"}, {"If-Range", if_range}});
    EXPECT_EQ(r.status, status);
  }
}

// A 304 has no body, but the Content-Length it carries (the server always sends one) is that of
// the content a 200 would carry, never 0: a cache may take the 304's fields for its stored answer.
TEST_F(StaticFolderTest, ANotModifiedAnswerCarriesTheLengthOfWhatItStandsFor) {
  struct Case {
    const char* name;
    std::string target;
    Headers headers;
  } cases[] = {
      {"a file of the folder", Url("/a.txt"), {}},
      {"a page of a bundle", "/mgr/", {}},
      {"a page of a bundle, gzip-coded", "/mgr/", {{"Accept-Encoding", "gzip"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawResponse first = Send(port(), "GET", c.target, c.headers);
    ASSERT_EQ(first.status, 200);
    ASSERT_FALSE(first.body.empty());
    const std::string length = std::to_string(first.body.size());
    ASSERT_EQ(first.Header("content-length"), length);
    std::vector<Headers> conditionals = {c.headers};
    conditionals.back().emplace_back("If-None-Match", first.Header("etag"));
    if (first.HasHeader("last-modified")) {
      conditionals.push_back(c.headers);
      conditionals.back().emplace_back("If-Modified-Since", first.Header("last-modified"));
    }
    for (const Headers& h : conditionals) {
      SCOPED_TRACE(h.back().first);
      for (const char* method : {"GET", "HEAD"}) {
        SCOPED_TRACE(method);
        RawResponse again = Send(port(), method, c.target, h);
        EXPECT_EQ(again.status, 304);
        EXPECT_EQ(again.Header("content-length"), length);
        EXPECT_TRUE(again.body.empty());
      }
    }
  }
}

// The tag changes when the file is written again, even within the same second and at the same
// size.
TEST_F(StaticFolderTest, TheEntityTagFollowsTheFile) {
  const fs::path file = fs::path(base_) / "pub" / "changing.txt";
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(1);
  Write(file, "first");
  fs::last_write_time(file, when);
  const std::string before = Send(port(), "GET", Url("/changing.txt")).Header("etag");
  Write(file, "other");
  fs::last_write_time(file, when + std::chrono::milliseconds(1));
  RawResponse after = Send(port(), "GET", Url("/changing.txt"), {{"If-None-Match", before}});
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.body, "other");
  EXPECT_NE(after.Header("etag"), before);
}

// Small and large files, whole and in ranges, one after another on one kept-alive connection:
// each answer holds exactly its bytes, whichever way its body was written.
TEST_F(StaticFolderTest, FilesOfEverySizeOnOneConnection) {
  std::string large(300 * 1024, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  const std::string edge(64 * 1024, 'e');
  Write(fs::path(base_) / "pub" / "large.txt", large);
  Write(fs::path(base_) / "pub" / "edge.txt", edge);
  Write(fs::path(base_) / "pub" / "past_edge.txt", edge + "f");
  auto get = [&](const std::string& rest, const std::string& extra = "") {
    return "GET " + Url(rest) + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
  };
  const std::string requests =
      get("/a.txt") + get("/large.txt") + get("/a.txt", "Range: bytes=6-\r\n") +
      get("/large.txt", "Range: bytes=1000-1999\r\n") + get("/edge.txt") + get("/past_edge.txt") +
      "HEAD " + Url("/large.txt") + " HTTP/1.1\r\nHost: x\r\n\r\n" +
      get("/a.txt", "Connection: close\r\n");
  std::vector<RawResponse> answers = SplitResponses(ExchangeBytes(port(), requests), {6});
  ASSERT_EQ(answers.size(), 8u);
  const std::string bodies[] = {"hello static", large,      "static", large.substr(1000, 1000),
                                edge,           edge + "f", "",       "hello static"};
  const int statuses[] = {200, 200, 206, 206, 200, 200, 200, 200};
  for (size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i].status, statuses[i]);
    EXPECT_EQ(answers[i].body.size(), bodies[i].size());
    EXPECT_TRUE(answers[i].body == bodies[i]);
  }
  EXPECT_EQ(answers[6].Header("content-length"), std::to_string(large.size()));
}

// Below the upload folder a file is shown inline only when its type is a picture's; a page, a
// drawing or an XML document goes out as bytes to save, whatever its name or the link it is
// reached through. Above it, files keep their types.
TEST_F(StaticFolderTest, TheUploadFolderShowsOnlyPicturesInline) {
  http::StaticFolder folder(base_ + "/pub", base_ + "/pub/up");
  constexpr const char* kBytes = "application/octet-stream";
  struct Case {
    std::string rest;
    std::string type;
    bool attachment;
  } cases[] = {
      {"/up/page", kBytes, true},
      {"/up/page.HTML", kBytes, true},
      {"/up/drawing.svg", kBytes, true},
      {"/up/feed.xml", kBytes, true},
      {"/up/sub/", kBytes, true},  // a folder's index page
      {"/alias/page", kBytes, true},
      {"/up/notes.txt", "text/plain; charset=utf-8", true},
      {"/up/app_1.apk", "application/vnd.android.package-archive", true},
      {"/up/pic", "image/png", false},
      {"/up/icon", "image/vnd.microsoft.icon", false},
      // Labelled a picture, and "nosniff" keeps a browser from reading it as anything else.
      {"/up/page.png", "image/png", false},
      {"/page.html", "text/html; charset=utf-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    http::HttpRequest req;
    req.method = "GET";
    req.path = Url(c.rest);
    for (const char* range : {"", "bytes=0-2"}) {
      if (*range != 0) req.headers.emplace("range", range);
      http::HttpReply r = folder.Serve(req);
      EXPECT_EQ(r.status, *range != 0 ? 206 : 200) << range;
      EXPECT_NE(r.file, nullptr);
      EXPECT_EQ(r.Header("Content-Type"), c.type) << range;
      EXPECT_EQ(r.Header("Content-Disposition"), c.attachment ? "attachment" : "") << range;
      EXPECT_EQ(r.Header("X-Content-Type-Options"), "nosniff") << range;
    }
  }
  // The folder's listing is the server's own page, its names escaped.
  http::HttpRequest req;
  req.method = "GET";
  req.path = Url("/up/");
  http::HttpReply listing = folder.Serve(req);
  EXPECT_EQ(listing.status, 200);
  EXPECT_EQ(listing.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(listing.Header("X-Content-Type-Options"), "nosniff");
}

TEST(StaticFolderRouteTest, WithoutTheSettingThereIsNoFolderRoute) {
  TestServer server;  // no static folder
  RawResponse r = Send(server.port(), "GET", "/share/static/upload/x.png");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body,
            "{\"code\":404,\"reason\":\"RESOURCE_NOT_FOUND\",\"message\":\"资源为未找到\"}");
}

}  // namespace
}  // namespace lr::httptest
