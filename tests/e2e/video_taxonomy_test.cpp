// The video category and type routes through the real binary: the field rules before the token
// check, positions, the keyword narrowing of the tree, comma-separated adds, the mixed delete
// and the batch edits that are undone as a whole, and the type list with its video counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

using Arg = SqlArg;
using Rows = SqlRows;

// Only the rows of InsertVideo use this; the request bodies and queries write 3 themselves and
// must agree with it.
constexpr int64_t kTaxonomySite = 3;

// Categories and types are made through the routes, because their rules are under test. Videos and
// their type links go in by SQL, so a test can set up disabled or deleted ones directly.
class VideoTaxonomyApiTest : public ManagedApiTest {
 protected:
  // Counts live rows that also meet the extra condition. That text is joined after an AND, so a
  // condition with OR needs its own parentheses. COUNT yields one row even for an empty table,
  // which is why the first cell can be read without a check.
  std::string Live(const std::string& table, const std::string& where = "1 = 1",
                   const std::vector<Arg>& args = {}) {
    return MainDbRows(
        dir_, "SELECT COUNT(*) FROM " + table + " WHERE f_deleted_at = 0 AND " + where, args)[0][0];
  }
  // Parent "0" means a top-level category. The parent is part of the search because the same name
  // may stand under different parents. Without a live match the answer is an empty text, on which
  // a later std::stoll throws.
  std::string CategId(const std::string& name, const std::string& parent = "0") {
    auto rows = MainDbRows(dir_,
                           "SELECT f_id FROM t_categ WHERE f_deleted_at = 0 AND f_name = ? AND "
                           "f_parent_id = ?",
                           {name, std::stoll(parent)});
    return rows.empty() ? "" : rows[0][0];
  }
  // Reads t_types alone, so it still finds a type whose category has been deleted; the batch test
  // relies on that.
  std::string TypeId(const std::string& name, const std::string& categ) {
    auto rows = MainDbRows(dir_,
                           "SELECT f_id FROM t_types WHERE f_deleted_at = 0 AND f_name = ? AND "
                           "f_categ_id = ?",
                           {name, std::stoll(categ)});
    return rows.empty() ? "" : rows[0][0];
  }

  // A category through the API; its id.
  std::string AddCateg(const std::string& name, const std::string& positions = "[]", int order = 0,
                       int status = 1) {
    // The reply is only checked for success and the id is looked up by name among the top-level
    // categories. Positions are a JSON array given as text.
    ExpectOk(Post("/v1/video/categ/add",
                  R"({"categ_name":")" + name + R"(","categ_position":)" + positions +
                      R"(,"categ_status":)" + std::to_string(status) +
                      R"(,"site_id":3,"categ_order":)" + std::to_string(order) + "}"));
    return CategId(name);
  }
  // Returns the raw reply so that tests can expect a failure. The names are one comma-separated
  // text, and the request names no site.
  HttpResponse AddSubs(const std::string& parent, const std::string& names, int order = 0) {
    return Post("/v1/video/subcateg/add", R"({"categ_id":)" + parent + R"(,"subcateg_name":")" +
                                              names + R"(","subcateg_status":1,"subcateg_order":)" +
                                              std::to_string(order) + "}");
  }
  // For a single name only: with a comma the route would create several sub-categories, and the
  // lookup of the whole text would find none of them.
  std::string AddSub(const std::string& parent, const std::string& name, int order = 0) {
    ExpectOk(AddSubs(parent, name, order));
    return CategId(name, parent);
  }
  // Like AddSubs it leaves the reply to the caller. Order 0 asks for the next free place, while
  // another value is stored for each name in the text.
  HttpResponse AddTypes(const std::string& categ, const std::string& names, int order = 0) {
    return Post("/v1/video/type/add", R"({"categ_id":)" + categ + R"(,"type_name":")" + names +
                                          R"(","type_status":1,"site_id":3,"type_order":)" +
                                          std::to_string(order) + "}");
  }
  std::string AddType(const std::string& categ, const std::string& name, int order = 0) {
    ExpectOk(AddTypes(categ, name, order));
    return TypeId(name, categ);
  }
  // The sub-category is fixed at 0, so a test that needs one sets it afterwards. A deleted_at
  // other than 0 makes the video a deleted one.
  void InsertVideo(int64_t id, const std::string& categ, int status, int64_t deleted_at = 0) {
    MainDbRows(
        dir_,
        "INSERT INTO t_video (f_id, f_name, f_categ_id, f_subcateg_id, f_status, f_price_type, "
        "f_site_id, f_created_at, f_updated_at, f_deleted_at) VALUES (?, ?, ?, 0, ?, 1, ?, 1, 1, "
        "?)",
        {id, "片" + std::to_string(id), std::stoll(categ), int64_t{status}, kTaxonomySite,
         deleted_at});
  }
  // Ties a video to a type without looking at the video's own category, so links across categories
  // are possible. A deleted_at other than 0 makes it a deleted link.
  void Link(int64_t id, int64_t video, const std::string& type, int64_t deleted_at = 0) {
    MainDbRows(
        dir_,
        "INSERT INTO t_type_relation (f_id, f_module, f_res_id, f_res_name, f_type_id, "
        "f_type_name, f_created_at, f_updated_at, f_deleted_at) VALUES (?, 1, ?, '', ?, '', 1, 1, "
        "?)",
        {id, video, std::stoll(type), deleted_at});
  }
};

