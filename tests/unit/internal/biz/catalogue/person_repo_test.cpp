// The person repository on every engine: writes with their name copies, batch inserts, the
// delete that keeps video links as names, the video links themselves, matching and the reads.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/sql_person_repo.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Covers the person repository from single and batched writes to deletion, video links, matching
// and listing. Rows are mostly seeded straight into their tables, which allows states the
// repository would refuse, such as deleted persons or a category id with no category behind it.
// The repository is then called, and its effect is read back through SQL or through its own reads.
// A derived fixture adds categories and an area for the tests that check those references. Batch
// tests build a second repository on a traced handle to see the statements themselves.
class PersonRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewPersonRepo(data_);
  }

  // Fields not set here keep their model defaults, so such a person has gender 0, no category and
  // no area until a test fills them in.
  static model::Person Person(int64_t id, const std::string& name, int64_t site = 1) {
    model::Person p;
    p.id = id;
    p.name = name;
    p.site_id = site;
    p.status = 1;
    return p;
  }

  static model::VideoPerson Link(int64_t video, int64_t person, const std::string& name,
                                 int32_t type) {
    model::VideoPerson l;
    l.video_id = video;
    l.person_id = person;
    l.person_name = name;
    l.type = type;
    // The link's site is fixed at 1, so a test that uses a video of another site can tell seeded
    // links from links the repository wrote.
    l.site_id = 1;
    return l;
  }

  static model::Video Video(int64_t id, int64_t site) {
    model::Video v;
    v.id = id;
    v.name = "v";
    v.site_id = site;
    return v;
  }

  // The order is kept as the repository returns it, because the callers compare order as well as
  // content. A link without a person shows up with id 0 and its name.
  std::vector<std::pair<int64_t, std::string>> Links(int64_t video, int32_t type) {
    auto got = repo_->GetVideoPerson(Ctx(), {.video_id = video, .type = type});
    EXPECT_TRUE(got.ok()) << got.error().message();
    std::vector<std::pair<int64_t, std::string>> out;
    if (got.ok()) {
      for (const auto& p : *got) out.emplace_back(p.person_id, p.person_name);
    }
    return out;
  }

  std::shared_ptr<repo::PersonRepo> repo_;
};

// Adds what the reference checks need: a live category 10, a deleted category 11 and an area 30.
class PersonWriteTest : public PersonRepoTest {
 protected:
  void SetUp() override {
    PersonRepoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    model::PersonCateg c;
    c.id = 10;
    c.name = "演员";
    c.site_id = 1;
    Add(c);
    // The same object is changed and added again, so category 11 inherits site 1. The deletion
    // time may only be set after the first Add, or category 10 would be stored as deleted too.
    c.id = 11;
    c.name = "旧";
    c.deleted_at = 2;
    Add(c);
    model::VideoArea a;
    a.id = 30;
    a.name = "香港";
    a.site_id = 1;
    Add(a);
  }
};

TEST_P(PersonWriteTest, AddChecksAndCopiesNames) {
  struct Case {
    const char* what;
    int64_t categ, area;
    std::string failure{};  // empty: stored
    std::string categ_name{}, area_name{};
  } cases[] = {
      {"neither", 0, 0, "", "", "自填"},
      {"names copied over the caller's", 10, 30, "", "演员", "香港"},
      {"removed category", 11, 0, "分类不存在"},
      {"unknown category", 99, 0, "分类不存在"},
      {"unknown area", 0, 99, "地区不存在"},
  };
  int64_t id = 100;
  for (const auto& c : cases) {
    // The id is raised before use, so the cases store persons 101 to 105 and do not collide.
    auto p = Person(++id, c.what);
    p.categ_id = c.categ;
    p.area_id = c.area;
    p.area_name = "自填";
    const db::Value key{id};
    Error e = repo_->AddPerson(Ctx(), &p);
    if (!c.failure.empty()) {
      ASSERT_TRUE(e) << c.what;
      EXPECT_EQ(e.code(), 404) << c.what;
      EXPECT_EQ(e.reason(), "RESOURCE_NOT_FOUND") << c.what;
      EXPECT_EQ(e.message(), c.failure) << c.what;
      // A refusal must come before the insert or undo it; no row may remain, not even a deleted
      // one.
      EXPECT_EQ(CountWhere("t_person", "f_id = ?", {key}), 0) << c.what;
      continue;
    }
    ASSERT_FALSE(e) << c.what << ": " << e.message();
    // The repository writes the times back into the caller's object, and the stored time has to be
    // that same value.
    EXPECT_GT(p.created_at, 0);
    EXPECT_EQ(p.created_at, p.updated_at);
    EXPECT_EQ(Text("SELECT f_categ_name FROM t_person WHERE f_id = ?", {key}), c.categ_name);
    EXPECT_EQ(Text("SELECT f_area_name FROM t_person WHERE f_id = ?", {key}), c.area_name);
    EXPECT_EQ(Int("SELECT f_updated_at FROM t_person WHERE f_id = ?", {key}), p.updated_at);
  }
}

