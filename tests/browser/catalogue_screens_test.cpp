#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "internal/util/xlsx/writer.h"
#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/support/fake_platform/fake_platform.h"

namespace lr::browser {
namespace {

using lr::testing::FakePlatform;

// The catalogue screens against a server whose platform reports every site in use, so a site's
// delete is refused by the content check.
class CatalogueScreensTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    platform_.http().On("POST", lr::testing::kContentCheckPath,
                        lr::testing::Reply(200, R"({"use":true})"));
    e2e::ServerConfig cfg;
    cfg.srv_configure = platform_.SrvConfigure({platform_.Address()});
    cfg.static_dir = "share/static";
    server_.reset();
    server_ = std::make_unique<e2e::ServerProcess>(e2e::ServerProcess::Start(dir_, cfg));
  }

  // A workbook file in the test's folder; its path.
  std::string CatalogueWorkbook(const std::string& name,
                                const std::vector<std::vector<std::string>>& rows) {
    auto bytes = xlsx::WriteWorkbook("Sheet1", rows);
    EXPECT_TRUE(bytes.ok());
    const std::string path = dir_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << (bytes.ok() ? *bytes : std::string());
    return path;
  }

  std::string CatalogueText(const std::string& sql, const std::vector<e2e::SqlArg>& args = {}) {
    return e2e::MainDbText(dir_, sql, args);
  }

  // A write through the API as the operator; its reply must be {}.
  void CataloguePost(const std::string& path, const std::string& body) {
    e2e::HttpResponse res =
        server_->Post(path, body, {{"Content-Type", "application/json"}, e2e::Bearer(token_)});
    ASSERT_EQ(res.status, 200) << path << ": " << res.body;
  }
  std::string CatalogueGet(const std::string& path) {
    return server_->Get(path, {e2e::Bearer(token_)}).body;
  }

  FakePlatform platform_;
};

// A fresh install: no screen asks for site 0, the screens by site guide to the site screen, and
// the first site made there is the one they work on.
TEST_F(CatalogueScreensTest, FreshInstallGuidesToTheFirstSite) {
  RunCase("catalogue_first_site");
  EXPECT_EQ(CatalogueText("SELECT count(*) FROM t_site WHERE f_site_name = '主站' AND "
                          "f_deleted_at = 0"),
            "1");
}

// Sites added, moved, disabled and refused deletion; tags added, imported from a workbook and
// deleted, all reaching the database.
TEST_F(CatalogueScreensTest, OperatorRunsSitesAndTags) {
  const std::string good = CatalogueWorkbook(
      "tags.xlsx", {{"序号", "模块", "标签名称"}, {"1", "影片", "动作"}, {"2", " 图集 ", "风景"}});
  const std::string bad = CatalogueWorkbook(
      "bad.xlsx", {{"序号", "模块", "标签名称"}, {"1", "影片", "悬疑"}, {"2", "音乐", "摇滚"}});
  RunCase("catalogue_sites_tags", {{"LR_GOOD_SHEET", good}, {"LR_BAD_SHEET", bad}});

  EXPECT_EQ(CatalogueText("SELECT f_status FROM t_site WHERE f_site_name = '华东站' AND "
                          "f_deleted_at = 0"),
            "2");
  EXPECT_EQ(CatalogueText("SELECT f_introduction FROM t_site WHERE f_site_name = '华南站'"),
            "华南站的介绍");
  EXPECT_EQ(CatalogueText("SELECT group_concat(f_site_name, ',') FROM (SELECT f_site_name FROM "
                          "t_site WHERE f_deleted_at = 0 ORDER BY f_order DESC)"),
            "华东站,华南站");
  EXPECT_EQ(platform_.http().Requests("POST", lr::testing::kContentCheckPath).size(), 1u);
  const std::string site = CatalogueText("SELECT f_id FROM t_site WHERE f_site_name = '华南站'");
  EXPECT_EQ(CatalogueText("SELECT group_concat(f_name || ':' || f_module, ',') FROM t_tag WHERE "
                          "f_site_id = ? AND f_deleted_at = 0",
                          {std::stoll(site)}),
            "风景:2");
  EXPECT_EQ(CatalogueText("SELECT count(*) FROM t_tag WHERE f_name IN ('悬疑', '摇滚')"), "0")
      << "a refused import adds nothing";
}