// One top-level category of a list reply.
std::string CategJson(const std::string& id, const std::string& name, const std::string& order,
                      const std::string& positions, const std::string& count,
                      const std::string& subs, int status = 1) {
  // Bodies are compared whole, so the key order and the quotes are part of the expectation: id,
  // order and video_count are strings, status and level are numbers. The sub-categories arrive as
  // finished JSON joined by commas, and an empty text gives [].
  return R"({"id":")" + id + R"(","name":")" + name + R"(","order":")" + order +
         R"(","categ_position":)" + positions + R"(,"video_count":")" + count + R"(","status":)" +
         std::to_string(status) + R"(,"subcateg":[)" + subs + R"(],"level":1})";
}

std::string SubJson(const std::string& id, const std::string& name, const std::string& order,
                    const std::string& parent, const std::string& count = "0") {
  // Level 2 marks a sub-category and categ_id names its parent. The status is fixed at 1, so this
  // serves enabled sub-categories only.
  return R"({"id":")" + id + R"(","name":")" + name + R"(","order":")" + order +
         R"(","video_count":")" + count + R"(","status":1,"level":2,"categ_id":")" + parent +
         R"("})";
}

TEST_F(VideoTaxonomyApiTest, FieldRulesComeBeforeTheTokenCheck) {
  struct Case {
    const char* path;
    const char* body;
    long status;
    const char* message;
  };
  // The first two bodies break a field rule and must get 400 although they lack a token. The third
  // is well formed, so it gets as far as the token check and ends at 401.
  const std::vector<Case> cases = {
      {"/v1/video/subcateg/add", R"({"categ_id":0,"subcateg_name":"a","subcateg_status":1})", 400,
       "invalid AddSubcategReq.CategId: value must be greater than 0"},
      {"/v1/video/type/batchupdate", R"({"types":[]})", 400,
       "invalid BatchUpdateTypeReq.Types: value must contain at least 1 item(s)"},
      {"/v1/video/categ/del", R"({"categ_id":[1]})", 401,
       "当前用户没有登录或者登录已失效，请重新登录"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Goes out without extra headers, and so without a token.
    auto res = server_->Post(c.path, c.body);
    EXPECT_EQ(res.status, c.status) << res.body;
    EXPECT_NE(res.body.find(c.message), std::string::npos) << res.body;
  }
}

TEST_F(VideoTaxonomyApiTest, PositionsAreStoredAsABitMaskAndListedBack) {
  // Position 1 adds 1 and position 2 adds 2, so [1,2] is stored as 3 and [] as 0.
  const std::string both = AddCateg("电影", "[1,2]", 5);
  const std::string none = AddCateg("剧集", "[]", 6);
  EXPECT_EQ(
      MainDbRows(dir_, "SELECT f_position FROM t_categ WHERE f_id = ?", {std::stoll(both)})[0][0],
      "3");
  auto res = Get("/v1/video/categ/list?site_id=3");
  ASSERT_EQ(res.status, 200) << res.body;
  // Categories are listed by ascending order, 5 before 6.
  EXPECT_EQ(res.body, R"({"categ":[)" + CategJson(both, "电影", "5", "[1,2]", "0", "") + "," +
                          CategJson(none, "剧集", "6", "[]", "0", "") + "]}");

  // The single update replaces them; the batch leaves them.
  ExpectOk(
      Post("/v1/video/categ/update",
           R"({"categ_id":)" + both +
               R"(,"categ_name":"电影","categ_position":[2],"categ_status":1,"categ_order":5})"));
  ExpectOk(Post("/v1/video/categ/batchupdate",
                R"({"categs":[{"id":)" + both + R"(,"name":"影片","order":7,"status":1}]})"));
  res = Get("/v1/video/categ/list?site_id=3&categ_id=" + both);
  // The positions are [2] from the single update, while name and order come from the batch after
  // it. The categ_id filter keeps 剧集 out of the reply.
  EXPECT_EQ(res.body, R"({"categ":[)" + CategJson(both, "影片", "7", "[2]", "0", "") + "]}");
}

TEST_F(VideoTaxonomyApiTest, TheKeywordNarrowsTheTree) {
  const std::string movie = AddCateg("动作片", "[]", 1);
  const std::string series = AddCateg("剧集", "[]", 2);
  // Status 2 disables the category. It still belongs to the whole tree and drops out only when
  // categ_status=1 is asked for.
  const std::string off = AddCateg("停用", "[]", 3, 2);
  const std::string a1 = AddSub(movie, "动作一", 1);
  const std::string a2 = AddSub(movie, "动作二", 2);
  const std::string other = AddSub(movie, "爱情", 3);
  const std::string s1 = AddSub(series, "古装", 1);
  const std::string s2 = AddSub(series, "动作剧", 2);
  const std::string hidden = AddSub(off, "武侠", 1);
  // A disabled video, which still counts: the category and its first sub-category both show "1"
  // below. The type list, in contrast, counts enabled videos only.
  InsertVideo(101, movie, 2);
  // InsertVideo leaves the sub-category at 0, so the video is moved under 动作一 here.
  MainDbRows(dir_, "UPDATE t_video SET f_subcateg_id = ? WHERE f_id = 101", {std::stoll(a1)});

  struct Case {
    const char* name;
    std::string query;
    std::string categs;
  };
  const std::string movie_all = SubJson(a1, "动作一", "1", movie, "1") + "," +
                                SubJson(a2, "动作二", "2", movie) + "," +
                                SubJson(other, "爱情", "3", movie);
  // Each query is compared with the complete tree. A keyword that matches only the category gives
  // an empty subcateg list. %25 arrives as a percent sign, which as an SQL LIKE wildcard would
  // match all names, so the empty answer shows that it is searched for literally.
  const std::vector<Case> cases = {
      {"whole tree", "",
       CategJson(movie, "动作片", "1", "[]", "1", movie_all) + "," +
           CategJson(series, "剧集", "2", "[]", "0",
                     SubJson(s1, "古装", "1", series) + "," + SubJson(s2, "动作剧", "2", series)) +
           "," + CategJson(off, "停用", "3", "[]", "0", SubJson(hidden, "武侠", "1", off), 2)},
      // A category matching by name and by two sub-categories comes once, with just those two;
      // another category comes with its one matching sub-category.
      {"keyword on both levels", "&keyword=动作",
       CategJson(movie, "动作片", "1", "[]", "1",
                 SubJson(a1, "动作一", "1", movie, "1") + "," + SubJson(a2, "动作二", "2", movie)) +
           "," + CategJson(series, "剧集", "2", "[]", "0", SubJson(s2, "动作剧", "2", series))},
      {"keyword on the category only", "&keyword=剧集",
       CategJson(series, "剧集", "2", "[]", "0", "")},
      {"keyword is plain text", "&keyword=%25", ""},
      {"one category", "&categ_id=" + series,
       CategJson(series, "剧集", "2", "[]", "0",
                 SubJson(s1, "古装", "1", series) + "," + SubJson(s2, "动作剧", "2", series))},
      {"a sub-category's id", "&categ_id=" + s1, ""},
      // Sub-categories of a category the status filter leaves out are left out too.
      {"enabled only", "&categ_status=1&keyword=武侠", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = Get("/v1/video/categ/list?site_id=3" + c.query);
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(res.body, R"({"categ":[)" + c.categs + "]}");
  }

  // The short list carries just id and name, in the same order, and includes the disabled
  // category.
  auto all = Get("/v1/video/categ/list/all?site_id=3");
  EXPECT_EQ(all.body, R"({"categ":[{"id":")" + movie + R"(","name":"动作片"},{"id":")" + series +
                          R"(","name":"剧集"},{"id":")" + off + R"(","name":"停用"}]})");
}