TEST_P(PersonWriteTest, UpdateWritesEveryWritableColumnAndRenamesRolesOnly) {
  model::Person stored;
  const auto& table = model::Schema<model::Person>::kTable;
  // Every column starts out non-zero, so one that the update forgets to write keeps its 7 or "x"
  // and is caught below. Going through the schema table brings a newly added column into the test
  // by itself.
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].type == model::ValueType::kText) {
      model::SetValue(stored, i, db::Value{std::string("x")});
    } else {
      model::SetValue(stored, i, db::Value{int64_t{7}});
    }
  }
  // These fields need meaningful values: a live row, references that exist, and a site and
  // creation time that differ from those the update will send.
  stored.id = 40;
  stored.name = "Old";
  stored.deleted_at = 0;
  stored.categ_id = 10;
  stored.area_id = 30;
  stored.site_id = 3;
  stored.created_at = 111;
  Add(stored);
  model::Role role;
  role.id = 60;
  role.name = "R";
  role.video_name = "v";
  role.person_id = 40;
  role.person_name = "Old";
  role.site_id = 3;
  Add(role);
  Add(Link(1, 40, "Old", 1));

  // Most fields are left at zero on purpose. An update that skipped zero values would keep the old
  // contents instead of clearing them.
  model::Person update;
  update.id = 40;
  update.name = "New";
  update.site_id = 9;
  update.created_at = 999;
  ASSERT_FALSE(repo_->UpdatePerson(Ctx(), &update));

  auto after = Q().Person.WithContext(Ctx()).Where(Q().Person.ID.Eq(40)).First();
  ASSERT_TRUE(after.ok());
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const std::string col = table.columns[i].name;
    if (col == "f_id" || col == "f_name" || col == "f_deleted_at") continue;
    // The update sent site 9 and creation time 999, but the stored 3 and 111 must remain.
    if (col == "f_site_id" || col == "f_created_at") {
      EXPECT_EQ(model::GetValue(*after, i), model::GetValue(stored, i)) << col << " kept";
    } else if (col == "f_updated_at") {
      // The new time is also handed back in the caller's object, and both must agree.
      EXPECT_EQ(after->updated_at, update.updated_at);
      EXPECT_GT(after->updated_at, 111);
    } else {
      EXPECT_TRUE(model::IsZero(*after, i)) << col << " written";
    }
  }
  EXPECT_EQ(after->name, "New");
  EXPECT_EQ(Text("SELECT f_person_name FROM t_role WHERE f_id = 60"), "New");
  // The name in a video link belongs to the link and does not follow a rename, unlike the name in
  // a role.
  EXPECT_EQ(Text("SELECT f_person_name FROM t_video_person WHERE f_person_id = 40"), "Old");

  model::Person unknown;
  unknown.id = 41;
  unknown.name = "Ghost";
  // An unknown id is a success without effect: no error, and no row created.
  ASSERT_FALSE(repo_->UpdatePerson(Ctx(), &unknown));
  EXPECT_EQ(CountWhere("t_person", "f_id = 41"), 0);

  auto refused = Person(40, "Newer");
  // Category 11 is deleted, so the update is refused as a whole: neither the person nor the copy
  // in the role may become "Newer".
  refused.categ_id = 11;
  Error e = repo_->UpdatePerson(Ctx(), &refused);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message(), "分类不存在");
  EXPECT_EQ(Text("SELECT f_name FROM t_person WHERE f_id = 40"), "New");
  EXPECT_EQ(Text("SELECT f_person_name FROM t_role WHERE f_id = 60"), "New");
}

