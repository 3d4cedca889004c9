// The person routes through the real binary on each database engine: the duplicate rules of the
// person setting, stars and popularity, tags, the ordered person categories, the Douban person
// lookups against a fake gateway and the person library import.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumenreel/v1/content/video/video_person.pb.h"
#include "tests/e2e/harness/engine_api_test.h"
#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/proto_reply.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {
namespace {

namespace person_api = ::api::duvevi_vovi::v1::content::video::person;
using lr::testing::FakeHttpServer;
using lr::testing::Reply;

// Relative to the server's working directory. The import reads it anew on each call, which is why
// the import test can rewrite it between requests without a restart.
constexpr char kLibrary[] = "share/file/celebrities.json";

// Builds the complete reply text, so comparing with it pins member order and the empty metadata as
// well. The message is spliced in unescaped and must not contain quotes or backslashes.
std::string Refusal(int code, const std::string& reason, const std::string& message) {
  return R"({"code":)" + std::to_string(code) + R"(,"reason":")" + reason + R"(","message":")" +
         message + R"(","metadata":{}})";
}

std::string BadParam(const std::string& message) {
  return Refusal(400, "REQUEST_PARAMETER_ERROR", message);
}

// Turns a cell into text so that one comparison serves every engine. A double loses its fraction
// by truncation: 140.0 and 140.9 both give "140", so this cannot show a difference in decimals.
std::string Cell(const db::Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(static_cast<int64_t>(*d));
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  return "<null>";
}

// Tests act through HTTP and then check the result by querying the engine's tables directly
// through handle_, since several rules concern what was not written. The helpers build JSON by
// plain concatenation, so names must need no escaping. Most tables mark a deleted row in
// f_deleted_at, hence the f_deleted_at = 0 filter in the queries that count or look up live rows.
// Tests use different site ids to keep their groups of rows apart.
class PersonsTest : public EngineApiTest {
 protected:
  void Ok(const HttpResponse& res) { EXPECT_EQ(res.status, 200) << res.error << res.body; }

  // The first cell as text; "<none>" without a row.
  std::string Db(const std::string& sql, const std::vector<db::Value>& args = {}) {
    auto rs = handle_->Query(Ctx(), sql, args);
    EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
    if (!rs.ok() || rs->rows.empty()) return "<none>";
    return Cell(rs->rows[0][0]);
  }
  int64_t DbInt(const std::string& sql, const std::vector<db::Value>& args = {}) {
    const std::string v = Db(sql, args);
    // -1 stands for "no row", so it suits ids, counts and positions that are never negative. A
    // NULL cell arrives as "<null>", on which std::stoll throws.
    return v == "<none>" ? -1 : std::stoll(v);
  }

