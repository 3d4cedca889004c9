#include "internal/server/http/bundle_fallback.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "resource/bundles.h"

namespace lr::http {
namespace {

using resource::Bundle;

constexpr char kNotFoundBody[] =
    "{\"code\":404,\"reason\":\"RESOURCE_NOT_FOUND\",\"message\":\"资源为未找到\"}";

std::string BodyOf(const HttpReply& r) {
  return r.static_body.data() != nullptr ? std::string(r.static_body) : r.body;
}

std::string Bytes(Bundle b, const char* name) {
  return std::string(*resource::ReadFile(b, name));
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
      {"/", 200, "", mgr_index},
      {"/mgr", 200, "", mgr_index},
      {"/mgr/", 200, "", mgr_index},
      {"/mgr/index.html", 200, "text/html; charset=utf-8", mgr_index},
      {"/mgr/video/list/42", 200, "", mgr_index},  // a console deep link
      {"/mgr/assets/missing.js", 200, "text/javascript; charset=utf-8", mgr_index},
      {"/mgrfoo", 200, "", mgr_index},  // a plain text prefix
      {"/mgr/app.json", 200, "application/json", Bytes(Bundle::kMgr, "mgr/app.json")},
      {"/web", 200, "", web_index},
      {"/web/editor/page", 200, "", web_index},
      {"/h5/#/home", 200, "", h5_index},
      {"/h5/lib/config/config.json", 200, "application/json",
       Bytes(Bundle::kH5, "h5/lib/config/config.json")},
      {"/resource/images/启动广告.jpg", 200, "image/jpeg",
       Bytes(Bundle::kImages, "images/启动广告.jpg")},
      {"/resource/images/style1.png", 200, "image/png",
       Bytes(Bundle::kImages, "images/style1.png")},
      {"/resource/images/logo", 200, "", ""},
      {"/resource/images/missing.jpg", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"/resource/images", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"/resource/mgr/index.html", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"/favicon.ico", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"/v1/video/add", 404, "text/plain; charset=utf-8", kNotFoundBody},
  };
  for (const Case& c : cases) {
    HttpReply r = NoRoute(c.path);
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
    HttpReply r = NoRoute(path);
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
    HttpReply r = NoRoute(path);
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
    HttpReply r = NoRoute(path);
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

}  // namespace
}  // namespace lr::http