// The number of rows each INSERT statement of the lines carried.
std::vector<int> InsertSizes(const std::vector<std::string>& lines) {
  std::vector<int> out;
  for (const auto& line : lines) {
    if (line.find("INSERT INTO") == std::string::npos) continue;
    out.push_back(InsertTuples(line));
  }
  return out;
}

TEST_P(PersonRepoTest, BatchAddWritesHundredsAllOrNothing) {
  std::vector<std::string> lines;
  auto traced = Traced(&lines);
  ASSERT_TRUE(traced);
  auto repo = data::NewPersonRepo(traced);

  std::vector<model::Person> many;
  for (int64_t id = 1; id <= 250; ++id) {
    auto p = Person(1000 + id, "p" + std::to_string(id));
    p.created_at = 5;
    p.updated_at = 6;
    many.push_back(p);
  }
  // A clash in the third statement: nothing of the 250 stays.
  auto clashing = many;
  // Rows go out in groups of 100, which puts index 220 in the third statement. It takes id 1004
  // from index 3, a row the first statement has already inserted.
  clashing[220].id = clashing[3].id;
  Error e = repo->BatchAddPerson(Ctx(), clashing);
  EXPECT_TRUE(e);
  // The sizes prove that all three statements were sent, so the empty table below comes from a
  // rollback of the first two and not from a check made beforehand.
  EXPECT_EQ(InsertSizes(lines), (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(CountWhere("t_person", "1 = 1"), 0);

  lines.clear();
  ASSERT_FALSE(repo->BatchAddPerson(Ctx(), many));
  EXPECT_EQ(InsertSizes(lines), (std::vector<int>{100, 100, 50}));
  // Unlike AddPerson, the batch does not stamp the rows itself, so its callers have to fill in
  // both times.
  EXPECT_EQ(CountWhere("t_person", "f_created_at = 5 AND f_updated_at = 6"), 250)
      << "times as given";

  lines.clear();
  std::vector<model::Person> few = {Person(1, "a"), Person(2, "b")};
  ASSERT_FALSE(repo->BatchAddPerson(Ctx(), few));
  EXPECT_EQ(InsertSizes(lines), std::vector<int>{2});
  lines.clear();
  // An empty list succeeds without sending a single statement.
  ASSERT_FALSE(repo->BatchAddPerson(Ctx(), {}));
  EXPECT_TRUE(lines.empty());
}

TEST_P(PersonRepoTest, DeleteKeepsVideoLinksAsNames) {
  Add(Person(1, "甲"));
  Add(Person(2, "乙"));
  Add(Link(50, 1, "甲", 1));
  Add(Link(51, 1, "甲", 2));
  Add(Link(50, 2, "乙", 1));
  // With a known time on the links, the test can see that unlinking the person does not renew it.
  Exec("UPDATE t_video_person SET f_updated_at = 9");
  model::Role role;
  role.id = 60;
  role.name = "R";
  role.video_name = "v";
  role.person_id = 1;
  role.person_name = "甲";
  Add(role);
  // Rows of person 1 and, under the same id, of a video (module 1), which must stay.
  for (int32_t module : {4, 1}) {
    model::Extra x;
    x.res_id = 1;
    x.module = module;
    x.pop_compensated = 1;
    Add(x);
    model::Keyword k;
    k.res_id = 1;
    k.module = module;
    k.keyword = "k";
    k.res_name = "r";
    Add(k);
    model::TagRelation t;
    t.res_id = 1;
    t.module = module;
    t.res_name = "r";
    t.tag_id = 3;
    Add(t);
  }
  ASSERT_EQ(*repo_->GetPersonVideoCount(Ctx(), 1), 2);

  // 3 names no person: no failure.
  ASSERT_FALSE(repo_->DeletePerson(Ctx(), {1, 3}));

  EXPECT_EQ(CountWhere("t_person", "f_id = 1 AND f_deleted_at <> 0"), 1);
  EXPECT_EQ(CountWhere("t_person", "f_id = 2 AND f_deleted_at = 0"), 1);
  // The link stays and keeps the name, but its person id becomes 0. Video 50 goes on listing 甲
  // ahead of 乙.
  EXPECT_EQ(Links(50, 1), (std::vector<std::pair<int64_t, std::string>>{{0, "甲"}, {2, "乙"}}));
  EXPECT_EQ(Links(51, 2), (std::vector<std::pair<int64_t, std::string>>{{0, "甲"}}));
  EXPECT_EQ(CountWhere("t_video_person", "f_updated_at = 9"), 3) << "link times kept";
  // The links survive, yet none carries id 1 any more, so the count falls from 2 to 0.
  EXPECT_EQ(*repo_->GetPersonVideoCount(Ctx(), 1), 0);
  for (const char* table : {"t_extra", "t_keyword", "t_tag_relation"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(CountWhere(table, "f_res_id = 1 AND f_module = 4 AND f_deleted_at = 0"), 0);
    EXPECT_EQ(CountWhere(table, "f_res_id = 1 AND f_module = 4"), 1) << "soft-deleted";
    EXPECT_EQ(CountWhere(table, "f_res_id = 1 AND f_module = 1 AND f_deleted_at = 0"), 1);
  }
  // The role still points to the deleted person; only video links are turned into bare names.
  EXPECT_EQ(Int("SELECT f_person_id FROM t_role WHERE f_id = 60"), 1) << "roles untouched";
}

TEST_P(PersonRepoTest, EditVideoPersonReplacesOneTypeInOrder) {
  Add(Video(50, 7));
  auto gone = Video(51, 7);
  gone.deleted_at = 1;
  Add(gone);
  // A link of type 2 on the same video, there to show that editing type 1 leaves it alone.
  Add(Link(50, 9, "导演", 2));

  // The list mixes a person given twice with a name that has no person id. All three entries must
  // be stored, in the order given, without merging.
  ASSERT_FALSE(repo_->EditVideoPerson(
      Ctx(), {.persons = {{5, "乙"}, {0, "无名"}, {5, "乙"}}, .video_id = 50, .type = 1}));
  EXPECT_EQ(Links(50, 1),
            (std::vector<std::pair<int64_t, std::string>>{{5, "乙"}, {0, "无名"}, {5, "乙"}}));
  // The command carries no site, so 7 must come from the video row. The seeded type 2 link has
  // site 1 and is of another type, so it cannot add to the count.
  EXPECT_EQ(CountWhere("t_video_person", "f_video_id = 50 AND f_type = 1 AND f_site_id = 7"), 3)
      << "the video's site";

  ASSERT_FALSE(repo_->EditVideoPerson(
      Ctx(), {.persons = {{6, "丙"}, {5, "乙"}}, .video_id = 50, .type = 1}));
  EXPECT_EQ(Links(50, 1), (std::vector<std::pair<int64_t, std::string>>{{6, "丙"}, {5, "乙"}}));
  EXPECT_EQ(Links(50, 2), (std::vector<std::pair<int64_t, std::string>>{{9, "导演"}}))
      << "the other type stays";

  // An empty list clears the type and is not an error.
  ASSERT_FALSE(repo_->EditVideoPerson(Ctx(), {.persons = {}, .video_id = 50, .type = 1}));
  EXPECT_TRUE(Links(50, 1).empty());

  // Video 51 is deleted and 52 was never stored; both get the same answer, and no link is written
  // for either.
  for (int64_t video : {51, 52}) {
    Error e = repo_->EditVideoPerson(Ctx(), {.persons = {{1, "x"}}, .video_id = video, .type = 1});
    ASSERT_TRUE(e);
    EXPECT_EQ(e.code(), 404);
    EXPECT_EQ(e.message(), "影片不存在");
  }
  EXPECT_EQ(CountWhere("t_video_person", "f_video_id IN (51, 52)"), 0);
}

TEST_P(PersonRepoTest, MatchFindsExactlyOnePerson) {
  auto a = Person(1, "张三");
  a.gender = 1;
  a.birthday = "1970-01-01";
  Add(a);
  auto b = Person(2, "李四");
  Add(b);  // gender 0
  auto c = Person(3, "王五");
  c.gender = 2;
  Add(c);
  // A second 王五 with the same gender and site makes that name ambiguous.
  auto d = Person(4, "王五");
  d.gender = 2;
  Add(d);
  // The same name and gender on site 2, so a match that ignored the site would find two persons
  // for 张三.
  auto elsewhere = Person(5, "张三", 2);
  elsewhere.gender = 1;
  Add(elsewhere);

  struct Case {
    const char* what;
    repo::MatchPersonCmd cmd;
    int64_t want;
  } cases[] = {
      {"one", {.person_name = "张三", .gender = 1, .site_id = 1}, 1},
      {"birthday", {.person_name = "张三", .gender = 1, .birthday = "1970-01-01", .site_id = 1}, 1},
      {"other birthday", {.person_name = "张三", .gender = 1, .birthday = "1971", .site_id = 1}, 0},
      {"gender 0 finds only gender 0", {.person_name = "张三", .gender = 0, .site_id = 1}, 0},
      {"gender 0 stored", {.person_name = "李四", .gender = 0, .site_id = 1}, 2},
      {"two matches", {.person_name = "王五", .gender = 2, .site_id = 1}, 0},
      {"negative gender compares none", {.person_name = "王五", .gender = -1, .site_id = 1}, 0},
      {"other site", {.person_name = "张三", .gender = 1, .site_id = 2}, 5},
      {"nobody", {.person_name = "赵六", .gender = 0, .site_id = 1}, 0},
  };
  for (const auto& cs : cases) {
    auto got = repo_->MatchPerson(Ctx(), cs.cmd);
    // Finding nobody or more than one is not a failure: the call succeeds with an empty person
    // whose id is 0, and callers have to test the id.
    ASSERT_TRUE(got.ok()) << cs.what << ": " << got.error().message();
    EXPECT_EQ(got->id, cs.want) << cs.what;
    if (cs.want == 0) {
      EXPECT_TRUE(got->name.empty()) << cs.what;
    }
  }
}

TEST_P(PersonRepoTest, ReadsAndLists) {
  auto a = Person(1, "a_b");
  a.popularity = 30;
  a.created_at = 100;
  a.gender = 1;
  a.birthday = "1980";
  Add(a);
  auto b = Person(2, "axb");
  b.popularity = 10;
  b.created_at = 300;
  Add(b);
  auto c = Person(3, "abc");
  c.popularity = 20;
  c.created_at = 200;
  // The category id is stored without a category row behind it, which is enough because the list
  // filters on the person's own column.
  c.categ_id = 10;
  Add(c);
  auto gone = Person(4, "a_b");
  gone.deleted_at = 2;
  Add(gone);

  struct ListCase {
    const char* what;
    repo::ListPersonCmd cmd;
    std::vector<int64_t> want;
  } lists[] = {
      {"newest first", {.site_id = 1}, {2, 3, 1}},
      {"popularity ascending", {.site_id = 1, .sort = "popularity", .order = "asc"}, {2, 3, 1}},
      {"popularity descending", {.site_id = 1, .sort = "popularity", .order = "desc"}, {1, 3, 2}},
      {"whole name", {.name = "a_b"}, {1}},
      {"keyword wildcards stay", {.person_keyword = "a_b"}, {2, 1}},
      {"category", {.categ_id = 10}, {3}},
      {"gender", {.gender = 1}, {1}},
  };
  for (const auto& l : lists) {
    auto got = repo_->GetPersonList(Ctx(), l.cmd);
    ASSERT_TRUE(got.ok()) << l.what << ": " << got.error().message();
    std::vector<int64_t> ids;
    for (const auto& p : got->persons) ids.push_back(p.id);
    EXPECT_EQ(ids, l.want) << l.what;
    // No page is cut short here, so the total must equal the number of rows returned.
    EXPECT_EQ(got->total, static_cast<int64_t>(l.want.size())) << l.what;
  }

  struct GetCase {
    const char* what;
    repo::GetPersonCmd cmd;
    int64_t want;  // 0: none
  } gets[] = {
      {"name, gender and birthday",
       {.site_id = 1, .name = "a_b", .gender = 1, .birthday = "1980"},
       1},
      {"lowest id", {.site_id = 1}, 1},
      {"id", {.person_id = 3}, 3},
      {"removed", {.person_id = 4}, 0},
      {"category", {.name = "abc", .categ_id = 11}, 0},
  };
  for (const auto& g : gets) {
    auto got = repo_->GetPersonByCmd(Ctx(), g.cmd);
    if (g.want == 0) {
      ASSERT_FALSE(got.ok()) << g.what;
      // A miss is an error here, where MatchPerson returns an empty person, and the next check
      // shows that it is also logged.
      EXPECT_TRUE(query::IsRecordNotFound(got.error())) << g.what;
      continue;
    }
    ASSERT_TRUE(got.ok()) << g.what;
    EXPECT_EQ(got->id, g.want) << g.what;
  }
  EXPECT_TRUE(Logged("record not found"));

  auto bare = repo_->GetPersonDetail(Ctx(), 2);
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->person.name, "axb");
  // Person 2 has no extra row, so the detail carries a default one made out for this person. It
  // exists only in the answer: reading must not insert it.
  EXPECT_EQ(bare->extra.res_id, 2);
  EXPECT_EQ(bare->extra.module, 4);
  EXPECT_EQ(bare->extra.pop_compensated, 2);
  EXPECT_EQ(CountWhere("t_extra", "1 = 1"), 0) << "nothing stored";
  // Person 4 is deleted and 5 was never stored, and the caller cannot tell the two apart.
  for (int64_t id : {4, 5}) {
    auto missing = repo_->GetPersonDetail(Ctx(), id);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), 404);
    EXPECT_EQ(missing.error().message(), "影人不存在");
  }
}