TEST_F(VideoTaxonomyApiTest, SubCategoriesComeFromACommaSeparatedList) {
  const std::string movie = AddCateg("电影");
  // The empty piece between the commas is kept as a name, so the text gives three sub-categories:
  // x, an empty one and y.
  ExpectOk(AddSubs(movie, "x,,y"));
  EXPECT_EQ(Live("t_categ", "f_parent_id = ?", {std::stoll(movie)}), "3");
  // CategId answers an empty text when it finds nothing, so a result other than that proves the
  // empty-named row exists.
  EXPECT_NE(CategId("", movie), "");
  // The request named no site; the sub-category takes over site 3 from its parent.
  EXPECT_EQ(MainDbRows(dir_, "SELECT f_site_id FROM t_categ WHERE f_id = ?",
                       {std::stoll(CategId("y", movie))})[0][0],
            "3");

  std::string long_piece;
  // Builds 31 characters, one more than the limit of 30.
  for (int i = 0; i < 31; ++i) long_piece += "长";
  ExpectFailure(AddSubs(movie, "a," + long_piece), 400, "REQUEST_PARAMETER_ERROR",
                "单个子类名称不超过30个字");
  ExpectFailure(AddSubs(movie, "b,x,c"), 400, "REQUEST_PARAMETER_ERROR", "子类已存在");
  // The names are stored one after another and a duplicate stops the run without undoing it: b
  // stays, x is refused and c is never reached.
  EXPECT_NE(CategId("b", movie), "");
  EXPECT_EQ(CategId("c", movie), "");
  // The length rule works differently from the duplicate rule. It is checked for all pieces before
  // the first write, so the good name ahead of the long one was not stored.
  EXPECT_EQ(CategId("a", movie), "");

  // Only a live top-level category takes sub-categories.
  ExpectFailure(AddSubs(CategId("x", movie), "z"), 400, "REQUEST_PARAMETER_ERROR", "分类不存在");
  ExpectFailure(AddSubs("999", "z"), 400, "REQUEST_PARAMETER_ERROR", "分类不存在");
  // The rows are 电影 and its children x, the empty name, y and b; the two refused adds left
  // nothing.
  EXPECT_EQ(Live("t_categ"), "5");
}

