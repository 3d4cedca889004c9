// The atlas routes through the real binary: the checks the field rules cannot make, the counts
// the list derives from the chapters, the stored star, the duplicate rule with and without the
// category criterion, a refused add that leaves nothing behind, and the delete of no atlas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Atlases, their types, albums and categories are managed over HTTP while the main database is
// read, and sometimes seeded, directly. Refusals are followed by row counts where a partial write
// could go unnoticed. Seeded categories carry module 2, the value the picture routes work with.
// Request bodies are assembled as text, so the fragments passed to the helpers have to be valid
// JSON members.
class PictureApiTest : public ManagedApiTest {
 protected:
  std::string Count(const std::string& table) {
    // Rows marked as deleted are left out, so "0" means no live row, not necessarily an empty
    // table.
    return MainDbText(dir_, "SELECT COUNT(*) FROM " + table + " WHERE f_deleted_at = 0");
  }
  // An add body in site 1; extra is spliced in as further JSON members.
  static std::string AddBody(const std::string& name, const std::string& extra) {
    // The comma before extra is supplied here, so callers pass members without a leading one.
    // Status is fixed at 1; a test that needs another status writes its own body.
    return R"({"picture_name":")" + name +
           R"(","picture_status":1,"picture_price_type":1,"site_id":1)" +
           (extra.empty() ? "" : "," + extra) + "}";
  }
};

TEST_F(PictureApiTest, AddChecksChaptersCountsImagesAndStoresTheStar) {
  std::string many = "u";
  // One address plus a hundred more makes 101, one past the limit. The doubled backslash puts a
  // backslash and an n into the JSON, which become a line break when it is parsed.
  for (int i = 1; i < 101; ++i) many += "\\nu";
  ExpectFailure(
      Post("/v1/picture/add",
           AddBody("p", R"("chapters":[{"chapter_no":1,"picture_url":")" + many + "\"}]")),
      400, "REQUEST_PARAMETER_ERROR", "单个章节最多可添加100张图片");

  // Addresses are separated by line breaks. The second chapter ends with one, and the empty piece
  // after it counts too, so the list is expected to report 2 + 2 = 4 pictures.
  const std::string chapters =
      R"("chapters":[{"chapter_no":1,"picture_url":"a\nb"},{"chapter_no":2,"picture_url":"c\n"}])";
  // 5.01 is just over the limit of 5. Chapters, keywords and a tag are sent along so that the six
  // tables below would show rows if writing began before the star was checked.
  auto bad_star =
      Post("/v1/picture/add",
           AddBody("p", chapters + R"(,"picture_pop_add_star":5.01,"picture_keyword":"x,y",)"
                                   R"("picture_tags":[{"tag_id":1,"tag_name":"t"}])"));
  ExpectFailure(bad_star, 400, "REQUEST_PARAMETER_ERROR", "无效的星级");
  for (const char* table : {"t_picture", "t_picture_chapter", "t_keyword", "t_tag_relation",
                            "t_type_relation", "t_extra"}) {
    EXPECT_EQ(Count(table), "0") << table << " after a refused add";
  }

  auto ok = Post("/v1/picture/add", AddBody("p", chapters + R"(,"picture_pop_add_star":4.7)"));
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.body, "{}");
  auto list = Get("/v1/picture/list?site_id=1");
  ASSERT_EQ(list.status, 200) << list.body;
  // The counts are quoted because protobuf JSON writes 64-bit integers as strings.
  EXPECT_NE(list.body.find(R"("picture_chapter_count":"2","picture_count":"4")"), std::string::npos)
      << list.body;
  EXPECT_NE(list.body.find(R"("picture_album":[])"), std::string::npos) << list.body;
  const std::string id = MainDbText(dir_, "SELECT f_id FROM t_picture");
  auto detail = Get("/v1/picture/detail?picture_id=" + id);
  ASSERT_EQ(detail.status, 200) << detail.body;
  // The comma after 4.7 is part of the search, so a longer decimal such as 4.70001 would not
  // match.
  EXPECT_NE(detail.body.find(R"("picture_pop_add_star":4.7,)"), std::string::npos) << detail.body;
  // Compares where the two members start in the text, which pins their order in the reply.
  EXPECT_LT(detail.body.find(R"("file_type":)"), detail.body.find(R"("chapters":)"));
  // Stored in tenths. 4.7 has no exact binary form, so this also guards against the product being
  // cut down to 46.
  EXPECT_EQ(MainDbText(dir_, "SELECT f_pop_add_star FROM t_extra"), "47");
}

