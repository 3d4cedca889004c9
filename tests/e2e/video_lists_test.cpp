// The video album, area and option routes through the real binary: positions and prices as
// stored and listed, popularity of enabled members, members of another site refused, the area
// name copies in videos and persons, and the option texts of a site.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Used for rows inserted by SQL and, plus one, for the foreign site. Request bodies and queries
// write 3 themselves, so both must change together.
constexpr int64_t kListSite = 3;

// Albums, areas and options are made through the routes, while videos and persons are put straight
// into the database. That lets a test choose ids, status and popularity freely, without the rules
// of the video routes.
class VideoListsApiTest : public ManagedApiTest {
 protected:
  std::string Db(const std::string& sql, const std::vector<SqlArg>& args = {}) {
    return MainDbText(dir_, sql, args);
  }

  // An album through the API; its id.
  std::string AddAlbum(const std::string& name, const std::string& positions = "[]",
                       const std::string& prices = "[]") {
    // The add reply is only checked for success, and the id is then read back by name, so the name
    // must be unique among live albums. Positions and prices are JSON arrays given as text, for
    // example "[1,2]".
    ExpectOk(
        Post("/v1/video/album/add", R"({"album_name":")" + name + R"(","album_position":)" +
                                        positions + R"(,"album_price":)" + prices +
                                        R"(,"album_price_type":2,"album_status":1,"site_id":3})"));
    return Db("SELECT f_id FROM t_album WHERE f_name = ? AND f_deleted_at = 0", {name});
  }
  // Writes a live row with the fixed price 8 and price type 1, which the getvideo reply below
  // expects. The name follows from the id: 9001 becomes 片9001.
  void InsertVideo(int64_t id, int64_t site, int status, int64_t popularity) {
    MainDbRows(dir_,
               "INSERT INTO t_video (f_id, f_name, f_status, f_popularity, f_price, f_price_type, "
               "f_site_id, f_created_at, f_updated_at, f_deleted_at) VALUES (?, ?, ?, ?, 8, 1, ?, "
               "1, 1, 0)",
               {id, "片" + std::to_string(id), int64_t{status}, popularity, site});
  }
};

TEST_F(VideoListsApiTest, FieldRulesAndTheTokenComeFirst) {
  struct Case {
    const char* path;
    const char* body;
    long status;
    const char* message;
  };
  // No request carries a token. The first three break a field rule and get 400, so that check runs
  // first; the last has valid fields, gets past it and ends at 401.
  const std::vector<Case> cases = {
      {"/v1/video/album/add",
       R"({"album_name":"a","album_price_type":4,"album_status":1,"site_id":3})", 400,
       "invalid AddAlbumReq.AlbumPriceType: value must be inside range [1, 3]"},
      {"/v1/video/album/video_order", R"({"album_id":1,"video_id":1,"video_order":0})", 400,
       "invalid UpdateAlbumVideoOrderReq.VideoOrder: value must be greater than 0"},
      {"/v1/video/area/delete", R"({"area_id":[1,1]})", 400,
       "invalid DelAreaReq.AreaId[1]: repeated value must contain unique items"},
      {"/v1/video/option/update", R"({"site_id":3})", 401, "当前用户没有登录或者登录已失效"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Calls the server directly with just the content type, so that no token goes along.
    auto res = server_->Post(c.path, c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(res.status, c.status) << res.body;
    EXPECT_NE(res.body.find(c.message), std::string::npos) << res.body;
  }
}

TEST_F(VideoListsApiTest, AlbumsKeepTheirPositionsAndPrices) {
  const std::string both = AddAlbum("双位", "[1,2]", "[10,20]");
  const std::string none = AddAlbum("无价");
  EXPECT_EQ(Db("SELECT f_position FROM t_album WHERE f_id = ?", {std::stoll(both)}), "3");
  // An empty price list is stored as the text "null", yet the list route still answers it as [].
  EXPECT_EQ(Db("SELECT f_price FROM t_album WHERE f_id = ?", {std::stoll(none)}), "null");

  // Builds one expected list entry. The creation time is read from the database because a test
  // cannot know it beforehand. Key order and quoting matter, as the whole body is compared: ids,
  // order, counts and time are strings, status and price type are numbers.
  auto album = [&](const std::string& id, const std::string& name, const std::string& order,
                   const std::string& positions, const std::string& prices) {
    return R"({"album_id":")" + id + R"(","album_name":")" + name + R"(","album_order":")" + order +
           R"(","album_position":)" + positions +
           R"(,"album_video_count":"0","album_popularity":"0","created_at":")" +
           Db("SELECT f_created_at FROM t_album WHERE f_id = ?", {std::stoll(id)}) +
           R"(","album_status":1,"album_price":)" + prices + R"(,"album_price_type":2})";
  };
  auto res = Get("/v1/video/album/list?site_id=3");
  ASSERT_EQ(res.status, 200) << res.body;
  // New albums take the next place, 1 and then 2, and the list shows the highest place first, so
  // the album added last leads.
  EXPECT_EQ(res.body, R"({"albums":[)" + album(none, "无价", "2", "[]", "[]") + "," +
                          album(both, "双位", "1", "[1,2]", "[10,20]") + "]}");

  ExpectFailure(Post("/v1/video/album/add",
                     R"({"album_name":"双位","album_price_type":1,"album_status":1,"site_id":3})"),
                400, "REQUEST_PARAMETER_ERROR", "专辑名称已存在");
  // A move of an unknown album fails with the record-not-found text.
  ExpectFailure(
      Post(
          "/v1/video/album/update",
          R"({"album_id":987654321,"album_order":2,"album_name":"x","album_price_type":1,"album_status":1})"),
      500, "", "record not found");
  // A move to the own place ignores the name; order 0 renames.
  ExpectOk(
      Post("/v1/video/album/update",
           R"({"album_id":)" + both +
               R"(,"album_order":1,"album_name":"改名","album_price_type":1,"album_status":1})"));
  // The request has order 1, which the album already holds, so it counts as a move and 改名 is not
  // stored.
  EXPECT_EQ(Db("SELECT f_name FROM t_album WHERE f_id = ?", {std::stoll(both)}), "双位");
  ExpectOk(
      Post("/v1/video/album/update",
           R"({"album_id":)" + both +
               R"(,"album_order":0,"album_name":"改名","album_price_type":1,"album_status":1})"));
  // Joins name, position and order into one text: 改名, 0 and 1. The position fell from 3 to 0
  // because the rename sent no album_position, and order 0 left the place at 1.
  EXPECT_EQ(
      Db("SELECT f_name || f_position || f_order FROM t_album WHERE f_id = ?", {std::stoll(both)}),
      "改名01");

  ExpectOk(Post("/v1/video/album/del", R"({"album_id":[)" + none + "]}"));
  // The keyword matches the name of the deleted album and not the renamed one, so an empty list
  // shows that deleted albums are left out.
  res = Get("/v1/video/album/list?site_id=3&album_keyword=无");
  EXPECT_EQ(res.body, R"({"albums":[]})");
}