  // more: further JSON members, each with a leading comma.
  HttpResponse AddPerson(const std::string& name, int64_t site, const std::string& more = "") {
    return Post("/v1/video/person/add", R"({"person_name":")" + name +
                                            R"(","person_status":1,"site_id":)" +
                                            std::to_string(site) + more + "}");
  }
  // Takes no site: the person is found by id alone. Fields left out of more are still part of the
  // save, as the tag test shows when an update without tags clears them.
  HttpResponse UpdatePerson(int64_t id, const std::string& name, const std::string& more = "") {
    return Post("/v1/video/person/update", R"({"person_name":")" + name +
                                               R"(","person_status":1,"person_id":)" +
                                               std::to_string(id) + more + "}");
  }
  // The newest live person of that name in the site; -1 when none.
  int64_t PersonId(const std::string& name, int64_t site) {
    // The descending order matters once a name is shared: after two adds of one name this gives
    // the second person's id.
    return DbInt(
        "SELECT f_id FROM t_person WHERE f_name = ? AND f_site_id = ? AND f_deleted_at = 0 "
        "ORDER BY f_id DESC",
        {name, site});
  }
  int64_t Persons(int64_t site) {
    return DbInt("SELECT COUNT(*) FROM t_person WHERE f_site_id = ? AND f_deleted_at = 0", {site});
  }
  void SavePersonSetting(const std::string& doc) {
    Ok(Post("/v1/system/collect/person/create", doc));
  }

  int64_t AddCateg(const std::string& name, int64_t site) {
    auto res = Post("/v1/video/person/categ/add", R"({"person_categ_name":")" + name +
                                                      R"(","site_id":)" + std::to_string(site) +
                                                      R"(,"person_categ_status":1})");
    EXPECT_EQ(res.status, 200) << res.body;
    // The id is looked up by name, which is unambiguous because live categories of one site cannot
    // share a name.
    return DbInt(
        "SELECT f_id FROM t_person_categ WHERE f_name = ? AND f_site_id = ? AND f_deleted_at = 0",
        {name, site});
  }
  // The order value chooses the operation. A position above 0 moves the category and leaves name
  // and status unwritten; 0 writes name and status and leaves the position alone.
  HttpResponse UpdateCateg(int64_t id, const std::string& name, int64_t order, int status = 1) {
    return Post("/v1/video/person/categ/update",
                R"({"person_categ_id":)" + std::to_string(id) + R"(,"person_categ_name":")" + name +
                    R"(","person_categ_order":)" + std::to_string(order) +
                    R"(,"person_categ_status":)" + std::to_string(status) + "}");
  }
  int64_t Order(int64_t categ) {
    return DbInt("SELECT f_order FROM t_person_categ WHERE f_id = ?", {categ});
  }
  // Positions come back in the order of the ids passed in, not sorted, so {1, 5, 2} means the
  // second category given stands fifth.
  std::vector<int64_t> Orders(const std::vector<int64_t>& categs) {
    std::vector<int64_t> out;
    for (int64_t c : categs) out.push_back(Order(c));
    return out;
  }
};

TEST_P(PersonsTest, DuplicateRulesFollowThePersonSetting) {
  // No setting: the name alone decides, within one site.
  Ok(AddPerson("甲", 1));
  EXPECT_EQ(AddPerson("甲", 1).body, BadParam("影人已存在"));
  Ok(AddPerson("甲", 2));

  const int64_t actors = AddCateg("演员", 1);
  const int64_t directors = AddCateg("导演", 1);
  // With rules 0 and 1 the category joins the name in the comparison: 乙 may exist once among the
  // actors and once among the directors, and a second 乙 among the actors is refused.
  SavePersonSetting(R"({"put_rule":[0,1]})");
  const std::string in_actors = R"(,"person_categ_id":)" + std::to_string(actors);
  Ok(AddPerson("乙", 1, in_actors));
  Ok(AddPerson("乙", 1, R"(,"person_categ_id":)" + std::to_string(directors)));
  EXPECT_EQ(AddPerson("乙", 1, in_actors).body, BadParam("影人已存在"));
  EXPECT_EQ(AddPerson("乙", 1).body, BadParam("影人已存在")) << "category 0: by name alone";
  // Two live persons are called 乙 now; PersonId picks the newer one, the director. The category's
  // name is stored with the person, not just its id.
  EXPECT_EQ(Db("SELECT f_categ_name FROM t_person WHERE f_id = ?", {PersonId("乙", 1)}), "导演");

  // Rule 2 compares the gender along with the name, so genders 1 and 2 can each have a 丙, and the
  // next one with gender 1 clashes. It leaves two bearers of the name for the rename checks below.
  SavePersonSetting(R"({"put_rule":[2]})");
  Ok(AddPerson("丙", 1, R"(,"person_gender":1)"));
  Ok(AddPerson("丙", 1, R"(,"person_gender":2)"));
  EXPECT_EQ(AddPerson("丙", 1, R"(,"person_gender":1)").body, BadParam("影人已存在"));

  // Renames, by name alone again: one or two other bearers clash, keeping one's own name does
  // not, unless the name is already shared.
  SavePersonSetting(R"({"put_rule":[0]})");
  Ok(AddPerson("丁", 1));
  const int64_t ding = PersonId("丁", 1);
  // 甲 has one bearer in site 1 and 丙 has two; both counts must refuse the rename.
  EXPECT_EQ(UpdatePerson(ding, "甲").body, BadParam("影人已存在"));
  EXPECT_EQ(UpdatePerson(ding, "丙").body, BadParam("影人已存在"));
  Ok(UpdatePerson(ding, "丁"));
  // The name is unchanged here, yet the save is refused, because the other 丙 counts as a clash
  // under the name rule.
  EXPECT_EQ(UpdatePerson(PersonId("丙", 1), "丙").body, BadParam("影人已存在"));
  Ok(UpdatePerson(ding, "戊"));
  EXPECT_EQ(PersonId("戊", 1), ding);

  struct Bad {
    const char* what;
    HttpResponse res;
    std::string body;
  };
  // Each request is sent while the array is initialised, so all three refusals have happened by
  // the time the stored rows are checked after the loop.
  const Bad bad[] = {
      {"unknown category", AddPerson("己", 1, R"(,"person_categ_id":424242)"),
       Refusal(404, "RESOURCE_NOT_FOUND", "分类不存在")},
      {"unknown area", AddPerson("己", 1, R"(,"area_id":424242)"),
       Refusal(404, "RESOURCE_NOT_FOUND", "地区不存在")},
      {"unknown person", UpdatePerson(424242, "己"),
       Refusal(404, "RESOURCE_NOT_FOUND", "影人不存在")},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(b.res.body, b.body);
  }
  EXPECT_EQ(PersonId("己", 1), -1);
  // Seven on both sides: 甲, two 乙, two 丙 and 戊 in site 1, plus 甲 in site 2.
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_extra WHERE f_deleted_at = 0"), Persons(1) + Persons(2))
      << "one popularity record per stored person, none for a refused one";
}

