// The area repository on every engine: positions within a site, renames and deletes that reach
// the name copies in videos and persons, the list with its counts, and exact-name matching.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/data/query/query.h"
#include "internal/data/sql_area_repo.h"
#include "internal/repo/not_found.h"
#include "internal/util/sqlutil/unique_err.h"
#include "tests/unit/internal/biz/taxonomy/taxonomy_fixture.h"

namespace lr::taxonomytest {
namespace {

// Areas are numbered per site, and videos and persons hold both the area's id and a copy of its
// name. Users creates one of each pointing at an area, and VideoArea and PersonArea read the pair
// back as "name#id", so one comparison covers both columns. UpdateArea follows the same split as
// the albums: with an order it moves the area and ignores the name, without one it renames. Rows
// start with an update time of 5, which shows whether a change to the copies stamped them.
class AreaRepoTest : public TaxonomyFixture {
 protected:
  void SetUp() override {
    TaxonomyFixture::SetUp();
    // A skip or failure in the base returns here normally, so stop before data_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    areas_ = data::NewAreaRepo(data_);
  }

  int64_t Add(const std::string& name, int64_t site = kSite) {
    Error err = areas_->AddArea(Ctx(), {.area_name = name, .site_id = site});
    EXPECT_FALSE(err) << err.message();
    return Int(
        "SELECT f_id FROM t_video_area WHERE f_name = ? AND f_site_id = ? AND "
        "f_deleted_at = 0",
        {db::Value(name), db::Value(site)});
  }
  int64_t OrderOf(int64_t id) {
    return Int("SELECT f_order FROM t_video_area WHERE f_id = ?", {db::Value(id)});
  }
  std::string NameOf(int64_t id) {
    return Text("SELECT f_name FROM t_video_area WHERE f_id = ?", {db::Value(id)});
  }
  // A video and a person of the area, with the area's name copied; their ids.
  std::pair<int64_t, int64_t> Users(int64_t area, const std::string& name) {
    const int64_t video = AddItem({.name = "video of " + name});
    // The area columns are filled in afterwards with SQL, which also sets the known update time.
    Exec("UPDATE t_video SET f_area_id = ?, f_area = ?, f_updated_at = 5 WHERE f_id = ?",
         {db::Value(area), db::Value(name), db::Value(video)});
    // Static, so person ids keep counting up over the calls and tests of one run and do not
    // collide.
    static int64_t next_person = 7000;
    const int64_t person = ++next_person;
    model::Person p;
    p.id = person;
    p.name = "person of " + name;
    p.site_id = kSite;
    p.area_id = area;
    p.area_name = name;
    p.created_at = 5;
    p.updated_at = 5;
    Error e = query::Use(*data_->MainDB()).Person.WithContext(Ctx()).Create(&p);
    EXPECT_FALSE(e) << e.message();
    return {video, person};
  }
  // A NULL name reads as "<null>", so a cleared copy gives "<null>#0" and can be told from an
  // empty name.
  std::string VideoArea(int64_t video) {
    return Text("SELECT f_area FROM t_video WHERE f_id = ?", {db::Value(video)}) + "#" +
           std::to_string(Int("SELECT f_area_id FROM t_video WHERE f_id = ?", {db::Value(video)}));
  }
  // Persons keep the copy in f_area_name, videos in f_area.
  std::string PersonArea(int64_t person) {
    return Text("SELECT f_area_name FROM t_person WHERE f_id = ?", {db::Value(person)}) + "#" +
           std::to_string(
               Int("SELECT f_area_id FROM t_person WHERE f_id = ?", {db::Value(person)}));
  }