TEST_F(PictureApiTest, DuplicateRuleFollowsTheCategorySetting) {
  // The categories are inserted directly with known ids, so the adds below can name 71 and 72
  // without looking them up.
  for (const char* sql :
       {"INSERT INTO t_categ (f_id, f_module, f_name, f_parent_id, f_order, f_status, f_site_id, "
        "f_position, f_created_at, f_updated_at, f_deleted_at) VALUES (71, 2, 'A', 0, 1, 1, 1, 0, "
        "0, 0, 0)",
        "INSERT INTO t_categ (f_id, f_module, f_name, f_parent_id, f_order, f_status, f_site_id, "
        "f_position, f_created_at, f_updated_at, f_deleted_at) VALUES (72, 2, 'B', 0, 2, 1, 1, 0, "
        "0, 0, 0)"}) {
    MainDbRows(dir_, sql);
  }
  ASSERT_EQ(Post("/v1/picture/add", AddBody("same", R"("picture_categ_id":71)")).status, 200);
  // Without a setting the name alone decides, so another category does not help.
  ExpectFailure(Post("/v1/picture/add", AddBody("same", R"("picture_categ_id":72)")), 400,
                "REQUEST_PARAMETER_ERROR", "图集已存在");
  EXPECT_EQ(Count("t_picture"), "1");

  // Criterion 1 brings in the category: "same" is now accepted under 72 although 71 has it, and a
  // second one under 72 is refused.
  auto set = Post("/v1/system/collect/atlas/create", R"({"put_rule":[1]})");
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(Post("/v1/picture/add", AddBody("same", R"("picture_categ_id":72)")).status, 200);
  ExpectFailure(Post("/v1/picture/add", AddBody("same", R"("picture_categ_id":72)")), 400,
                "REQUEST_PARAMETER_ERROR", "图集已存在");
}

TEST_F(PictureApiTest, ListRulesSortAndDeleteOfNoAtlas) {
  // 501 is the first value past the limit. The refusal comes from the field rules, hence its own
  // reason and English message.
  ExpectFailure(Get("/v1/picture/list?site_id=1&limit=501"), 400, "VALIDATOR",
                "invalid PictureListReq.Limit: value must be less than or equal to 500");
  // Flag 1 makes the added total count, so the two atlases end up with popularity 9 and 1.
  for (auto [name, pop] : {std::pair{"hi", 9}, std::pair{"lo", 1}}) {
    ASSERT_EQ(Post("/v1/picture/add",
                   AddBody(name, R"("picture_pop_compensated":1,"picture_pop_add_total":)" +
                                     std::to_string(pop)))
                  .status,
              200);
  }
  auto list = Get("/v1/picture/list?site_id=1&sort=popularity&order=DESC");
  ASSERT_EQ(list.status, 200) << list.body;
  // The request says DESC, yet the expected order is lo (1) before hi (9). Clients see this order,
  // so a change to the sorting will show here.
  EXPECT_LT(list.body.find("\"lo\""), list.body.find("\"hi\"")) << "ascending: " << list.body;
  EXPECT_NE(list.body.find(R"("total":2)"), std::string::npos) << list.body;

  // Deleting an unknown id is an error for atlases, with an empty reason and the ids listed in the
  // message.
  ExpectFailure(Post("/v1/picture/del", R"({"picture_id":[123]})"), 500, "",
                "delete picture err: pictureId not exist, pictureIds: [123]");
}

TEST_F(PictureApiTest, TypesTakeConsecutivePositionsAndRefuseTakenNames) {
  MainDbRows(dir_,
             "INSERT INTO t_categ (f_id, f_module, f_name, f_parent_id, f_order, f_status, "
             "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES (71, 2, 'A', "
             "0, 1, 1, 1, 0, 0, 0, 0)");
  auto add = [&](const std::string& names, int order) {
    return Post("/v1/picture/type/add",
                R"({"categ_id":71,"type_status":1,"site_id":1,"type_order":)" +
                    std::to_string(order) + R"(,"type_name":")" + names + R"("})");
  };
  ASSERT_EQ(add("x", 4).status, 200);
  // Order 0 asks for the next free places. The comma-separated names become three types after the
  // highest position, 4, and take 5, 6 and 7 in the order given.
  ASSERT_EQ(add("a,b,c", 0).status, 200);
  auto rows =
      MainDbRows(dir_, "SELECT f_name, f_order FROM t_types WHERE f_module = 2 ORDER BY f_order");
  // Stops the test if a row is missing, since the lines below index into rows.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"a", "5"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"b", "6"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"c", "7"}));
  ExpectFailure(add("a,b,c", 0), 400, "REQUEST_PARAMETER_ERROR", "类型名称已经存在");

  // The count is of the enabled atlases linked to the type.
  const std::string type_id =
      rows[1][0].empty() ? "" : MainDbText(dir_, "SELECT f_id FROM t_types WHERE f_name = 'a'");
  ASSERT_EQ(Post("/v1/picture/add", AddBody("p", R"("type_ids":[)" + type_id + "]")).status, 200);
  // Written out by hand because AddBody fixes the status at 1. This atlas has status 2 and the
  // same type, so the type's count must stay at 1.
  ASSERT_EQ(Post("/v1/picture/add",
                 R"({"picture_name":"q","picture_status":2,"picture_price_type":1,"site_id":1,)"
                 R"("type_ids":[)" +
                     type_id + "]}")
                .status,
            200);
  auto list = Get("/v1/picture/type/list?site_id=1");
  ASSERT_EQ(list.status, 200) << list.body;
  EXPECT_NE(list.body.find(R"("name":"a","type_order":"5","type_picture_count":"1")"),
            std::string::npos)
      << list.body;
}