TEST_P(PersonsTest, StarsPopularityAndTags) {
  struct Star {
    const char* json;
    int64_t stored;  // -1: refused
  };
  // Stars are stored in tenths with the rest cut off: 2.57 becomes 25.7 and is kept as 25. Both
  // ends of the range 0 to 5 are covered. The quoted NaN must get the star message, not a parsing
  // error, since protobuf JSON writes not-a-number as a string.
  const Star stars[] = {{"5", 50},   {"2.57", 25}, {"0", 0},
                        {"5.5", -1}, {"-0.1", -1}, {R"("NaN")", -1}};
  int n = 0;
  for (const auto& s : stars) {
    SCOPED_TRACE(s.json);
    // A fresh name per case keeps the duplicate rule from refusing a person before the star is
    // what decides.
    const std::string name = "星" + std::to_string(++n);
    auto res = AddPerson(name, 1, std::string(R"(,"person_pop_add_star":)") + s.json);
    if (s.stored < 0) {
      EXPECT_EQ(res.body, BadParam("无效的星级"));
      EXPECT_EQ(PersonId(name, 1), -1);
      continue;
    }
    Ok(res);
    EXPECT_EQ(DbInt("SELECT f_pop_add_star FROM t_extra WHERE f_res_id = ?", {PersonId(name, 1)}),
              s.stored);
  }
  // The refusal comes before any write, for an update too.
  const int64_t first = PersonId("星1", 1);
  EXPECT_EQ(UpdatePerson(first, "星1", R"(,"person_pop_add_star":9)").body, BadParam("无效的星级"));

  // Flag 1 adds the given total to the counted popularity, flag 2 leaves it out. Nothing has been
  // counted yet, so 热 shows 0 + 100 = 100 and 冷 shows 0.
  Ok(AddPerson("热", 1, R"(,"person_pop_compensated":1,"person_pop_add_total":100)"));
  Ok(AddPerson("冷", 1, R"(,"person_pop_compensated":2,"person_pop_add_total":100)"));
  EXPECT_EQ(DbInt("SELECT f_popularity FROM t_person WHERE f_id = ?", {PersonId("热", 1)}), 100);
  EXPECT_EQ(DbInt("SELECT f_popularity FROM t_person WHERE f_id = ?", {PersonId("冷", 1)}), 0);

  // A counted popularity of 40: the added 100 counts only under flag 1.
  const int64_t cold = PersonId("冷", 1);
  // The counted part is set straight in the table; f_popularity follows only when the person is
  // saved again. The first update gives 40 + 100 = 140, the second drops the 100 and gives 40.
  Exec("UPDATE t_extra SET f_pop_total = 40 WHERE f_res_id = ?", {cold});
  Ok(UpdatePerson(cold, "冷", R"(,"person_pop_compensated":1,"person_pop_add_total":100)"));
  EXPECT_EQ(DbInt("SELECT f_popularity FROM t_person WHERE f_id = ?", {cold}), 140);
  Ok(UpdatePerson(cold, "冷", R"(,"person_pop_compensated":2,"person_pop_add_total":100)"));
  EXPECT_EQ(DbInt("SELECT f_popularity FROM t_person WHERE f_id = ?", {cold}), 40);
  EXPECT_EQ(DbInt("SELECT f_pop_compensated FROM t_extra WHERE f_res_id = ?", {cold}), 2);

  // Tags and keywords come with the save; an update without tags removes them.
  Ok(AddPerson("标", 1,
               R"(,"person_keyword":"a,b","person_tags":[{"tag_id":7,"tag_name":"主演"},)"
               R"({"tag_id":8,"tag_name":"配音"}])"));
  const int64_t tagged = PersonId("标", 1);
  auto detail = ParseReply<person_api::PersonDetailRes>(
      Get("/v1/video/person/detail?person_id=" + std::to_string(tagged)));
  // Must stop the test on failure, because the next line reads the first tag by index.
  ASSERT_EQ(detail.person_tags_size(), 2);
  EXPECT_EQ(detail.person_tags(0).tag_name(), "主演");
  EXPECT_EQ(detail.person_keyword(), "a,b");
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_keyword WHERE f_res_id = ? AND f_module = 4 AND "
                  "f_deleted_at = 0",
                  {tagged}),
            2);
  // A refused update leaves the person, its tags and keywords as they were.
  EXPECT_EQ(UpdatePerson(tagged, "新标", R"(,"area_id":424242,"person_keyword":"z")").body,
            Refusal(404, "RESOURCE_NOT_FOUND", "地区不存在"));
  EXPECT_EQ(PersonId("标", 1), tagged);
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_tag_relation WHERE f_res_id = ? AND f_deleted_at = 0",
                  {tagged}),
            2);
  EXPECT_EQ(
      DbInt("SELECT COUNT(*) FROM t_keyword WHERE f_res_id = ? AND f_deleted_at = 0", {tagged}), 2);
  Ok(UpdatePerson(tagged, "标"));
  detail = ParseReply<person_api::PersonDetailRes>(
      Get("/v1/video/person/detail?person_id=" + std::to_string(tagged)));
  EXPECT_EQ(detail.person_tags_size(), 0);
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_tag_relation WHERE f_res_id = ? AND f_deleted_at = 0",
                  {tagged}),
            0);

  // The list shows the portrait, else the avatar.
  Ok(UpdatePerson(tagged, "标",
                  R"(,"person_avatar":"a.png","person_avatar_type":2,)"
                  R"("person_cover_vertical":"","person_cover_vertical_type":1)"));
  Ok(UpdatePerson(cold, "冷",
                  R"(,"person_avatar":"a.png","person_avatar_type":2,)"
                  R"("person_cover_vertical":"c.png","person_cover_vertical_type":1)"));
  auto list = ParseReply<person_api::ListPersonRes>(Get("/v1/video/person/list?site_id=1"));
  EXPECT_EQ(list.total(), Persons(1));
  for (const auto& p : list.persons()) {
    // Path and type are joined so that they are checked as a pair: the avatar's path with the
    // portrait's type would fail.
    const std::string shown = p.person_avatar() + "/" + std::to_string(p.person_avatar_type());
    if (p.person_id() == tagged) {
      EXPECT_EQ(shown, "a.png/2");
    } else if (p.person_id() == cold) {
      EXPECT_EQ(shown, "c.png/1");
    }
  }

  Ok(Post("/v1/video/person/del", R"({"person_id":[)" + std::to_string(tagged) + "]}"));
  EXPECT_EQ(PersonId("标", 1), -1);
  EXPECT_EQ(Get("/v1/video/person/detail?person_id=" + std::to_string(tagged)).body,
            Refusal(404, "RESOURCE_NOT_FOUND", "影人不存在"));
}