TEST_F(VideoListsApiTest, MembersOfAnAlbum) {
  const std::string id = AddAlbum("合集");
  InsertVideo(9001, kListSite, 1, 10);
  InsertVideo(9002, kListSite, 1, 5);
  // Its popularity is large so that counting it by mistake would stand out: the sum would be 1015
  // in place of 15.
  InsertVideo(9003, kListSite, 2, 1000);  // disabled
  InsertVideo(9004, kListSite + 1, 1, 1);
  ExpectOk(Post("/v1/video/album/addvideo",
                R"({"album_id":)" + id + R"(,"video_id":[9001,9002,9003]})"));

  // An item of another site links nothing, not even the good ones sent with it.
  ExpectFailure(
      Post("/v1/video/album/addvideo", R"({"album_id":)" + id + R"(,"video_id":[9001,9004]})"), 500,
      "", "albumAddRes err: album and resource do not belong to the same site");
  // Still the three links from the first call: 9001 was already linked, and 9004 made the second
  // call fail.
  EXPECT_EQ(Db("SELECT COUNT(*) FROM t_album_collection WHERE f_deleted_at = 0"), "3");

  auto list = Get("/v1/video/album/list?site_id=3");
  // The two figures follow different rules: the count includes the disabled video, while the
  // popularity adds only the enabled ones, 10 + 5.
  EXPECT_NE(list.body.find(R"("album_video_count":"3","album_popularity":"15")"), std::string::npos)
      << list.body;

  // Putting 9003 in place 1 leaves 9001 in place 2, which the reply below shows as video_order.
  ExpectOk(Post("/v1/video/album/video_order",
                R"({"album_id":)" + id + R"(,"video_id":9003,"video_order":1})"));
  auto one = Get("/v1/video/album/getvideo?album_id=" + id + "&video_id=9001");
  ASSERT_EQ(one.status, 200) << one.body;
  EXPECT_EQ(one.body, R"({"videos":[{"video_id":"9001","video_name":"片9001","video_price":"8",)"
                      R"("video_price_type":1,"video_popularity":"10","video_order":"2"}]})");
  // The id has a letter o in the middle. It must be refused as a whole, not read as 9 up to the
  // first wrong character.
  ExpectFailure(Get("/v1/video/album/getvideo?album_id=" + id + "&video_id=9o01"), 400,
                "REQUEST_PARAMETER_ERROR", "无效的影片ID");

  ExpectOk(Post("/v1/video/album/delvideo", R"({"album_id":)" + id + R"(,"video_id":[9003]})"));
  // Without a video_id the route answers the members of the album. Finding 9002 shows that the
  // removal took out one link and did not empty the album.
  auto all = Get("/v1/video/album/getvideo?album_id=" + id);
  EXPECT_EQ(all.body.find("9003"), std::string::npos) << all.body;
  EXPECT_NE(all.body.find("9002"), std::string::npos) << all.body;
}