TEST_F(VideoTaxonomyApiTest, DelCategTakesTheChildrenAlongOnlyWhenNamed) {
  const std::string movie = AddCateg("电影");
  const std::string keep = AddCateg("剧集");
  const std::string a = AddSub(movie, "动作");
  const std::string b = AddSub(movie, "爱情");
  const std::string type = AddType(movie, "喜剧");
  const std::string kept_type = AddType(keep, "古装");
  InsertVideo(201, keep, 1);
  // The video lies in the category that stays but is linked to a type of each. That way the delete
  // below must remove one link and keep the other.
  Link(1, 201, type);
  Link(2, 201, kept_type);

  ExpectFailure(Post("/v1/video/categ/del", R"({"categ_id":[)" + movie + "]}"), 400,
                "OPERATION_NOT_SUPPORTED", "删除失败，分类下有子类时不允许被删除");
  EXPECT_EQ(Live("t_categ"), "4");

  // The parent stands between its two children, so the check must look at all the ids in the
  // request, not just those already handled. The unknown 77 is passed over without an error.
  ExpectOk(Post("/v1/video/categ/del", R"({"categ_id":[)" + a + "," + movie + ",77," + b + "]}"));
  EXPECT_EQ(Live("t_categ"), "1");
  EXPECT_EQ(Live("t_types"), "1");
  // The type of the deleted category went away, and its link with it; only the link to the kept
  // type is live.
  EXPECT_EQ(MainDbRows(dir_, "SELECT f_type_id FROM t_type_relation WHERE f_deleted_at = 0"),
            (Rows{{kept_type}}));

  // A category with content is refused whatever else the request names.
  ExpectFailure(Post("/v1/video/categ/del", R"({"categ_id":[)" + keep + "]}"), 400,
                "OPERATION_NOT_SUPPORTED", "删除失败，分类下存在影片时不允许删除");
}