TEST_P(PersonsTest, CategoriesKeepTheirOrder) {
  // A delete leaves a gap that a new category does not fill.
  const int64_t a = AddCateg("一", 5);
  const int64_t b = AddCateg("二", 5);
  const int64_t c = AddCateg("三", 5);
  EXPECT_EQ(Orders({a, b, c}), (std::vector<int64_t>{1, 2, 3}));
  Ok(Post("/v1/video/person/categ/del", R"({"person_categ_id":[)" + std::to_string(b) + "]}"));
  // The new position is the highest live one plus one, 3 + 1 = 4. Counting the two remaining
  // categories would give 3 and collide with 三.
  EXPECT_EQ(Order(AddCateg("四", 5)), 4);

  std::vector<int64_t> k;
  for (const char* name : {"k1", "k2", "k3", "k4", "k5"}) k.push_back(AddCateg(name, 6));
  // 2 -> 5; the name and status sent with a move are not written.
  Ok(UpdateCateg(k[1], "别名", 5, 2));
  EXPECT_EQ(Orders(k), (std::vector<int64_t>{1, 5, 2, 3, 4}));
  EXPECT_EQ(Db("SELECT f_name FROM t_person_categ WHERE f_id = ?", {k[1]}), "k2");
  EXPECT_EQ(DbInt("SELECT f_status FROM t_person_categ WHERE f_id = ?", {k[1]}), 1);
  // Past the end: the highest position.
  Ok(UpdateCateg(k[0], "k1", 99));
  EXPECT_EQ(Orders(k), (std::vector<int64_t>{5, 4, 1, 2, 3}));
  // Back up front: the rows between shift down the list.
  Ok(UpdateCateg(k[0], "k1", 1));
  EXPECT_EQ(Orders(k), (std::vector<int64_t>{1, 5, 2, 3, 4}));
  // Its own position writes nothing.
  Exec("UPDATE t_person_categ SET f_updated_at = 1 WHERE f_site_id = 6");
  Ok(UpdateCateg(k[2], "k3", 2));
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_person_categ WHERE f_site_id = 6 AND f_updated_at = 1"),
            5);
  auto unknown = UpdateCateg(424242, "x", 2);
  EXPECT_EQ(unknown.status, 500);
  EXPECT_NE(unknown.body.find(R"("message":"record not found")"), std::string::npos)
      << unknown.body;

  // A rename reaches every person of the category and keeps the position.
  const std::string in_k3 = R"(,"person_categ_id":)" + std::to_string(k[2]);
  Ok(AddPerson("p1", 6, in_k3));
  Ok(AddPerson("p2", 6, in_k3));
  Ok(UpdateCateg(k[2], "新名", 0, 2));
  EXPECT_EQ(Db("SELECT f_name FROM t_person_categ WHERE f_id = ?", {k[2]}), "新名");
  EXPECT_EQ(DbInt("SELECT f_status FROM t_person_categ WHERE f_id = ?", {k[2]}), 2);
  EXPECT_EQ(Order(k[2]), 2);
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_person WHERE f_categ_name = ?", {"新名"}), 2);

  // Names are unique among a site's live categories only.
  EXPECT_EQ(UpdateCateg(k[3], "新名", 0).body, BadParam("分类名称已存在"));
  EXPECT_EQ(Post("/v1/video/person/categ/add",
                 R"({"person_categ_name":"新名","site_id":6,"person_categ_status":1})")
                .body,
            BadParam("分类名称已存在"));
  // AddCateg itself expects a 200, so these two calls are checks: the name taken in site 6 is free
  // in site 5, and a deleted category's name can be used again.
  AddCateg("新名", 5);
  AddCateg("二", 5);  // the deleted one's name

  // Counts per category unless need_count is set.
  const std::string list = "/v1/video/person/categ/list?site_id=6";
  // need_count=1 switches the counting off, so the second reply has 0 in each row while the first
  // has 2 for k3. Both list all five categories, k3 with status 2 included.
  auto counted = ParseReply<person_api::ListPersonCategRes>(Get(list));
  auto plain = ParseReply<person_api::ListPersonCategRes>(Get(list + "&need_count=1"));
  ASSERT_EQ(counted.person_categ_size(), 5);
  ASSERT_EQ(plain.person_categ_size(), 5);
  for (int i = 0; i < 5; ++i) {
    const auto& row = counted.person_categ(i);
    EXPECT_EQ(row.person_categ_person_count(), row.person_categ_id() == k[2] ? 2 : 0);
    EXPECT_EQ(plain.person_categ(i).person_categ_person_count(), 0);
  }
  // The keyword is the UTF-8 form of 新, half of the name 新名, so a partial match is enough.
  auto found = ParseReply<person_api::ListPersonCategRes>(Get(list + "&keyword=%E6%96%B0"));
  ASSERT_EQ(found.person_categ_size(), 1);
  EXPECT_EQ(found.person_categ(0).person_categ_order(), 2);

  // A category a person still names stops the whole delete.
  const std::string both = std::to_string(k[2]) + "," + std::to_string(k[4]);
  EXPECT_EQ(Post("/v1/video/person/categ/del", R"({"person_categ_id":[)" + both + "]}").body,
            Refusal(400, "OPERATION_NOT_SUPPORTED", "分类下存在影人，无法删除"));
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_person_categ WHERE f_site_id = 6 AND f_deleted_at = 0"),
            5);
  // An id that does not exist is passed over without an error, and k5 is deleted all the same:
  // five become four.
  Ok(Post("/v1/video/person/categ/del",
          R"({"person_categ_id":[424242,)" + std::to_string(k[4]) + "]}"));
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_person_categ WHERE f_site_id = 6 AND f_deleted_at = 0"),
            4);
}