  std::shared_ptr<repo::AreaRepo> areas_;
};

TEST_P(AreaRepoTest, NewAreasGoLastInTheirSite) {
  const int64_t a = Add("大陆");
  EXPECT_EQ(OrderOf(a), 1);
  EXPECT_EQ(OrderOf(Add("香港")), 2);
  // The same name on the next site is no clash, and numbering starts at 1 there.
  EXPECT_EQ(OrderOf(Add("大陆", kSite + 1)), 1);
  const int64_t third = Add(" 台湾 ");
  EXPECT_EQ(NameOf(third), " 台湾 ");  // stored as given, not trimmed

  Error clash = areas_->AddArea(Ctx(), {.area_name = "大陆", .site_id = kSite});
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();

  // Deleting the area at 3 of 5 leaves a gap; the next one gets 6.
  const int64_t d = Add("日本"), e = Add("韩国");
  ASSERT_FALSE(areas_->DeleteArea(Ctx(), {third}));
  EXPECT_EQ(OrderOf(a), 1);
  EXPECT_EQ(OrderOf(d), 4);
  EXPECT_EQ(OrderOf(e), 5);
  // The highest position is 5, so the gap at 3 is not filled and the count of four plays no part.
  EXPECT_EQ(OrderOf(Add("泰国")), 6);
  EXPECT_EQ(OrderOf(Add(" 台湾 ")), 7);  // the deleted name is free again
}

TEST_P(AreaRepoTest, MovesShiftTheAreasBetweenTheTwoPlaces) {
  struct Case {
    const char* name;
    int at;
    int64_t to;
    // Positions by area, not by place: in "5 to 2" area 5 lands on 2 and areas 2, 3 and 4 become
    // 3, 4 and 5. A target of 99 ends at 6.
    std::vector<int64_t> orders;
  };
  const std::vector<Case> cases = {
      {"2 to 5", 2, 5, {1, 5, 2, 3, 4, 6}},   {"5 to 2", 5, 2, {1, 3, 4, 5, 2, 6}},
      {"2 to 99", 2, 99, {1, 6, 2, 3, 4, 5}}, {"6 to 99", 6, 99, {1, 2, 3, 4, 5, 6}},
      {"3 to 3", 3, 3, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Deletes the rows themselves, so the next case can use the same names and starts at position
    // 1.
    Exec("DELETE FROM t_video_area");
    std::vector<int64_t> ids;
    for (int i = 1; i <= 6; ++i) ids.push_back(Add("a" + std::to_string(i)));
    const int64_t other = Add("a9", kSite + 1);
    // The name is sent along to show that a move does not write it.
    ASSERT_FALSE(areas_->UpdateArea(
        Ctx(), {.area_id = ids[c.at - 1], .area_name = "ignored", .area_order = c.to}));
    std::vector<int64_t> orders;
    for (int64_t id : ids) orders.push_back(OrderOf(id));
    EXPECT_EQ(orders, c.orders);
    EXPECT_EQ(NameOf(ids[c.at - 1]), "a" + std::to_string(c.at));  // the name is not written
    EXPECT_EQ(OrderOf(other), 1);
  }
  // Moving an unknown area is an error, unlike deleting one.
  Error missing = areas_->UpdateArea(Ctx(), {.area_id = 1234567, .area_order = 2});
  EXPECT_TRUE(repo::IsNotFound(missing)) << missing.message();
}

TEST_P(AreaRepoTest, ARenameReachesVideosAndPersonsWithoutStampingThem) {
  const int64_t area = Add("美国");
  const int64_t other = Add("英国");
  // The copy differs from the area's real name on purpose: a rename that searched for the old name
  // instead of the area id would miss these rows.
  auto [video, person] = Users(area, "旧的副本");
  auto [other_video, other_person] = Users(other, "英国");

  // No order is given, so this is a rename, and the position checked below stays 1.
  ASSERT_FALSE(areas_->UpdateArea(Ctx(), {.area_id = area, .area_name = "美利坚"}));
  EXPECT_EQ(NameOf(area), "美利坚");
  EXPECT_EQ(OrderOf(area), 1);
  EXPECT_EQ(VideoArea(video), "美利坚#" + std::to_string(area));
  EXPECT_EQ(PersonArea(person), "美利坚#" + std::to_string(area));
  EXPECT_EQ(VideoArea(other_video), "英国#" + std::to_string(other));
  EXPECT_EQ(Int("SELECT f_updated_at FROM t_video WHERE f_id = ?", {db::Value(video)}), 5);
  EXPECT_EQ(Int("SELECT f_updated_at FROM t_person WHERE f_id = ?", {db::Value(person)}), 5);

  // A taken name is refused and nothing moves.
  Error clash = areas_->UpdateArea(Ctx(), {.area_id = area, .area_name = "英国"});
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();
  // The name copies must not run ahead of the refused rename.
  EXPECT_EQ(VideoArea(video), "美利坚#" + std::to_string(area));
  EXPECT_EQ(PersonArea(person), "美利坚#" + std::to_string(area));
  (void)other_person;
}

TEST_P(AreaRepoTest, ADeleteClearsTheCopies) {
  const int64_t area = Add("法国");
  const int64_t kept = Add("德国");
  auto [video, person] = Users(area, "法国");
  auto [kept_video, kept_person] = Users(kept, "德国");

  // Ids that name no live area leave everything alone, even rows that point at them.
  auto [orphan_video, orphan_person] = Users(424242, "无");
  ASSERT_FALSE(areas_->DeleteArea(Ctx(), {424242}));
  EXPECT_EQ(VideoArea(orphan_video), "无#424242");

  // One live area in the list is enough for the clearing to cover the whole list, so rows pointing
  // at 424242 now lose their copies although the call above left them.
  ASSERT_FALSE(areas_->DeleteArea(Ctx(), {area, 424242}));
  EXPECT_EQ(VideoArea(video), "<null>#0");
  EXPECT_EQ(PersonArea(person), "<null>#0");
  EXPECT_EQ(VideoArea(orphan_video), "<null>#0");  // the whole list is cleared
  EXPECT_EQ(PersonArea(orphan_person), "<null>#0");
  EXPECT_EQ(VideoArea(kept_video), "德国#" + std::to_string(kept));
  EXPECT_EQ(PersonArea(kept_person), "德国#" + std::to_string(kept));
  EXPECT_EQ(Int("SELECT f_updated_at FROM t_video WHERE f_id = ?", {db::Value(video)}), 5);
  // The area deleted is gone from the live rows and the other one remains.
  EXPECT_EQ(LiveCount("t_video_area"), 1);
}

TEST_P(AreaRepoTest, ListsShowTheHighestFirstWithTheirCounts) {
  const int64_t a = Add("欧洲");
  const int64_t b = Add("亚洲");
  const int64_t c = Add("北欧");
  Add("欧洲", kSite + 1);
  Users(a, "欧洲");
  auto [video, person] = Users(a, "欧洲");
  // Disabled and on another site, this video still counts, so the area keeps 2 videos.
  Exec("UPDATE t_video SET f_status = 2, f_site_id = 99 WHERE f_id = ?", {db::Value(video)});
  // A deleted person does not count, so of the two persons one is left.
  Exec("UPDATE t_person SET f_deleted_at = 8 WHERE f_id = ?", {db::Value(person)});

  auto list = areas_->GetAreaList(Ctx(), {.site_id = kSite});
  ASSERT_TRUE(list.ok()) << list.error().message();
  ASSERT_EQ(list->size(), 3u);
  // Positions were given in the order a, b, c, so c has the highest.
  EXPECT_EQ((*list)[0].area.id, c);
  EXPECT_EQ((*list)[1].area.id, b);
  EXPECT_EQ((*list)[2].area.id, a);
  EXPECT_EQ((*list)[2].video_count, 2);   // any status or site
  EXPECT_EQ((*list)[2].person_count, 1);  // live persons only
  EXPECT_EQ((*list)[1].video_count, 0);

  auto narrowed = areas_->GetAreaList(Ctx(), {.keyword = "欧", .site_id = kSite});
  ASSERT_TRUE(narrowed.ok());
  // The keyword matches at the start of one name and at the end of another; the namesake on the
  // next site is left out.
  EXPECT_EQ(narrowed->size(), 2u);
  auto one = areas_->GetAreaList(Ctx(), {.area_id = b});
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].area.name, "亚洲");
}

TEST_P(AreaRepoTest, MatchingIsExactAndWithinTheSite) {
  const int64_t id = Add("中国大陆");
  Add("中国香港", kSite + 1);
  struct Case {
    const char* name;
    std::string text;
    int64_t site;
    // The id expected, or 0 for no match.
    int64_t want;
  };
  const std::vector<Case> cases = {
      {"exact", "中国大陆", kSite, id},
      {"part of a name", "中国", kSite, 0},
      {"a pattern", "中国%", kSite, 0},
      {"another site's name", "中国香港", kSite, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Finding nothing is a normal answer: the result is ok and holds an empty row, so callers have
    // to look at the id.
    auto row = areas_->MatchArea(Ctx(), {.name = c.text, .site_id = c.site});
    ASSERT_TRUE(row.ok()) << row.error().message();
    EXPECT_EQ(row->id, c.want);
    if (c.want == 0) {
      EXPECT_EQ(row->name, "");
    }
  }
  // Three of the lookups above match nothing, and a miss must not be logged as an error.
  EXPECT_FALSE(Logged("\"err\""));
}

LR_ENGINE_SUITE(AreaRepoTest);

}  // namespace
}  // namespace lr::taxonomytest