TEST_F(VideoTaxonomyApiTest, AFailedCategoryBatchChangesNothing) {
  const std::string movie = AddCateg("电影");
  const std::string series = AddCateg("剧集");
  const std::string sub = AddSub(movie, "动作");
  const std::string gone = AddSub(movie, "爱情");
  const std::string type = AddType(movie, "喜剧");

  // The steps before the failure are a rename of the category, a rename of one sub-category and
  // the delete of another. The second 同名 then clashes with the first, and all three must be taken
  // back.
  ExpectFailure(Post("/v1/video/categ/batchupdate",
                     R"({"categs":[{"id":)" + movie +
                         R"(,"name":"同名","order":1,"status":1,"subcateg":[{"id":)" + sub +
                         R"(,"name":"武打","status":1},{"id":)" + gone +
                         R"(,"name":"爱情","status":1,"deleted":1}]},{"id":)" + series +
                         R"(,"name":"同名","order":2,"status":1}]})"),
                400, "REQUEST_PARAMETER_ERROR", "分类名称重复");
  // Finding the same ids under the old names shows that both renames and the delete were undone.
  EXPECT_EQ(CategId("电影"), movie);
  EXPECT_EQ(CategId("动作", movie), sub);
  EXPECT_EQ(CategId("爱情", movie), gone);

  // A category deleted in a batch keeps its types; its listed children are not read.
  ExpectFailure(Post("/v1/video/categ/batchupdate",
                     R"({"categs":[{"id":)" + movie +
                         R"(,"name":"电影","order":1,"status":1,"deleted":1,"subcateg":[{"id":)" +
                         sub + R"(,"name":"动作","status":1,"deleted":1}]}]})"),
                400, "OPERATION_NOT_SUPPORTED", "删除失败，分类下有子类时不允许被删除");
  // Here the children are deleted through a parent that itself stays, which is allowed. It clears
  // the way for the next request, which deletes the parent alone.
  ExpectOk(Post("/v1/video/categ/batchupdate",
                R"({"categs":[{"id":)" + series + R"(,"name":"剧集","order":2,"status":1},)" +
                    R"({"id":)" + movie +
                    R"(,"name":"电影","order":1,"status":1,"subcateg":[{"id":)" + sub +
                    R"(,"name":"动作","status":1,"deleted":1},{"id":)" + gone +
                    R"(,"name":"爱情","status":1,"deleted":1}]}]})"));
  EXPECT_EQ(Live("t_categ"), "2");
  ExpectOk(Post(
      "/v1/video/categ/batchupdate",
      R"({"categs":[{"id":)" + movie + R"(,"name":"电影","order":1,"status":1,"deleted":1}]})"));
  EXPECT_EQ(Live("t_categ"), "1");
  // The batch leaves the type live although its category is gone, while the categ/del route
  // removes the types as well.
  EXPECT_EQ(TypeId("喜剧", movie), type);
}