TEST_P(PersonsTest, DoubanPersonLookups) {
  const char kFailed[] = "获取资料失败，请检查接口配置";
  // No gateway addresses are stored yet, so both lookups must fail with the message about the
  // interface configuration.
  EXPECT_EQ(Get("/v1/video/person/list/douban?person_name=x").body,
            Refusal(500, "SYSTEM_ERROR", kFailed));
  EXPECT_EQ(Get("/v1/video/person/detail/douban?douban_id=1").body,
            Refusal(500, "SYSTEM_ERROR", kFailed));

  FakeHttpServer gateway;
  const std::string a = gateway.Address();
  Ok(Post("/v1/system/get_movie_set/create", R"({"interface_type":1,"douban_movie_addr":")" + a +
                                                 R"(/movies","douban_person_addr":")" + a +
                                                 R"(/persons","douban_cover_addr":")" + a +
                                                 R"("})"));
  // The gateway's name holds the Chinese and the Latin form; the lookup keeps the part before the
  // space. The relative localCover is put behind the configured cover address.
  gateway.On("GET", "/persons",
             Reply(200, R"({"count":1,"persons":[{"doubanID":"p1","name":"张三 Zhang San",)"
                        R"("sex":"男","birthday":"1970","localCover":"/img/p1.jpg"}]})"));
  auto list = ParseReply<person_api::PersonListByDoubanRes>(
      Get("/v1/video/person/list/douban?person_name=张%20三"));
  ASSERT_EQ(list.persons_size(), 1);
  EXPECT_EQ(list.persons(0).person_name(), "张三");
  EXPECT_EQ(list.persons(0).person_sex(), "男");
  EXPECT_EQ(list.persons(0).cover(), a + "/img/p1.jpg");
  // The key is encoded again for the gateway: the space that arrived as %20 leaves as a plus sign.
  // It stays in the search text and is not stripped.
  EXPECT_EQ(gateway.Requests("GET", "/persons").back().target,
            "/persons?limit=10&key=%E5%BC%A0+%E4%B8%89");

  // The picture the gateway names is stored under the person's Douban id.
  const std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + "JPEG";
  gateway.On("GET", "/img/p1.jpg", Reply(200, jpeg));
  // The detail lookup makes two gateway calls, one for the person by id and one for the picture. 男
  // becomes gender 1, and the reply names the stored file instead of the gateway's address.
  auto stored = ParseReply<person_api::PersonDetailByDoubanRes>(
      Get("/v1/video/person/detail/douban?douban_id=p1"));
  EXPECT_EQ(gateway.Requests("GET", "/persons").back().target, "/persons?limit=10&id=p1");
  EXPECT_EQ(stored.person().person_gender(), 1);
  EXPECT_EQ(stored.person().person_cover_vertical(), "share/static/upload/images/person/p1.jpg");
  EXPECT_EQ(stored.person().person_cover_vertical_type(), 1);
  EXPECT_EQ(dir_.Read("share/static/upload/images/person/p1.jpg"), jpeg);

  // No gateway path: the outside address, unless the setting asks for local pictures.
  gateway.On("GET", "/persons",
             Reply(200, R"({"persons":[{"doubanID":"p2","name":"李四","sex":"女",)"
                        R"("cover":"http://pics/p2.jpg","localCover":""}]})"));
  struct Case {
    const char* setting;
    std::string cover;
    int32_t type;
  };
  // Type 2 goes with an outside address and type 1 with a local file. Asking for local pictures
  // when the gateway has none gives an empty path of type 1; the outside address is not used as a
  // substitute.
  const Case cases[] = {{R"({"sync_cover":0})", "http://pics/p2.jpg", 2},
                        {R"({"sync_cover":1})", "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    SavePersonSetting(c.setting);
    auto res = ParseReply<person_api::PersonDetailByDoubanRes>(
        Get("/v1/video/person/detail/douban?douban_id=p2"));
    EXPECT_EQ(res.person().person_cover_vertical(), c.cover);
    EXPECT_EQ(res.person().person_cover_vertical_type(), c.type);
    EXPECT_EQ(res.person().person_gender(), 2);
  }

  // An empty array in place of the usual object counts as "nobody found": the detail lookup
  // answers 404 and the list is empty, neither reporting a gateway failure.
  gateway.On("GET", "/persons", Reply(200, "[]"));
  EXPECT_EQ(Get("/v1/video/person/detail/douban?douban_id=p3").body,
            Refusal(404, "RESOURCE_NOT_FOUND", "影人未找到"));
  EXPECT_EQ(Get("/v1/video/person/list/douban?person_name=x").body, R"({"persons":[]})");
}

TEST_P(PersonsTest, ImportAddsWhatTheSiteLacks) {
  const std::string import_site1 = R"({"site_id":1})";
  EXPECT_EQ(Post("/v1/video/person/import", import_site1).body,
            Refusal(400, "OPERATION_NOT_SUPPORTED", "影人库不存在"));
  // Three kinds of unusable library: text that is no JSON, a top level without RECORDS, and a
  // record whose name is a number. Each ends in the general error, and Persons(1) stays 0
  // afterwards.
  for (const char* bad : {"not json", "[]", R"({"RECORDS":[{"name":5}]})"}) {
    SCOPED_TRACE(bad);
    dir_.Write(kLibrary, bad);
    EXPECT_EQ(Post("/v1/video/person/import", import_site1).body,
              Refusal(500, "SYSTEM_ERROR", "系统内部错误"));
  }
  EXPECT_EQ(Persons(1), 0);

  Ok(AddPerson("丙", 1));
  Ok(AddPerson("丁", 2));
  // The second 甲 spells its keys Name and SEX, and both 甲 are later expected with gender 1, so key
  // case must not matter. Members the import has no use for do not stop it.
  dir_.Write(kLibrary, R"({"RECORDS":[)"
                       R"({"name":"甲 Jia","sex":"男","local_cover":"/c/1.jpg","zodiac":"白羊座",)"
                       R"("more_english_aka":"Jia","imdb_url":"x"},)"
                       R"({"Name":"甲 Jia","SEX":"男"},)"
                       R"({"name":"丙","sex":"女","birthday":"1990"},)"
                       R"({"name":"丁","sex":null}]})");
  Ok(Post("/v1/video/person/import", import_site1));
  // Records are compared with the persons stored beforehand, not with each other: the stored 丙,
  // two 甲 and 丁 make 4.
  EXPECT_EQ(Persons(1), 4) << "甲 twice, 丙 kept, 丁 of another site does not count";
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_person WHERE f_name = ? AND f_site_id = 1 AND "
                  "f_gender = 1 AND f_status = 1",
                  {"甲 Jia"}),
            2);
  const int64_t jia = PersonId("甲 Jia", 1);
  // One 甲 has a local_cover, so exactly one row has a portrait. That path fills both the portrait
  // and the avatar, each with type 2.
  auto row = handle_->Query(Ctx(),
                            "SELECT f_cover_vertical, f_cover_vertical_type, f_avatar, "
                            "f_avatar_type FROM t_person WHERE f_cover_vertical <> '' AND "
                            "f_site_id = 1",
                            {});
  ASSERT_TRUE(row.ok());
  ASSERT_EQ(row->rows.size(), 1U);
  std::string got;
  for (const auto& v : row->rows[0]) got += Cell(v) + "|";
  EXPECT_EQ(got, "/c/1.jpg|2|/c/1.jpg|2|") << "no cover base: the path alone";
  // Unlike a person added through the form, an imported one gets no popularity record.
  EXPECT_EQ(DbInt("SELECT COUNT(*) FROM t_extra WHERE f_res_id = ?", {jia}), 0);

  // Again: nothing new.
  Ok(Post("/v1/video/person/import", import_site1));
  EXPECT_EQ(Persons(1), 4);

  // Under the gender rule 丙 of another gender is new; 丁 without a gender is not a new one.
  SavePersonSetting(R"({"put_rule":[2]})");
  Ok(Post("/v1/video/person/import", R"({"site_id":2})"));
  // Site 2 held just 丁. Two 甲 and 丙 are new there, and 丁 matches the stored one: 1 + 3 = 4.
  EXPECT_EQ(Persons(2), 4) << "甲 twice, 丙; 丁 was there";
  Ok(Post("/v1/video/person/import", import_site1));
  // The stored 丙 was added without a gender, so under rule 2 the library's female 丙 is another
  // person and the count goes from 4 to 5.
  EXPECT_EQ(Persons(1), 5) << "丙 female beside the stored 丙";

  // Many new persons go in together.
  std::string many = R"({"RECORDS":[)";
  // The comma goes before each record but the first, which keeps the array valid JSON. The 250
  // names are distinct, so a lost or repeated batch would show in the count.
  for (int i = 0; i < 250; ++i) {
    many += std::string(i > 0 ? "," : "") + R"({"name":"n)" + std::to_string(i) + R"("})";
  }
  dir_.Write(kLibrary, many + "]}");
  Ok(Post("/v1/video/person/import", R"({"site_id":3})"));
  EXPECT_EQ(Persons(3), 250);
}

// Runs each test of the fixture once per engine from AllEngines, with the engine's name in the
// test name.
INSTANTIATE_TEST_SUITE_P(Engines, PersonsTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
