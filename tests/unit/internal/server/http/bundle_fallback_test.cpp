#include "internal/server/http/routes/bundle_fallback.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "resource/bundles.h"
#include "tests/support/content_coding/content_coding.h"

namespace lr::http {
namespace {

using resource::Bundle;

constexpr char kNotFoundBody[] =
    "{\"code\":404,\"reason\":\"RESOURCE_NOT_FOUND\",\"message\":\"资源为未找到\"}";

std::string BodyOf(const HttpReply& r) {
  return r.static_body.data() != nullptr ? std::string(r.static_body) : r.body;
}

// The fallback's answer to a request for the decoded path, with these headers.
HttpReply Fetch(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& headers = {},
                const std::string& method = "GET") {
  HttpRequest req;
  req.method = method;
  req.path = path;
  req.target = path;
  for (const auto& [name, value] : headers) req.headers.emplace(name, value);
  return NoRoute(req);
}

std::string Bytes(Bundle b, const char* name) {
  return std::string(*resource::ReadFile(b, name));
}

// The first address of the page's bundle that matches the pattern, e.g. its first script.
std::string FirstAddress(Bundle b, const char* page, const char* pattern) {
  const std::string html = Bytes(b, page);
  std::smatch m;
  if (!std::regex_search(html, m, std::regex(pattern))) return {};
  return m[1];
}

std::string Decoded(const HttpReply& r) {
  const std::string coding = r.Header("Content-Encoding");
  if (coding == "br") return lr::testing::Unbrotli(BodyOf(r)).value_or("<broken brotli>");
  if (coding == "gzip") return lr::testing::Gunzip(BodyOf(r)).value_or("<broken gzip>");
  return coding.empty() ? BodyOf(r) : "<unknown coding " + coding + ">";
}

TEST(BundleFallbackTest, PagesImagesAndNotFound) {
  const std::string mgr_index = Bytes(Bundle::kMgr, "mgr/index.html");
  const std::string web_index = Bytes(Bundle::kWeb, "web/index.html");
  const std::string h5_index = Bytes(Bundle::kH5, "h5/index.html");
  struct Case {
    const char* path;
    int status;
    const char* type;
    std::string body;
  } cases[] = {
      {"/", 200, "text/html; charset=utf-8", mgr_index},
      {"/mgr", 200, "text/html; charset=utf-8", mgr_index},
      {"/mgr/", 200, "text/html; charset=utf-8", mgr_index},
      {"/mgr/index.html", 200, "text/html; charset=utf-8", mgr_index},
      {"/mgr/video/list/42", 200, "text/html; charset=utf-8", mgr_index},  // a console deep link
      // The index page standing in is a page, whatever the name asked for.
      {"/mgr/assets/missing.js", 200, "text/html; charset=utf-8", mgr_index},
      {"/mgrfoo", 200, "text/html; charset=utf-8", mgr_index},  // a plain text prefix
      {"/mgr/app.json", 200, "application/json", Bytes(Bundle::kMgr, "mgr/app.json")},
      {"/web", 200, "text/html; charset=utf-8", web_index},
      {"/web/", 200, "text/html; charset=utf-8", web_index},  // "/web/?id=N"
      {"/web/editor/page", 200, "text/html; charset=utf-8", web_index},
      {"/h5/", 200, "text/html; charset=utf-8", h5_index},
      {"/h5/home", 200, "text/html; charset=utf-8", h5_index},
      {"/h5/lib/config/config.json", 200, "application/json",
       Bytes(Bundle::kH5, "h5/lib/config/config.json")},
      {"/resource/images/启动广告.jpg", 200, "image/jpeg",
       Bytes(Bundle::kImages, "images/启动广告.jpg")},
      {"/resource/images/style1.png", 200, "image/png",
       Bytes(Bundle::kImages, "images/style1.png")},
      {"/resource/images/logo", 200, "", ""},  // a file without a suffix has no type
      {"/resource/images/missing.jpg", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"/resource/images", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"/resource/mgr/index.html", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"/favicon.ico", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"/v1/video/add", 404, "text/plain; charset=utf-8", kNotFoundBody},
  };
  for (const Case& c : cases) {
    HttpReply r = Fetch(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    bool has_type = false;
    for (const auto& h : r.headers) has_type |= h.first == "Content-Type";
    EXPECT_TRUE(has_type) << c.path;  // present even when its value is empty
    EXPECT_EQ(r.Header("Content-Type"), c.type) << c.path;
    EXPECT_EQ(BodyOf(r), c.body) << c.path;
  }
}

// The console is a real build: its pages load scripts and styles that the bundle holds under
// "mgr/assets/", served with their own types rather than the index page.
TEST(BundleFallbackTest, ConsolePagesLoadAssetsTheBundleHolds) {
  const std::regex address(R"re((?:src|href)="(/mgr/[^"?#]+)")re");
  std::set<std::string> assets;
  for (const char* page :
       {"mgr/index.html", "mgr/changeLog.html", "mgr/daily.html", "mgr/todo.html"}) {
    const std::string html = Bytes(Bundle::kMgr, page);
    bool script = false;
    for (std::sregex_iterator it(html.begin(), html.end(), address), end; it != end; ++it) {
      const std::string path = (*it)[1];
      script |= path.rfind("/mgr/assets/", 0) == 0 && path.size() > 3 &&
                path.compare(path.size() - 3, 3, ".js") == 0;
      assets.insert(path);
    }
    EXPECT_TRUE(script) << page << " loads no script from /mgr/assets/";
  }
  const std::string index = Bytes(Bundle::kMgr, "mgr/index.html");
  for (const std::string& path : assets) {
    HttpReply r = Fetch(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_NE(BodyOf(r), index) << path << " is missing: the index page answered";
    const std::string type = r.Header("Content-Type");
    if (path.find(".js") != std::string::npos) {
      EXPECT_EQ(type, "text/javascript; charset=utf-8") << path;
    } else if (path.find(".css") != std::string::npos) {
      EXPECT_EQ(type, "text/css; charset=utf-8") << path;
    }
  }
  // The settings file a deployment edits, and the documents the pages render.
  const std::string settings = Bytes(Bundle::kMgr, "mgr/app.json");
  EXPECT_NE(settings.find(R"("version": "1.0.0")"), std::string::npos) << settings;
  EXPECT_NE(settings.find(R"("baseURL": "")"), std::string::npos) << settings;
  for (const char* doc : {"mgr/docs/changeLog.md", "mgr/docs/daily.md", "mgr/docs/todo.md",
                          "mgr/docs/views.md", "mgr/favicon.svg"}) {
    EXPECT_TRUE(resource::ReadFile(Bundle::kMgr, doc).has_value()) << doc;
  }
}

// The editor is a real build too: its page loads what "web/assets/" holds, and the favicons lie
// beside it.
TEST(BundleFallbackTest, EditorPageLoadsAssetsTheBundleHolds) {
  const std::regex address(R"re((?:src|href)="(/web/[^"?#]+)")re");
  const std::string index = Bytes(Bundle::kWeb, "web/index.html");
  std::set<std::string> scripts;
  for (std::sregex_iterator it(index.begin(), index.end(), address), end; it != end; ++it) {
    const std::string path = (*it)[1];
    HttpReply r = Fetch(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_NE(BodyOf(r), index) << path << " is missing: the index page answered";
    if (path.rfind("/web/assets/", 0) == 0 && path.find(".js") != std::string::npos) {
      scripts.insert(path);
      EXPECT_EQ(r.Header("Content-Type"), "text/javascript; charset=utf-8") << path;
    }
  }
  EXPECT_FALSE(scripts.empty()) << "web/index.html loads no script from /web/assets/";
  for (const char* icon : {"web/favicon.ico", "web/favicon.svg"}) {
    EXPECT_TRUE(resource::ReadFile(Bundle::kWeb, icon).has_value()) << icon;
  }
}

// The H5 site is a real build too: its page loads the compiled views from "h5/static/", which the
// bundle holds and serves with their own types, and the bundle carries its icon.
TEST(BundleFallbackTest, H5PageLoadsViewsTheBundleHolds) {
  const std::string index = Bytes(Bundle::kH5, "h5/index.html");
  const std::regex address(R"re((?:src|href)="(/h5/[^"?#]+)")re");
  int scripts = 0;
  for (std::sregex_iterator it(index.begin(), index.end(), address), end; it != end; ++it) {
    const std::string path = (*it)[1];
    HttpReply r = Fetch(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_NE(BodyOf(r), index) << path << " is missing: the index page answered";
    if (path.rfind("/h5/static/", 0) == 0 && path.size() > 3 &&
        path.compare(path.size() - 3, 3, ".js") == 0) {
      ++scripts;
      EXPECT_EQ(r.Header("Content-Type"), "text/javascript; charset=utf-8") << path;
    }
  }
  EXPECT_GT(scripts, 0) << "h5/index.html loads no script from /h5/static/";
  EXPECT_TRUE(resource::ReadFile(Bundle::kH5, "h5/favicon.ico").has_value());
}

TEST(BundleFallbackTest, BundlesHoldTheirFilesUnderTheirTopFolder) {
  EXPECT_TRUE(resource::ReadFile(Bundle::kMgr, "mgr/index.html").has_value());
  EXPECT_FALSE(resource::ReadFile(Bundle::kMgr, "web/index.html").has_value());
  EXPECT_FALSE(resource::ReadFile(Bundle::kMgr, "mgr").has_value());  // a folder
  EXPECT_FALSE(resource::ReadFile(Bundle::kImages, "images/").has_value());

  std::string config = Bytes(Bundle::kH5, "h5/lib/config/config.json");
  for (const char* key : {"APP_NAME", "LOGO", "VERSION_NAME", "APP_ID", "DOMAINS"}) {
    std::string entry = std::string("\"") + key + "\": \"{{" + key + "}}\"";
    EXPECT_NE(config.find(entry), std::string::npos) << key;
  }

  // The image names the advertising and template features hand out.
  std::vector<std::string> names = {"images/bg.jpg", "images/style1.png", "images/logo"};
  for (const char* kind :
       {"专栏广告", "启动广告", "底部浮层广告", "弹窗广告", "播放前广告", "播放暂停广告"}) {
    names.push_back(std::string("images/") + kind + ".jpg");
  }
  for (const char* kind : {"横幅广告", "轮播广告"}) {
    for (const char* place :
         {"图集分类", "图集列表", "图集首页", "影人详情", "影人页", "推荐", "播放页", "文章分类",
          "文章详情", "文章首页", "最新", "热门", "顶部专辑", "顶部分类"}) {
      names.push_back(std::string("images/") + kind + "-" + place + ".jpg");
    }
  }
  // Each advertising preview shows its own kind and position: no two are the same picture.
  std::set<std::string> previews;
  for (const std::string& n : names) {
    auto bytes = resource::ReadFile(Bundle::kImages, n);
    ASSERT_TRUE(bytes.has_value()) << n;
    if (n.size() > 4 && n.substr(n.size() - 4) == ".jpg") {
      EXPECT_EQ(bytes->substr(0, 3), "\xFF\xD8\xFF") << n;
      if (n != "images/bg.jpg") {
        EXPECT_TRUE(previews.insert(std::string(*bytes)).second) << n;
      }
    }
  }
  EXPECT_EQ(previews.size(), 6u + 2u * 14u);
  EXPECT_EQ(resource::FileCount(Bundle::kImages), names.size());
  EXPECT_TRUE(resource::ReadFile(Bundle::kImages, "images/logo")->empty());
  EXPECT_EQ(resource::ReadFile(Bundle::kImages, "images/style1.png")->substr(0, 4), "\x89PNG");
}

// Their policy allows only script files of their own: the pages themselves hold no inline script
// and no inline handler (the browser case runs the screens under the policy).
TEST(BundleFallbackTest, ConsoleAndEditorPagesHoldNoInlineScript) {
  const std::regex script(R"(<script\b[^>]*>)");
  const std::regex handler(R"(<[^>]*\son[a-z]+\s*=)", std::regex::icase);
  const std::pair<Bundle, const char*> pages[] = {{Bundle::kMgr, "mgr/index.html"},
                                                  {Bundle::kMgr, "mgr/changeLog.html"},
                                                  {Bundle::kMgr, "mgr/daily.html"},
                                                  {Bundle::kMgr, "mgr/todo.html"},
                                                  {Bundle::kWeb, "web/index.html"}};
  for (const auto& [bundle, page] : pages) {
    SCOPED_TRACE(page);
    const std::string html = Bytes(bundle, page);
    int scripts = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), script), end; it != end; ++it) {
      ++scripts;
      EXPECT_NE(it->str().find(" src=\""), std::string::npos) << it->str();
    }
    EXPECT_GT(scripts, 0);
    EXPECT_FALSE(std::regex_search(html, handler));
  }
}

// The smallest form the request's Accept-Encoding allows, which decodes to the file's bytes;
// the plain bytes when it allows none. A picture, already compressed, has only its own bytes.
TEST(BundleFallbackTest, CompressedFormsFollowAcceptEncodingAndDecodeToTheFile) {
  const std::string mgr_script =
      FirstAddress(Bundle::kMgr, "mgr/index.html", R"re(src="(/mgr/assets/[^"]+\.js)")re");
  const std::string h5_style =
      FirstAddress(Bundle::kH5, "h5/index.html", R"re(href="(/h5/static/[^"]+\.css)")re");
  ASSERT_FALSE(mgr_script.empty() || h5_style.empty());
  struct File {
    std::string path;
    std::string bytes;
  } files[] = {
      {"/", Bytes(Bundle::kMgr, "mgr/index.html")},
      {"/web/", Bytes(Bundle::kWeb, "web/index.html")},
      {mgr_script, Bytes(Bundle::kMgr, ("mgr" + mgr_script.substr(4)).c_str())},
      {h5_style, Bytes(Bundle::kH5, ("h5" + h5_style.substr(3)).c_str())},
  };
  struct Accept {
    const char* header;  // nullptr: no Accept-Encoding at all
    const char* coding;
  } accepts[] = {
      {nullptr, ""},
      {"", ""},
      {"identity", ""},
      {"deflate", ""},
      {"gzip", "gzip"},
      {"GZip", "gzip"},
      {"br", "br"},
      {"gzip, deflate, br", "br"},
      {"br;q=0, gzip", "gzip"},
      {"br; q=0.000, gzip;q=0.001", "gzip"},
      {"gzip;q=0.5, br;q=0.0", "gzip"},
      {"gzip;q=0, br;q=0", ""},
      {"*", "br"},
      {"*;q=0", ""},
      {"*, br;q=0", "gzip"},
      {"*;q=0, gzip", "gzip"},
  };
  for (const File& f : files) {
    for (const Accept& a : accepts) {
      SCOPED_TRACE(f.path + " with " + (a.header ? a.header : "(none)"));
      std::vector<std::pair<std::string, std::string>> headers;
      if (a.header) headers.emplace_back("accept-encoding", a.header);
      HttpReply r = Fetch(f.path, headers);
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(r.Header("Content-Encoding"), a.coding);
      EXPECT_EQ(r.Header("Vary"), "Accept-Encoding");
      EXPECT_EQ(Decoded(r), f.bytes);
    }
    HttpReply br = Fetch(f.path, {{"accept-encoding", "br"}});
    HttpReply gz = Fetch(f.path, {{"accept-encoding", "gzip"}});
    EXPECT_LT(BodyOf(br).size(), BodyOf(gz).size()) << f.path;
    EXPECT_LT(BodyOf(gz).size() * 10, f.bytes.size() * 9) << f.path;
  }
  for (const char* path : {"/resource/images/bg.jpg", "/resource/images/logo"}) {
    HttpReply r = Fetch(path, {{"accept-encoding", "gzip, br"}});
    EXPECT_EQ(r.Header("Content-Encoding"), "") << path;
    EXPECT_EQ(r.Header("Vary"), "") << path;
    EXPECT_EQ(BodyOf(r), Bytes(Bundle::kImages, path + std::string_view("/resource/").size()))
        << path;
  }
}

// A GET or HEAD naming the tag of the form it would get is answered 304 with the headers and no
// body; another tag, another form's tag or another method gets the file.
TEST(BundleFallbackTest, ConditionalRequestsAnswer304ForTheirOwnTag) {
  const std::string mgr_script =
      FirstAddress(Bundle::kMgr, "mgr/index.html", R"re(src="(/mgr/assets/[^"]+\.js)")re");
  for (const std::string& path : {std::string("/mgr/home"), mgr_script, std::string("/h5/"),
                                  std::string("/resource/images/bg.jpg")}) {
    SCOPED_TRACE(path);
    HttpReply first = Fetch(path);
    const std::string tag = first.Header("ETag");
    ASSERT_FALSE(tag.empty());
    struct Case {
      std::string if_none_match;
      std::string method;
      int status;
    } cases[] = {
        {tag, "GET", 304},
        {tag, "HEAD", 304},
        {"W/" + tag, "GET", 304},
        {"*", "GET", 304},
        {"\"a,b\", " + tag, "GET", 304},
        {"junk, " + tag, "GET", 304},
        {"\"other\"", "GET", 200},
        {tag.substr(0, tag.size() - 1) + "0\"", "GET", 200},
        {tag.substr(1, tag.size() - 2), "GET", 200},  // not quoted: not a tag
        {tag, "POST", 200},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.method + " If-None-Match: " + c.if_none_match);
      HttpReply r = Fetch(path, {{"if-none-match", c.if_none_match}}, c.method);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.Header("ETag"), tag);
      EXPECT_EQ(r.Header("Cache-Control"), first.Header("Cache-Control"));
      EXPECT_EQ(r.Header("X-Content-Type-Options"), "nosniff");
      EXPECT_EQ(BodyOf(r), c.status == 304 ? "" : BodyOf(first));
    }
  }
  // A page standing in for a route has the index page's tag.
  EXPECT_EQ(Fetch("/").Header("ETag"), Fetch("/mgr/video/list").Header("ETag"));
  EXPECT_EQ(Fetch("/mgr/video/list", {{"if-none-match", Fetch("/").Header("ETag")}}).status, 304);
  // Each encoded form is a representation of its own with a tag of its own.
  HttpReply plain = Fetch("/h5/");
  HttpReply br = Fetch("/h5/", {{"accept-encoding", "br"}});
  HttpReply gz = Fetch("/h5/", {{"accept-encoding", "gzip"}});
  EXPECT_NE(br.Header("ETag"), plain.Header("ETag"));
  EXPECT_NE(gz.Header("ETag"), plain.Header("ETag"));
  EXPECT_NE(gz.Header("ETag"), br.Header("ETag"));
  EXPECT_EQ(Fetch("/h5/", {{"accept-encoding", "br"}, {"if-none-match", br.Header("ETag")}}).status,
            304);
  HttpReply changed_mind =
      Fetch("/h5/", {{"accept-encoding", "gzip"}, {"if-none-match", br.Header("ETag")}});
  EXPECT_EQ(changed_mind.status, 200);
  EXPECT_EQ(Decoded(changed_mind), BodyOf(plain));
}

}  // namespace
}  // namespace lr::http