TEST_F(VideoTaxonomyApiTest, TypesTakePositionsAndABatchIsUndoneAsAWhole) {
  const std::string movie = AddCateg("电影");
  const std::string first = AddType(movie, "首个");
  // With order 0 the names continue after the highest place so far: 首个 has 1, so a, b and c get 2,
  // 3 and 4.
  ExpectOk(AddTypes(movie, "a,b,c"));
  // A given order is not counted up, so both names are stored with 9.
  ExpectOk(AddTypes(movie, "九甲,九乙", 9));
  // The name is a second sort key because two rows share order 9 and their sequence would
  // otherwise be open.
  const auto orders =
      MainDbRows(dir_,
                 "SELECT f_name, f_order FROM t_types WHERE f_deleted_at = 0 ORDER BY "
                 "f_order, f_name");
  EXPECT_EQ(
      orders,
      (Rows{{"首个", "1"}, {"a", "2"}, {"b", "3"}, {"c", "4"}, {"九乙", "9"}, {"九甲", "9"}}));
  // As with sub-categories, the names before the duplicate stay: d is stored, a is refused and e
  // is not reached.
  ExpectFailure(AddTypes(movie, "d,a,e"), 400, "REQUEST_PARAMETER_ERROR", "类型已存在");
  EXPECT_NE(TypeId("d", movie), "");
  EXPECT_EQ(TypeId("e", movie), "");
  // Types belong to top-level categories only, so a sub-category is answered as if the category
  // did not exist.
  ExpectFailure(AddTypes(AddSub(movie, "动作"), "x"), 400, "REQUEST_PARAMETER_ERROR", "分类不存在");

  // The single update keeps the position.
  ExpectOk(
      Post("/v1/video/type/update",
           R"({"type_id":)" + first + R"(,"type_name":"第一","type_status":2,"type_order":8})"));
  // The request sent order 8, but 1 is still stored; name and status did change.
  EXPECT_EQ(MainDbRows(dir_, "SELECT f_name, f_order, f_status FROM t_types WHERE f_id = ?",
                       {std::stoll(first)}),
            (Rows{{"第一", "1", "2"}}));

  // A swap of two names fails on its first step and takes the delete back with it.
  const std::string a = TypeId("a", movie), b = TypeId("b", movie), c = TypeId("c", movie);
  // The batch deletes c, then renames a to b while b still has that name. The clash ends the batch
  // before the second half of the swap is read.
  ExpectFailure(
      Post("/v1/video/type/batchupdate",
           R"({"types":[{"type_id":)" + c +
               R"(,"type_name":"c","type_status":1,"type_order":1,"deleted":1},)" +
               R"({"type_id":)" + a + R"(,"type_name":"b","type_status":1,"type_order":3},)" +
               R"({"type_id":)" + b + R"(,"type_name":"a","type_status":1,"type_order":2}]})"),
      400, "REQUEST_PARAMETER_ERROR", "类型名称重复");
  // c is live again under its old id, so the delete was rolled back and not followed by a new row.
  EXPECT_EQ(TypeId("c", movie), c);
  EXPECT_EQ(TypeId("a", movie), a);

  // The unknown id 4242 does not stop the delete of c, and the update of the same unknown id below
  // also answers success.
  ExpectOk(Post("/v1/video/type/del", R"({"type_id":[)" + c + ",4242]}"));
  EXPECT_EQ(TypeId("c", movie), "");
  ExpectOk(Post("/v1/video/type/update",
                R"({"type_id":4242,"type_name":"无","type_status":1,"type_order":1})"));
}

