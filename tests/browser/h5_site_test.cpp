#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/browser/browser_case.h"
#include "tests/browser/h5_seed.h"
#include "tests/e2e/harness/main_db.h"

namespace lr::browser {
namespace {

// The catalogue the viewer meets: one site each for videos, atlases and articles, a published
// template naming them and an advertising library.
constexpr int64_t kH5VideoSite = 11, kH5ArticleSite = 12, kH5PictureSite = 13, kH5AdvLib = 21;
constexpr int64_t kH5Template = 31, kH5Video = 51, kH5Atlas = 81, kH5Article = 91;

void H5Seed(const e2e::Workdir& dir) {
  auto run = [&](const std::string& sql, const std::vector<e2e::SqlArg>& args = {}) {
    e2e::MainDbRows(dir, sql, args);
  };
  // The home page of the shipped style and the module, list and detail pages the viewer meets.
  const std::string design =
      H5Design(R"("video_site_id":"11","article_site_id":"12","picture_site_id":"13",)"
               R"("adv_lib_id":"21")",
               R"({"id":"home","kind":"home","name":"首页","components":[)"
               R"({"id":"s","type":"search_bar","placeholder":"搜索影片、演员"},)"
               R"({"id":"c","type":"carousel_ad","height":160,"interval":4},)"
               R"({"id":"n","type":"category_nav","module":"video","count":10,"columns":5},)"
               R"({"id":"g","type":"video_grid","title":"最新上线","source":"latest",)"
               R"("category_id":"0","album_id":"0","count":6,"columns":3},)"
               R"({"id":"h","type":"video_list","title":"热播榜","source":"hottest",)"
               R"("category_id":"0","album_id":"0","count":5},)"
               R"({"id":"p","type":"person_row","title":"热门明星","count":10}]},)"
               R"({"id":"vh","kind":"video_home","name":"影视","components":[)"
               R"({"id":"vh1","type":"text_block","text":"周末放映厅","align":"center",)"
               R"("size":16,"color":""},)"
               R"({"id":"vh2","type":"video_grid","title":"影视精选","source":"hottest",)"
               R"("category_id":"0","album_id":"0","count":6,"columns":3}]},)"
               R"({"id":"vl","kind":"video_list","name":"影视列表","components":[)"
               R"({"id":"vl1","type":"text_block","text":"本周必看","align":"left","size":14,)"
               R"("color":""}]},)"
               R"({"id":"vd","kind":"video_detail","name":"影视详情","components":[)"
               R"({"id":"vd1","type":"video_list","title":"大家都在看","source":"latest",)"
               R"("category_id":"0","album_id":"0","count":5}]},)"
               R"({"id":"atlas","kind":"atlas_home","name":"图集","components":[)"
               R"({"id":"a","type":"atlas_grid","title":"精选图集","category_id":"0","count":6,)"
               R"("columns":2}]},)"
               R"({"id":"al","kind":"atlas_list","name":"图集列表","components":[)"
               R"({"id":"al1","type":"text_block","text":"风光专区","align":"left","size":14,)"
               R"("color":""}]},)"
               R"({"id":"ad","kind":"atlas_detail","name":"图集详情","components":[)"
               R"({"id":"ad1","type":"text_block","text":"摄影师原创作品","align":"left",)"
               R"("size":14,"color":""}]},)"
               R"({"id":"tl","kind":"article_list","name":"小说列表","components":[)"
               R"({"id":"tl1","type":"text_block","text":"科幻书单","align":"left","size":14,)"
               R"("color":""}]},)"
               R"({"id":"td","kind":"article_detail","name":"小说详情","components":[)"
               R"({"id":"td1","type":"article_list","title":"同类好书","category_id":"0",)"
               R"("count":5}]})");
  run("INSERT INTO t_template (f_id, f_name, f_type, f_style, f_video_site_id, f_article_site_id, "
      "f_picture_site_id, f_adv_lib_id, f_create_admin_id, f_data, f_publish_status, f_status, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES (?, '周末影院', 1, 'style1', ?, ?, ?, ?, "
      "1, ?, 2, 1, 1, 1, 0)",
      {kH5Template, kH5VideoSite, kH5ArticleSite, kH5PictureSite, kH5AdvLib, design});
  run("INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, f_status, "
      "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(41, 1, '电影', '', 0, 9, 1, ?, 3, 1, 1, 0), (42, 2, '风光', '', 0, 1, 1, ?, 3, 1, 1, 0), "
      "(43, 3, '科幻小说', '', 0, 1, 1, ?, 3, 1, 1, 0)",
      {kH5VideoSite, kH5PictureSite, kH5ArticleSite});
  const std::string play =
      R"([{"number":1,"name":"高清","urls":[{"name":"正片","url":"/share/static/hls/index.m3u8","order":1}]}])";
  run("INSERT INTO t_video (f_id, f_name, f_categ_id, f_categ_name, f_introduction, "
      "f_cover_vertical, f_cover_horizontal, f_status, f_area, f_year, f_lang, f_actors, "
      "f_play_url, f_price, f_price_type, f_site_id, f_popularity, f_score, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES "
      "(?, '星际远航', 41, '电影', '一艘飞船的远航。', 'resource/images/bg.jpg', '', 1, '中国', "
      "'2024', '国语', '李明', ?, 0, 1, ?, 500, 83, 200, 200, 0), "
      "(52, '海底两万里', 41, '电影', '', 'resource/images/bg.jpg', '', 1, '法国', '1954', '', "
      "'', '[]', 0, 1, ?, 10, 70, 100, 100, 0)",
      {kH5Video, play, kH5VideoSite, kH5VideoSite});
  // The person search asks every one of the three names to hold the word.
  run("INSERT INTO t_person (f_id, f_name, f_name_alias, f_name_eng, f_status, f_site_id, "
      "f_introduction, f_created_at, f_updated_at, f_deleted_at) VALUES (61, '李明', '小李明', "
      "'李明 Li Ming', 1, ?, '演员。', 1, 1, 0)",
      {kH5VideoSite});
  run("INSERT INTO t_video_person (f_id, f_video_id, f_person_id, f_person_name, f_type, "
      "f_site_id, f_created_at, f_updated_at, f_deleted_at) VALUES (62, ?, 61, '李明', 1, ?, 1, "
      "1, 0)",
      {kH5Video, kH5VideoSite});
  run("INSERT INTO t_role (f_id, f_name, f_video_id, f_video_name, f_person_id, f_status, "
      "f_site_id, f_created_at, f_updated_at, f_deleted_at) VALUES (71, '船长', ?, '星际远航', "
      "61, 1, ?, 1, 1, 0)",
      {kH5Video, kH5VideoSite});
  run("INSERT INTO t_picture (f_id, f_name, f_categ_id, f_categ_name, f_status, f_price_type, "
      "f_site_id, f_chapter_count, f_cover_vertical, f_created_at, f_updated_at, f_deleted_at) "
      "VALUES (?, '雪山日出', 42, '风光', 1, 1, ?, 2, 'resource/images/bg.jpg', 1, 1, 0)",
      {kH5Atlas, kH5PictureSite});
  run("INSERT INTO t_picture_chapter (f_id, f_picture_id, f_name, f_number, f_url, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES (82, ?, '晨光', 1, 'resource/images/bg.jpg', 1, 1, 0), "
      "(83, ?, '云海', 2, 'resource/images/style1.png', 1, 1, 0)",
      {kH5Atlas, kH5Atlas});
  run("INSERT INTO t_article (f_id, f_name, f_categ_id, f_categ_name, f_author, f_status, "
      "f_price_type, f_site_id, f_chapter_count, f_introduction, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (?, '群星之间', 43, '科幻小说', '王五', 1, 1, ?, 2, '一部小说。', 1, "
      "1, 0)",
      {kH5Article, kH5ArticleSite});
  run("INSERT INTO t_article_chapter (f_id, f_article_id, f_name, f_number, f_url, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES (92, ?, '第一章 启程', 1, ?, 1, 1, 0), "
      "(93, ?, '第二章 风暴', 2, '风暴来临的那天，港口安静得出奇。', 1, 1, 0)",
      {kH5Article, "清晨，飞船离开了港口。\n他们向群星进发。", kH5Article});
  // A carousel advertisement on the home page and one before playback.
  run("INSERT INTO t_advertising (f_id, f_type, f_order, f_name, f_library_id, f_image_type, "
      "f_image, f_world_style, f_show_position, f_show_time, f_jump_addr, f_status, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(1101, 3, 1, '新片速递', ?, 1, 'resource/images/轮播广告-推荐.jpg', '', '[1001]', 5, '', "
      "1, 1, 1, 0), "
      "(1102, 6, 1, '片头广告', ?, 1, 'resource/images/播放前广告.jpg', '', '[1006]', 30, '', "
      "1, 1, 1, 0)",
      {kH5AdvLib, kH5AdvLib});
}

// What the catalogue may hold that the site must not hand on: a harvested video whose first line
// plays a script and whose cast names a person the catalogue lacks (id 0), an advertisement whose
// jump looks like a path of this site but names another host, one whose jump is a script; and a
// home page whose blocks still lack a category or a site, which only the editor's canvas explains.
constexpr int64_t kH5HarvestTemplate = 32, kH5HarvestAdvLib = 22, kH5Harvested = 53;

void H5SeedHarvested(const e2e::Workdir& dir) {
  auto run = [&](const std::string& sql, const std::vector<e2e::SqlArg>& args = {}) {
    e2e::MainDbRows(dir, sql, args);
  };
  const std::string design =
      H5Design(R"("video_site_id":"11","article_site_id":"0","picture_site_id":"0",)"
               R"("adv_lib_id":"22")",
               R"({"id":"home","kind":"home","name":"首页","components":[)"
               R"({"id":"c","type":"carousel_ad","height":160,"interval":4},)"
               R"({"id":"b","type":"banner_ad","height":90},)"
               R"({"id":"g","type":"video_grid","title":"最新上线","source":"latest",)"
               R"("category_id":"0","album_id":"0","count":6,"columns":3},)"
               R"({"id":"k","type":"video_grid","title":"分类精选","source":"category",)"
               R"("category_id":"0","album_id":"0","count":6,"columns":3},)"
               R"({"id":"a","type":"atlas_grid","title":"精选图集","category_id":"0","count":6,)"
               R"("columns":2}]})");
  run("INSERT INTO t_template (f_id, f_name, f_type, f_style, f_video_site_id, f_article_site_id, "
      "f_picture_site_id, f_adv_lib_id, f_create_admin_id, f_data, f_publish_status, f_status, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES (?, '边境影院', 1, 'style1', ?, 0, 0, ?, "
      "1, ?, 2, 1, 1, 1, 0)",
      {kH5HarvestTemplate, kH5VideoSite, kH5HarvestAdvLib, design});
  run("INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, f_status, "
      "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(41, 1, '电影', '', 0, 9, 1, ?, 3, 1, 1, 0)",
      {kH5VideoSite});
  const std::string play =
      R"([{"number":1,"name":"线路一","urls":[{"name":"第1集","url":"javascript:document.title='x'","order":1}]},)"
      R"({"number":2,"name":"线路二","urls":[{"name":"正片","url":"http://127.0.0.7:9/film.mp4","order":1},)"
      R"({"name":"花絮","url":"data:video/mp4;base64,AAAA","order":2}]}])";
  run("INSERT INTO t_video (f_id, f_name, f_categ_id, f_categ_name, f_introduction, "
      "f_cover_vertical, f_cover_horizontal, f_status, f_area, f_year, f_lang, f_actors, "
      "f_play_url, f_price, f_price_type, f_site_id, f_popularity, f_score, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES (?, '边境追踪', 41, '电影', '', "
      "'resource/images/bg.jpg', '', 1, '中国', '2023', '国语', '李明,张三', ?, 0, 1, ?, 5, 75, "
      "300, 300, 0)",
      {kH5Harvested, play, kH5VideoSite});
  run("INSERT INTO t_person (f_id, f_name, f_name_alias, f_name_eng, f_status, f_site_id, "
      "f_introduction, f_created_at, f_updated_at, f_deleted_at) VALUES (61, '李明', '', '', 1, "
      "?, '', 1, 1, 0)",
      {kH5VideoSite});
  run("INSERT INTO t_video_person (f_id, f_video_id, f_person_id, f_person_name, f_type, "
      "f_site_id, f_created_at, f_updated_at, f_deleted_at) VALUES (63, ?, 61, '李明', 1, ?, 1, "
      "1, 0), (64, ?, 0, '张三', 1, ?, 1, 1, 0)",
      {kH5Harvested, kH5VideoSite, kH5Harvested, kH5VideoSite});
  run("INSERT INTO t_advertising (f_id, f_type, f_order, f_name, f_library_id, f_image_type, "
      "f_image, f_world_style, f_show_position, f_show_time, f_jump_addr, f_status, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(1201, 3, 1, '跨站特卖', ?, 1, 'resource/images/轮播广告-推荐.jpg', '', '[1001]', 5, "
      "'//127.0.0.7:9/x', 1, 1, 1, 0), "
      "(1202, 8, 1, '会员专栏', ?, 3, '限时会员', '', '[1001]', 5, ?, 1, 1, 1, 0)",
      {kH5HarvestAdvLib, kH5HarvestAdvLib, std::string("javascript:document.title='x'")});
}

// A phone's first visit to a site made from the shipped style: its video list page holds a grid
// naming no category, two categories hold a film and an anime, an atlas chapter holds three
// uploaded pictures (one address a line) and the library a pop-up but no start advertisement.
constexpr int64_t kH5PhoneTemplate = 33, kH5PhoneAdvLib = 23, kH5PhoneAtlas = 84;

void H5SeedPhone(const e2e::Workdir& dir) {
  auto run = [&](const std::string& sql, const std::vector<e2e::SqlArg>& args = {}) {
    e2e::MainDbRows(dir, sql, args);
  };
  const std::string design =
      H5Design(R"("video_site_id":"11","article_site_id":"0","picture_site_id":"13",)"
               R"("adv_lib_id":"23")",
               R"({"id":"home","kind":"home","name":"首页","components":[)"
               R"({"id":"g","type":"video_grid","title":"最新上线","source":"latest",)"
               R"("category_id":"0","album_id":"0","count":6,"columns":3}]},)"
               R"({"id":"video-list","kind":"video_list","name":"影视列表","components":[)"
               R"({"id":"video-list-grid","type":"video_grid","title":"全部","source":"latest",)"
               R"("category_id":"0","album_id":"0","count":30,"columns":3}]})");
  run("INSERT INTO t_template (f_id, f_name, f_type, f_style, f_video_site_id, f_article_site_id, "
      "f_picture_site_id, f_adv_lib_id, f_create_admin_id, f_data, f_publish_status, f_status, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES (?, '掌上影院', 1, 'style1', ?, 0, ?, ?, "
      "1, ?, 2, 1, 1, 1, 0)",
      {kH5PhoneTemplate, kH5VideoSite, kH5PictureSite, kH5PhoneAdvLib, design});
  run("INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, f_status, "
      "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(41, 1, '电影', '', 0, 9, 1, ?, 3, 1, 1, 0), (44, 1, '动漫', '', 0, 8, 1, ?, 3, 1, 1, 0), "
      "(42, 2, '风光', '', 0, 1, 1, ?, 3, 1, 1, 0)",
      {kH5VideoSite, kH5VideoSite, kH5PictureSite});
  run("INSERT INTO t_video (f_id, f_name, f_categ_id, f_categ_name, f_introduction, "
      "f_cover_vertical, f_cover_horizontal, f_status, f_area, f_year, f_lang, f_actors, "
      "f_play_url, f_price, f_price_type, f_site_id, f_popularity, f_score, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES "
      "(51, '星际远航', 41, '电影', '', 'resource/images/bg.jpg', '', 1, '中国', '2024', '', '', "
      "'[]', 0, 1, ?, 5, 80, 100, 100, 0), "
      "(54, '机甲少年', 44, '动漫', '', 'resource/images/bg.jpg', '', 1, '日本', '2025', '', '', "
      "'[]', 0, 1, ?, 9, 90, 300, 300, 0)",
      {kH5VideoSite, kH5VideoSite});
  run("INSERT INTO t_picture (f_id, f_name, f_categ_id, f_categ_name, f_status, f_price_type, "
      "f_site_id, f_chapter_count, f_picture_count, f_cover_vertical, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (?, '山间四季', 42, '风光', 1, 1, ?, 1, 3, 'resource/images/bg.jpg', "
      "1, "
      "1, 0)",
      {kH5PhoneAtlas, kH5PictureSite});
  run("INSERT INTO t_picture_chapter (f_id, f_picture_id, f_name, f_number, f_url, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES (85, ?, '春', 1, ?, 1, 1, 0)",
      {kH5PhoneAtlas, std::string("resource/images/bg.jpg\nresource/images/style1.png\n"
                                  "resource/images/轮播广告-推荐.jpg")});
  run("INSERT INTO t_advertising (f_id, f_type, f_order, f_name, f_library_id, f_image_type, "
      "f_image, f_world_style, f_show_position, f_show_time, f_jump_addr, f_status, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(1301, 2, 1, '新人福利', ?, 1, 'resource/images/轮播广告-推荐.jpg', '', '[]', 5, '', 1, 1, "
      "1, 0)",
      {kH5PhoneAdvLib});
}

std::string H5Counts(const e2e::Workdir& dir, int64_t id, int module) {
  return e2e::MainDbText(dir,
                         "SELECT f_pop_view || ' ' || f_pop_like || ' ' || f_pop_collection || "
                         "' ' || f_pop_share_count FROM t_extra WHERE f_res_id = ? AND "
                         "f_module = ? AND f_deleted_at = 0",
                         {id, static_cast<int64_t>(module)});
}

class H5SiteTest : public StaticFolderTest {};

// A viewer on a phone opens the site from the published template, searches, watches an HLS line,
// likes, keeps and shares the video, opens an atlas and reads an article; each opening counts one
// view, each action one count, and the favourite is still there after a reload.
TEST_F(H5SiteTest, ViewerBrowsesWatchesAndReads) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "no ffmpeg";
    GTEST_SKIP() << "no ffmpeg (./scripts/setup --with-servers)";
  }
  ASSERT_TRUE(H5MakeHls(dir_.File("share/static/hls")));
  H5Seed(dir_);
  RunCase("h5_site", {{"LR_H5_TEMPLATE", std::to_string(kH5Template)}});
  EXPECT_EQ(H5Counts(dir_, kH5Video, 1), "1 1 1 1") << "views likes collections shares";
  EXPECT_EQ(H5Counts(dir_, kH5Atlas, 2), "1 0 0 0");
  EXPECT_EQ(H5Counts(dir_, kH5Article, 3), "2 0 0 0") << "the article page opened twice";
  EXPECT_EQ(e2e::MainDbText(dir_, "SELECT f_popularity FROM t_video WHERE f_id = ?", {kH5Video}),
            "801")
      << "500 seeded, one view, a like, a collection and a share at 100 each";
}

// A viewer meets a harvested video and the advertisements of a library as stored: only the http
// episode plays, the harvested cast member is a name, an advertisement for another host opens in a
// tab of its own and one holding a script does nothing; the home page leaves out the blocks the
// editor's canvas explains; and an address without a template says where to find one.
TEST_F(H5SiteTest, ViewerMeetsOnlyWhatTheSiteMayHandOn) {
  H5SeedHarvested(dir_);
  RunCase("h5_harvested", {{"LR_H5_TEMPLATE", std::to_string(kH5HarvestTemplate)},
                           {"LR_H5_VIDEO", std::to_string(kH5Harvested)}});
}

// On a phone: the pop-up advertisement opens on the home page though the library has no start
// advertisement, a category page shows that category's videos only, and an atlas chapter of three
// pictures swipes through all three.
TEST_F(H5SiteTest, ViewerOnAPhoneSeesEachKindAndPicture) {
  H5SeedPhone(dir_);
  RunCase("h5_phone", {{"LR_H5_TEMPLATE", std::to_string(kH5PhoneTemplate)},
                       {"LR_H5_ATLAS", std::to_string(kH5PhoneAtlas)}});
}

}  // namespace
}  // namespace lr::browser