TEST_F(PictureApiTest, AlbumsNamesPricesMovesAndMemberIds) {
  auto add = [&](const std::string& name) {
    return Post(
        "/v1/picture/album/add",
        R"({"album_name":")" + name + R"(","album_price_type":1,"album_status":1,"site_id":1})");
  };
  // Five adds without a position take the places 1 to 5, the starting point for the move below.
  for (const char* name : {"a1", "a2", "a3", "a4", "a5"}) ASSERT_EQ(add(name).status, 200);
  ExpectFailure(add("a1"), 400, "REQUEST_PARAMETER_ERROR", "专辑名称已存在");
  // No price was sent, and the column reads as null; the list must still answer with an empty
  // array for it.
  EXPECT_EQ(MainDbText(dir_, "SELECT f_price FROM t_album WHERE f_name = 'a1'"), "null");
  auto list = Get("/v1/picture/album/list?site_id=1");
  ASSERT_EQ(list.status, 200) << list.body;
  EXPECT_NE(list.body.find(R"("album_price":[])"), std::string::npos) << list.body;

  const std::string first = MainDbText(dir_, "SELECT f_id FROM t_album WHERE f_name = 'a1'");
  // Moves a1 from 1 to 3. a2 and a3 step up to 1 and 2, while a4 and a5 keep their places.
  ASSERT_EQ(Post("/v1/picture/album/update",
                 R"({"album_id":)" + first +
                     R"(,"album_order":3,"album_name":"a1","album_price_type":1,"album_status":1})")
                .status,
            200);
  auto rows = MainDbRows(dir_, "SELECT f_name FROM t_album WHERE f_module = 2 ORDER BY f_order");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][0], "a2");
  EXPECT_EQ(rows[1][0], "a3");
  EXPECT_EQ(rows[2][0], "a1");

  // The member filter must be numeric; abc is refused instead of being taken as "no filter".
  ExpectFailure(Get("/v1/picture/album/getpicture?album_id=" + first + "&picture_id=abc"), 400,
                "REQUEST_PARAMETER_ERROR", "无效的图集ID");
}

TEST_F(PictureApiTest, CategoryDeleteIsGuardedAndTakesTheTypes) {
  ASSERT_EQ(
      Post("/v1/picture/categ/add", R"({"categ_name":"C","categ_status":1,"site_id":1})").status,
      200);
  const std::string c = MainDbText(dir_, "SELECT f_id FROM t_categ WHERE f_name = 'C'");
  // The list holds a valid name, "a", and one of 31 characters. The limit is 30 characters, not
  // bytes: in UTF-8 the long one takes 93. Since t_categ still has one row, "a" was not stored
  // ahead of the refusal.
  std::string long_piece = "a,";
  for (int i = 0; i < 31; ++i) long_piece += "字";
  ExpectFailure(Post("/v1/picture/subcateg/add", R"({"categ_id":)" + c +
                                                     R"(,"subcateg_status":1,"subcateg_name":")" +
                                                     long_piece + R"("})"),
                400, "REQUEST_PARAMETER_ERROR", "单个子类名称不超过30个字");
  EXPECT_EQ(Count("t_categ"), "1") << "nothing written";
  ASSERT_EQ(Post("/v1/picture/subcateg/add",
                 R"({"categ_id":)" + c + R"(,"subcateg_status":1,"subcateg_name":"S"})")
                .status,
            200);
  ASSERT_EQ(Post("/v1/picture/type/add",
                 R"({"categ_id":)" + c + R"(,"type_status":1,"site_id":1,"type_name":"T"})")
                .status,
            200);
  // Subcategories live in t_categ beside their parents, which is why its count is 2 from here on.
  const std::string s = MainDbText(dir_, "SELECT f_id FROM t_categ WHERE f_name = 'S'");

  // C alone cannot go while S is below it, and the refusal must leave the type in place as well.
  ExpectFailure(Post("/v1/picture/categ/del", R"({"categ_id":[)" + c + "]}"), 400,
                "OPERATION_NOT_SUPPORTED", "删除失败，分类下有子类时不允许被删除");
  EXPECT_EQ(Count("t_categ"), "2");
  EXPECT_EQ(Count("t_types"), "1");

  // Naming the parent and its subcategory together is accepted, even with the parent first:
  // children that are in the same request do not block it. The type T is deleted with its
  // category.
  auto both = Post("/v1/picture/categ/del", R"({"categ_id":[)" + c + "," + s + "]}");
  EXPECT_EQ(both.status, 200) << both.body;
  EXPECT_EQ(both.body, "{}");
  EXPECT_EQ(Count("t_categ"), "0");
  EXPECT_EQ(Count("t_types"), "0");
}

}  // namespace
}  // namespace lr::e2e