TEST_F(VideoTaxonomyApiTest, TheTypeListGroupsByCategoryIdAndCountsEnabledLiveVideos) {
  const std::string older = AddCateg("电影");
  const std::string newer = AddCateg("剧集");
  // The expected reply puts the lower category id first, so the test depends on ids growing with
  // each add. The values are compared as numbers because text would put "10" before "9".
  ASSERT_LT(std::stoll(older), std::stoll(newer));
  // Created before the types of the older category on purpose: if the list followed the order in
  // which types were made, this group would come first and the comparison would fail.
  const std::string ancient = AddType(newer, "古装");
  const std::string comedy = AddType(older, "喜剧");
  const std::string drama = AddType(older, "悲剧");
  // Disabled directly in the table. The full list must still show the type with status 2, while
  // the pick list at the end must not.
  MainDbRows(dir_, "UPDATE t_types SET f_status = 2 WHERE f_id = ?", {std::stoll(drama)});
  InsertVideo(301, older, 1);
  InsertVideo(302, older, 1);
  InsertVideo(303, older, 2);       // disabled
  InsertVideo(304, older, 1, 500);  // deleted
  InsertVideo(305, older, 1);
  // Of the five links to this type only 301 and 302 count. 303 is disabled, 304 is deleted, and
  // 305 is a live video whose link is deleted, so the expected count is 2.
  Link(1, 301, comedy);
  Link(2, 302, comedy);
  Link(3, 303, comedy);
  Link(4, 304, comedy);
  Link(5, 305, comedy, 600);  // a deleted link
  // The video belongs to the other category, but the link alone decides, so this type counts 1.
  Link(6, 301, ancient);

  auto type = [](const std::string& id, const std::string& name, const std::string& order,
                 const std::string& count, int status, const std::string& categ) {
    return R"({"id":")" + id + R"(","name":")" + name + R"(","type_order":")" + order +
           R"(","type_video_count":")" + count + R"(","type_status":)" + std::to_string(status) +
           R"(,"level":2,"categ_id":")" + categ + R"("})";
  };
  auto res = Get("/v1/video/type/list?site_id=3");
  ASSERT_EQ(res.status, 200) << res.body;
  // A type without countable videos is listed with "0" and not left out.
  EXPECT_EQ(res.body, R"({"categ":[{"id":")" + older + R"(","name":"电影","type":[)" +
                          type(comedy, "喜剧", "1", "2", 1, older) + "," +
                          type(drama, "悲剧", "2", "0", 2, older) + R"(],"level":1},{"id":")" +
                          newer + R"(","name":"剧集","type":[)" +
                          type(ancient, "古装", "1", "1", 1, newer) + R"(],"level":1}]})");

  // A keyword that names a category lists all of its types; the pick list shows enabled ones.
  res = Get("/v1/video/type/list?site_id=3&keyword=剧集");
  // The keyword stands in the category's name and not in that of its type, yet the type is listed.
  // The category tree answers the same kind of match with an empty subcateg list.
  EXPECT_EQ(res.body, R"({"categ":[{"id":")" + newer + R"(","name":"剧集","type":[)" +
                          type(ancient, "古装", "1", "1", 1, newer) + R"(],"level":1}]})");
  res = Get("/v1/video/type?categ_id=" + older);
  EXPECT_EQ(res.body, R"({"types":[{"type_id":")" + comedy + R"(","type_name":"喜剧"}]})");
}

}  // namespace
}  // namespace lr::e2e