TEST_F(VideoListsApiTest, AreaNamesReachTheirVideosAndPersons) {
  ExpectOk(Post("/v1/video/area/add", R"({"area_name":"大陆","site_id":3})"));
  ExpectOk(Post("/v1/video/area/add", R"({"area_name":"香港","site_id":3})"));
  const std::string id = Db("SELECT f_id FROM t_video_area WHERE f_name = '大陆'");
  // The video is disabled, but it still has to follow the rename and count in area_video_count.
  InsertVideo(9101, kListSite, 2, 0);
  // Sets the area id together with the copied name, so there is an old copy for the rename to
  // replace.
  MainDbRows(dir_, "UPDATE t_video SET f_area_id = ?, f_area = '大陆' WHERE f_id = 9101",
             {std::stoll(id)});
  MainDbRows(dir_,
             "INSERT INTO t_person (f_id, f_name, f_site_id, f_area_id, f_area_name, "
             "f_created_at, f_updated_at, f_deleted_at) VALUES (9201, '某人', 3, ?, '大陆', 1, 1, "
             "0)",
             {std::stoll(id)});

  // The name belongs to the second area of the same site, so the rename is refused and the copies
  // stay as they are until the next call.
  ExpectFailure(Post("/v1/video/area/update", R"({"area_id":)" + id + R"(,"area_name":"香港"})"),
                400, "REQUEST_PARAMETER_ERROR", "地区名称已存在");
  ExpectOk(Post("/v1/video/area/update", R"({"area_id":)" + id + R"(,"area_name":"内地"})"));
  EXPECT_EQ(Db("SELECT f_area FROM t_video WHERE f_id = 9101"), "内地");
  EXPECT_EQ(Db("SELECT f_area_name FROM t_person WHERE f_id = 9201"), "内地");

  auto list = Get("/v1/video/area/list?site_id=3");
  ASSERT_EQ(list.status, 200) << list.body;
  const std::string hk = Db("SELECT f_id FROM t_video_area WHERE f_name = '香港'");
  // As with albums, the higher place comes first: 香港 at 2, then the renamed area at 1 with its one
  // video and one person.
  EXPECT_EQ(list.body, R"({"areas":[{"area_id":")" + hk +
                           R"(","area_name":"香港","area_order":"2","area_video_count":"0",)"
                           R"("area_person_count":"0"},{"area_id":")" +
                           id +
                           R"(","area_name":"内地","area_order":"1","area_video_count":"1",)"
                           R"("area_person_count":"1"}]})");

  ExpectOk(Post("/v1/video/area/delete", R"({"area_id":[)" + id + "]}"));
  // Joining with NULL gives NULL in SQL, so IFNULL turns a missing name into visible text.
  // Expected are id 0 and a NULL name, not an empty one.
  EXPECT_EQ(
      Db("SELECT f_area_id || '/' || IFNULL(f_area, '<null>') FROM t_video WHERE f_id = 9101"),
      "0/<null>");
  // The person row itself must survive the delete of its area; only the two area columns are
  // cleared.
  EXPECT_EQ(Db("SELECT f_area_id || '/' || IFNULL(f_area_name, '<null>') FROM t_person WHERE "
               "f_id = 9201"),
            "0/<null>");
}

TEST_F(VideoListsApiTest, OptionTextsOfASite) {
  // A site without stored options answers two empty texts and not an error.
  auto res = Get("/v1/video/option?site_id=42");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, R"({"year":"","lang":""})");

  ExpectOk(
      Post("/v1/video/option/update", R"({"year":"2022, 2021","lang":"中文,英文","site_id":42})"));
  // An update replaces both texts. The empty year clears the earlier one and does not mean "leave
  // unchanged".
  ExpectOk(Post("/v1/video/option/update", R"({"year":"","lang":"中文","site_id":42})"));
  res = Get("/v1/video/option?site_id=42");
  EXPECT_EQ(res.body, R"({"year":"","lang":"中文"})");
  // The count has no f_deleted_at filter, so two updates of two texts must leave two rows in
  // total, with no old ones marked as deleted.
  EXPECT_EQ(Db("SELECT COUNT(*) FROM t_video_option WHERE f_site_id = 42"), "2");
}

}  // namespace
}  // namespace lr::e2e