// A video added through the form with two play lines, an actor of the library, a tag and an
// uploaded cover; found again by name, and shown by the detail and the public list. An article
// of two chapters. A video and a person filled from a fake Douban gateway, their covers stored by
// the server; the person library imported; an atlas chapter of two uploaded pictures.
TEST_F(CatalogueScreensTest, OperatorFillsTheCatalogueForms) {
  CataloguePost("/v1/site/add", R"({"site_name":"影视站","site_type":1,"site_status":1})");
  const std::string site = CatalogueText("SELECT f_id FROM t_site WHERE f_site_name = '影视站'");
  CataloguePost("/v1/video/person/add",
                R"({"person_name":"张三","person_status":1,"site_id":)" + site + "}");
  const std::string person = CatalogueText("SELECT f_id FROM t_person WHERE f_name = '张三'");
  // The upload makes only the last folder level, as an installation's setup leaves the rest.
  std::filesystem::create_directories(dir_.path() + "/share/static/upload/images");
  // The film-data gateway: one film whose cast is the site's 张三, one person, their pictures.
  lr::testing::FakeHttpServer douban;
  const std::string gateway = douban.Address();
  CataloguePost("/v1/system/get_movie_set/create",
                R"({"interface_type":1,"douban_movie_addr":")" + gateway +
                    R"(/movies","douban_person_addr":")" + gateway +
                    R"(/persons","douban_cover_addr":")" + gateway + R"("})");
  const std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + "JPEG";
  douban.On(
      "GET", "/movies",
      lr::testing::Reply(200, R"({"movies":[{"doubanID":"123","title":"长夜",)"
                              R"("year":"2021","numEpisode":24,"countries":"中国",)"
                              R"("localCover":"/view/p123.jpg","casts":[{"name":"张三"}]}]})"));
  douban.On("GET", "/view/p123.jpg", lr::testing::Reply(200, jpeg));
  douban.On("GET", "/persons",
            lr::testing::Reply(200, R"({"count":1,"persons":[{"doubanID":"p1",)"
                                    R"("name":"王五 Wang Wu","sex":"女","birthday":"1980",)"
                                    R"("localCover":"/img/p1.jpg"}]})"));
  douban.On("GET", "/img/p1.jpg", lr::testing::Reply(200, jpeg));
  dir_.Write("share/file/celebrities.json",
             R"({"RECORDS":[{"name":"赵六","sex":"男"},{"name":"钱七","sex":"女"}]})");
  RunCase("catalogue_video", {{"LR_WORKDIR", dir_.path()}});

  const std::string video = CatalogueText("SELECT f_id FROM t_video WHERE f_name = '星际远航'");
  ASSERT_NE(video, "<none>");
  const std::string detail = CatalogueGet("/v1/video/detail?video_id=" + video);
  for (
      const std::string& want :
      {std::string(
           R"("video_play_url":[{"number":1,"name":"高清","urls":[{"name":"第1集","url":"https://play.example/1.m3u8","order":1,"seed_mark":""},{"name":"第2集","url":"https://play.example/2.m3u8","order":2,"seed_mark":""}]},{"number":2,"name":"备用","urls":[{"name":"正片","url":"https://backup.example/full.mp4","order":1,"seed_mark":""}]}])"),
       R"("actor":[{"person_id":")" + person + R"(","person_name":"张三"}])",
       std::string(R"("video_keyword":"太空,冒险")"), std::string(R"("tag_name":"硬科幻")"),
       std::string(R"("video_cover_vertical":"share/static/upload/images/video/)")}) {
    EXPECT_NE(detail.find(want), std::string::npos) << want << "\nin " << detail;
  }
  const std::string shown = server_->Get("/v1/app/video?site_id=" + site + "&keyword=星际").body;
  EXPECT_NE(shown.find("星际远航"), std::string::npos) << shown;

  const std::string article = CatalogueText("SELECT f_id FROM t_article WHERE f_name = '星海札记'");
  ASSERT_NE(article, "<none>");
  const std::string written = CatalogueGet("/v1/article/detail?article_id=" + article);
  EXPECT_NE(
      written.find(
          R"("chapters":[{"article_content":"飞船离开了港口。\n第二段。","chapter_no":"1","chapter_name":"启程"},{"article_content":"十年后，它回来了。","chapter_no":"2","chapter_name":"归来"}])"),
      std::string::npos)
      << written;
  EXPECT_NE(written.find(R"("article_author":"李四")"), std::string::npos) << written;

  // What Douban gave, saved with the cover the server stored and the cast matched in the site.
  const std::string night = CatalogueText("SELECT f_id FROM t_video WHERE f_name = '长夜'");
  ASSERT_NE(night, "<none>");
  const std::string film = CatalogueGet("/v1/video/detail?video_id=" + night);
  for (const std::string& want :
       {R"("actor":[{"person_id":")" + person + R"(","person_name":"张三"}])",
        std::string(R"("video_cover_vertical":"share/static/upload/images/video/123.jpg")")}) {
    EXPECT_NE(film.find(want), std::string::npos) << want << "\nin " << film;
  }
  EXPECT_EQ(dir_.Read("share/static/upload/images/video/123.jpg"), jpeg);
  EXPECT_EQ(CatalogueText("SELECT f_gender || ' ' || f_cover_vertical FROM t_person WHERE "
                          "f_name = '王五' AND f_site_id = ?",
                          {std::stoll(site)}),
            "2 share/static/upload/images/person/p1.jpg");
  EXPECT_EQ(CatalogueText("SELECT group_concat(f_name, ',') FROM (SELECT f_name FROM t_person "
                          "WHERE f_name IN ('赵六', '钱七') AND f_site_id = ? ORDER BY f_name)",
                          {std::stoll(site)}),
            "赵六,钱七");
  // The chapter's two pictures, one address a line, each a stored file.
  const std::string urls = CatalogueText(
      "SELECT c.f_url FROM t_picture_chapter c JOIN t_picture p ON p.f_id = "
      "c.f_picture_id WHERE p.f_name = '雪山' AND c.f_name = '日出'");
  const size_t cut = urls.find('\n');
  ASSERT_NE(cut, std::string::npos) << urls;
  for (const std::string& url : {urls.substr(0, cut), urls.substr(cut + 1)}) {
    EXPECT_EQ(dir_.Read(url).substr(0, 4), "\x89PNG") << url;
  }
}

// A category tree reordered by dragging and a category given display positions, an album filled
// with three videos whose last member is moved to the front and given a random price, areas
// imported from a workbook and an atlas category renamed with its cover kept; all read back
// through the API and the database.
TEST_F(CatalogueScreensTest, OperatorOrdersCategoriesAndAlbums) {
  CataloguePost("/v1/site/add", R"({"site_name":"分类站","site_type":1,"site_status":1})");
  const std::string site = CatalogueText("SELECT f_id FROM t_site WHERE f_site_name = '分类站'");
  for (const char* name : {"电影", "剧集", "动漫"}) {
    CataloguePost("/v1/video/categ/add", std::string(R"({"categ_name":")") + name +
                                             R"(","categ_status":1,"site_id":)" + site + "}");
  }
  const std::string film = CatalogueText("SELECT f_id FROM t_categ WHERE f_name = '电影'");
  CataloguePost("/v1/video/subcateg/add",
                R"({"categ_id":)" + film + R"(,"subcateg_name":"科幻片","subcateg_status":1})");
  for (const char* name : {"夏日一", "夏日二", "夏日三"}) {
    CataloguePost("/v1/video/add",
                  std::string(R"({"video_name":")") + name +
                      R"(","video_origin":2,"video_status":1,"video_price_type":1,)"
                      R"("site_id":)" +
                      site + "}");
  }
  // An atlas category with a cover, which its rename keeps.
  CataloguePost("/v1/picture/categ/add", R"({"categ_name":"风光","categ_cover":"share/c.png",)"
                                         R"("categ_status":1,"site_id":)" +
                                             site + "}");
  CataloguePost("/v1/video/album/add", R"({"album_name":"暑期片单","album_price_type":1,)"
                                       R"("album_status":1,"site_id":)" +
                                           site + "}");
  // The tree as first listed: the case drags its last category to the top.
  auto listed = [&] {
    return e2e::MainDbRows(dir_,
                           "SELECT f_name FROM t_categ WHERE f_module = 1 AND f_parent_id = 0 AND "
                           "f_deleted_at = 0 ORDER BY f_order, f_updated_at DESC");
  };
  const e2e::SqlRows before = listed();
  ASSERT_EQ(before.size(), 3u);
  const std::string areas =
      CatalogueWorkbook("areas.xlsx", {{"序号", "地区名称"}, {"1", "大陆"}, {"2", "香港"}});
  // The template setup leaves for the download.
  auto area_template = xlsx::WriteWorkbook("Sheet1", {{"序号", "地区名称"}});
  ASSERT_TRUE(area_template.ok());
  dir_.Write("share/file/file_template/area.xlsx", *area_template);
  RunCase("catalogue_taxonomy", {{"LR_AREA_SHEET", areas}});

  const e2e::SqlRows after = listed();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after, (e2e::SqlRows{before[2], before[0], before[1]}));
  const std::string tree = CatalogueGet("/v1/video/categ/list?site_id=" + site);
  EXPECT_LT(tree.find(after[0][0]), tree.find(after[1][0])) << tree;
  EXPECT_LT(tree.find(after[1][0]), tree.find(after[2][0])) << tree;
  EXPECT_EQ(CatalogueText("SELECT group_concat(f_order, ',') FROM (SELECT f_order FROM t_categ "
                          "WHERE f_module = 1 AND f_parent_id = 0 ORDER BY f_order)"),
            "1,2,3");
  // Top bar and home page: the bits 1 and 2, listed as both positions.
  EXPECT_EQ(CatalogueText("SELECT f_position FROM t_categ WHERE f_name = '电影'"), "3");
  const std::string both = R"("categ_position":[1,2],)";
  const size_t film_at = tree.find(R"("name":"电影")");
  ASSERT_NE(film_at, std::string::npos) << tree;
  EXPECT_EQ(tree.substr(tree.find(R"("categ_position")", film_at), both.size()), both) << tree;

  const std::string album = CatalogueText("SELECT f_id FROM t_album WHERE f_name = '暑期片单'");
  const std::string members = CatalogueGet("/v1/video/album/getvideo?album_id=" + album);
  EXPECT_NE(members.find(R"("video_name":"夏日三","video_price":"0","video_price_type":1,)"
                         R"("video_popularity":"0","video_order":"1")"),
            std::string::npos)
      << members;
  for (const char* name : {"夏日一", "夏日二"}) {
    EXPECT_NE(members.find(std::string(R"("video_name":")") + name), std::string::npos) << members;
  }
  EXPECT_EQ(CatalogueText("SELECT group_concat(f_name, ',') FROM (SELECT f_name FROM t_video_area "
                          "WHERE f_site_id = ? AND f_deleted_at = 0 ORDER BY f_name)",
                          {std::stoll(site)}),
            "大陆,香港");
  EXPECT_EQ(CatalogueText("SELECT f_cover FROM t_categ WHERE f_name = '风光摄影'"), "share/c.png");
  const std::string albums = CatalogueGet("/v1/video/album/list?site_id=" + site);
  EXPECT_NE(albums.find(R"("album_price":[10,20],"album_price_type":3)"), std::string::npos)
      << albums;
}

// The types of a category ordered and one deleted, each time as the whole table; the item forms
// offering the enabled types of the chosen category; a video saved with the type of its second
// category choice; a stored atlas holding a type that was disabled since.
TEST_F(CatalogueScreensTest, OperatorOrdersTypesAndPicksThemByCategory) {
  CataloguePost("/v1/site/add", R"({"site_name":"类型站","site_type":1,"site_status":1})");
  const std::string site = CatalogueText("SELECT f_id FROM t_site WHERE f_site_name = '类型站'");
  auto categ = [&](const std::string& module, const std::string& name) {
    CataloguePost("/v1/" + module + "/categ/add",
                  R"({"categ_name":")" + name + R"(","categ_status":1,"site_id":)" + site + "}");
    return CatalogueText("SELECT f_id FROM t_categ WHERE f_name = ?", {name});
  };
  auto types = [&](const std::string& module, const std::string& categ_id, const std::string& names,
                   int status) {
    CataloguePost("/v1/" + module + "/type/add",
                  R"({"categ_id":)" + categ_id + R"(,"type_name":")" + names +
                      R"(","type_status":)" + std::to_string(status) + R"(,"site_id":)" + site +
                      "}");
  };
  types("video", categ("video", "电影"), "动作,喜剧,科幻,爱情", 1);
  types("video", categ("video", "剧集"), "古装", 1);
  const std::string scenery = categ("picture", "风光");
  types("picture", scenery, "山水", 1);
  types("picture", scenery, "夜景", 1);
  const std::string essays = categ("article", "随笔");
  types("article", essays, "散文", 1);
  types("article", essays, "旧文", 2);
  const std::string night = CatalogueText("SELECT f_id FROM t_types WHERE f_name = '夜景'");
  CataloguePost("/v1/picture/add", R"({"picture_name":"夜色","picture_categ_id":)" + scenery +
                                       R"(,"type_ids":[)" + night +
                                       R"(],"picture_status":1,"picture_price_type":1,"site_id":)" +
                                       site + "}");
  // Disabled once the atlas holds it.
  const std::string scifi = CatalogueText("SELECT f_id FROM t_types WHERE f_name = '科幻'");
  CataloguePost("/v1/status/update", R"({"type":7,"status":2,"id":[)" + scifi + "," + night + "]}");
  CataloguePost("/v1/video/add", R"({"video_name":"无封面","video_origin":2,"video_status":1,)"
                                 R"("video_price_type":1,"site_id":)" +
                                     site + "}");
  const std::string video = CatalogueText("SELECT f_id FROM t_video WHERE f_name = '无封面'");
  ASSERT_EQ(video.size(), 10u) << video;
  RunCase("catalogue_types", {{"LR_VIDEO_ID", video}});

  EXPECT_EQ(CatalogueText("SELECT group_concat(f_name || ':' || f_order || ':' || f_status, ',') "
                          "FROM (SELECT f_name, f_order, f_status FROM t_types WHERE f_module = 1 "
                          "AND f_deleted_at = 0 ORDER BY f_categ_id, f_order)"),
            "动作:1:1,爱情:2:1,科幻:3:2,古装:1:1");
  EXPECT_NE(CatalogueText("SELECT f_deleted_at FROM t_types WHERE f_name = '喜剧'"), "0");
  EXPECT_EQ(CatalogueText("SELECT group_concat(r.f_type_name, ',') FROM t_type_relation r JOIN "
                          "t_video v ON v.f_id = r.f_res_id WHERE v.f_name = '古装片' AND "
                          "r.f_deleted_at = 0"),
            "古装");
}

}  // namespace
}  // namespace lr::browser