TEST_P(PersonRepoTest, ListLimitBelowOneReadsFiveHundred) {
  std::vector<model::Person> many;
  // One person more than the default page makes the cut visible: 500 rows come back while the
  // total still says 501.
  for (int64_t id = 1; id <= 501; ++id) many.push_back(Person(id, "p"));
  ASSERT_FALSE(repo_->BatchAddPerson(Ctx(), many));
  auto got = repo_->GetPersonList(Ctx(), {.limit = 0});
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->persons.size(), 500u);
  EXPECT_EQ(got->total, 501);
}

TEST_P(PersonRepoTest, VideoCountCountsDistinctLiveLinks) {
  Add(Link(50, 1, "甲", 1));
  Add(Link(50, 1, "甲", 2));
  Add(Link(51, 1, "甲", 1));
  auto removed = Link(52, 1, "甲", 1);
  removed.deleted_at = 3;
  Add(removed);
  Add(Link(53, 2, "乙", 1));
  auto n = repo_->GetPersonVideoCount(Ctx(), 1);
  ASSERT_TRUE(n.ok());
  // Video 50 is linked under two types but counts once, and 51 makes two. The link to 52 is
  // deleted, and 53 belongs to another person.
  EXPECT_EQ(*n, 2);
  EXPECT_EQ(*repo_->GetPersonVideoCount(Ctx(), 9), 0);
}

LR_ENGINE_SUITE(PersonRepoTest);
// The derived suite needs its own entry, as instantiating the base suite does not cover tests
// registered under another suite name.
LR_ENGINE_SUITE(PersonWriteTest);

}  // namespace
}  // namespace lr::cataloguetest
