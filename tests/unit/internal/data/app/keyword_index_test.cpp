// Keyword searches go through the narrow keyword rows that the database keeps beside t_video;
// whatever writes the videos, the matches, their order and the totals stay those of the plain
// LIKE over the video rows, on every engine.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "internal/data/seeds.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;

// Mixed case, CJK, wildcards and spaces: a keyword of one or two of them is short of a trigram.
const std::vector<std::string> kPieces = {"a",  "B", "b", "A", "c",  "张", "三",   "李",
                                          "四", "%", "_", " ", "xy", "Zq", "三丰", "abc"};

std::string Words(std::mt19937& rng, int most) {
  std::string s;
  const int n = static_cast<int>(rng() % static_cast<unsigned>(most + 1));
  for (int i = 0; i < n; ++i) s += kPieces[rng() % kPieces.size()];
  return s;
}

class KeywordIndexTest : public AppRepoTest {
 protected:
  model::Video Random(int64_t id) {
    model::Video v;
    v.id = id;
    v.name = Words(rng_, 5);
    v.actors = Words(rng_, 6);
    v.directors = Words(rng_, 3);
    v.status = rng_() % 5 == 0 ? 2 : 1;
    v.site_id = rng_() % 4 == 0 ? 2 : 1;
    v.play_url = "[]";
    v.created_at = 100000 + id * 7 % 1009;  // distinct, not in key order
    return v;
  }

  // The plain LIKE over the video rows, in the list's order.
  std::vector<int64_t> Plain(const std::string& keyword, int64_t site) {
    const std::string p = "%" + keyword + "%";
    std::vector<int64_t> ids;
    for (const auto& row :
         Rows("SELECT f_id FROM t_video WHERE f_status = 1 AND f_site_id = ? AND f_deleted_at = 0 "
              "AND (f_name LIKE ? OR f_actors LIKE ? OR f_directors LIKE ?) "
              "ORDER BY f_created_at DESC",
              {site, p, p, p})) {
      ids.push_back(std::get<int64_t>(row[0]));
    }
    return ids;
  }

  void ExpectSame(const std::string& keyword, const std::string& when) {
    for (int64_t site : {1, 2}) {
      auto list = repo_->VideoList(Ctx(), cmd::VideoListCmd{.keyword = keyword, .site_id = site});
      ASSERT_TRUE(list.ok()) << list.error().message();
      std::vector<int64_t> got;
      for (const auto& v : list->rows) got.push_back(v.id);
      const std::vector<int64_t> want = Plain(keyword, site);
      EXPECT_EQ(got, want) << when << ", keyword [" << keyword << "], site " << site;
      EXPECT_EQ(list->total, static_cast<int64_t>(want.size())) << when << " [" << keyword << "]";
    }
  }

  std::vector<std::string> Keywords() {
    std::vector<std::string> out = {"%",   "_",    "__",   "zzzz", "a",   "A",
                                    "张",  "张三", "三丰", "ab",   "AbC", "b_c",
                                    "a%c", "三_",  "%三%", "xyZ",  "c z"};
    for (int i = 0; i < 25; ++i) {
      std::string k = Words(rng_, 3);
      if (!k.empty()) out.push_back(k);
    }
    return out;
  }

  std::mt19937 rng_{20261218};
};

TEST_P(KeywordIndexTest, MatchesPlainLikeThroughRandomWrites) {
  std::vector<model::Video> rows;
  int64_t next = 1;
  for (; next <= 120; ++next) rows.push_back(Random(next));
  Put(rows);
  for (int round = 0; round < 4; ++round) {
    const std::string when = "round " + std::to_string(round);
    for (const std::string& k : Keywords()) ExpectSame(k, when);
    // Adds through the row types, edits and deletes by hand and through the query layer.
    std::vector<model::Video> more;
    for (int i = 0; i < 15; ++i) more.push_back(Random(next++));
    Put(more);
    auto q = query::Use(*data_->MainDB());
    for (int i = 0; i < 25; ++i) {
      const int64_t id = 1 + static_cast<int64_t>(rng_() % static_cast<unsigned>(next - 1));
      switch (rng_() % 6) {
        case 0:
          Exec("UPDATE t_video SET f_name = ? WHERE f_id = ?", {Words(rng_, 5), id});
          break;
        case 1:
          Exec("UPDATE t_video SET f_actors = ?, f_directors = ? WHERE f_id = ?",
               {Words(rng_, 6), Words(rng_, 3), id});
          break;
        case 2:
          Exec("UPDATE t_video SET f_actors = NULL WHERE f_id = ?", {id});
          break;
        case 3:
          Exec("DELETE FROM t_video WHERE f_id = ?", {id});
          break;
        case 4: {
          Error e = q.Video.WithContext(Ctx()).Where(q.Video.ID.Eq(id)).Delete().error;
          ASSERT_FALSE(e) << e.message();  // soft
          break;
        }
        default: {
          auto r = q.Video.WithContext(Ctx())
                       .Where(q.Video.ID.Eq(id))
                       .UpdateColumn(q.Video.Directors, Words(rng_, 4));
          ASSERT_FALSE(r.error) << r.error.message();
        }
      }
    }
  }
  for (const std::string& k : Keywords()) ExpectSame(k, "at the end");
  // One keyword row per video, of the video's site.
  EXPECT_EQ(Rows("SELECT f_id, f_site_id FROM t_video_kw ORDER BY f_id"),
            Rows("SELECT f_id, f_site_id FROM t_video ORDER BY f_id"));
}

TEST_P(KeywordIndexTest, BuiltAtStartForAnOlderDatabase) {
  std::vector<model::Video> rows;
  for (int64_t id = 1; id <= 40; ++id) rows.push_back(Random(id));
  rows[0].name = "the old one";
  Put(rows);
  // As a database of an older version has it: no keyword rows and nothing that keeps them.
  for (const char* t : {"t_video_kw_ai", "t_video_kw_au", "t_video_kw_ad"}) {
    if (engine() == db::Dialect::kPostgres) break;
    Exec(std::string("DROP TRIGGER IF EXISTS ") + t);
  }
  if (engine() == db::Dialect::kPostgres) {
    Exec("DROP TRIGGER IF EXISTS t_video_kw_row ON t_video");
    Exec("DROP TRIGGER IF EXISTS t_video_kw_truncate ON t_video");
  }
  Exec("DROP TABLE t_video_kw");
  ASSERT_FALSE(data::EnsureKeywordIndex(*data_->MainDB()));
  ExpectSame("old", "after the build");
  // Kept from then on.
  Exec("UPDATE t_video SET f_directors = ? WHERE f_id = ?", {std::string("new hand"), 2});
  ExpectSame("new hand", "after a hand edit");
  // A second start finds it whole and leaves it.
  Exec("DELETE FROM t_video_kw WHERE f_id = ?", {3});
  ASSERT_FALSE(data::EnsureKeywordIndex(*data_->MainDB()));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video_kw WHERE f_id = 3"), 0);
}

LR_ENGINE_SUITE(KeywordIndexTest);

}  // namespace
}  // namespace lr::testing

namespace lr::testing {
namespace {

// The person keyword (all three names hold it) through the persons' keyword rows.
TEST_P(KeywordIndexTest, PersonKeywordMatchesPlainLikeThroughWrites) {
  auto person = [&](int64_t id) {
    model::Person p;
    p.id = id;
    p.name = Words(rng_, 3);
    p.name_eng = rng_() % 3 == 0 ? p.name : Words(rng_, 3);
    p.name_alias = rng_() % 3 == 0 ? p.name : Words(rng_, 2);
    p.status = rng_() % 5 == 0 ? 2 : 1;
    p.site_id = 1;
    p.created_at = 5000 + id * 13 % 1013;
    return p;
  };
  auto expect_same = [&](const std::string& keyword, const std::string& when) {
    const std::string p = "%" + keyword + "%";
    std::vector<int64_t> want;
    for (const auto& row :
         Rows("SELECT f_id FROM t_person WHERE f_status = 1 AND f_site_id = 1 AND f_deleted_at = 0 "
              "AND f_name LIKE ? AND f_name_eng LIKE ? AND f_name_alias LIKE ? "
              "ORDER BY f_created_at DESC",
              {p, p, p})) {
      want.push_back(std::get<int64_t>(row[0]));
    }
    auto list = repo_->ActorList(Ctx(), cmd::ActorListCmd{.keyword = keyword, .site_id = 1});
    ASSERT_TRUE(list.ok()) << list.error().message();
    std::vector<int64_t> got;
    for (const auto& r : list->rows) got.push_back(r.id);
    EXPECT_EQ(got, want) << when << " [" << keyword << "]";
    EXPECT_EQ(list->total, static_cast<int64_t>(want.size())) << when << " [" << keyword << "]";
  };
  std::vector<model::Person> rows;
  for (int64_t id = 1; id <= 150; ++id) rows.push_back(person(id));
  Put(rows);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& k : Keywords()) expect_same(k, "round " + std::to_string(round));
    for (int i = 0; i < 30; ++i) {
      const int64_t id = 1 + static_cast<int64_t>(rng_() % 150);
      if (rng_() % 4 == 0) {
        Exec("DELETE FROM t_person WHERE f_id = ?", {id});
      } else {
        const std::string n = Words(rng_, 3);
        Exec("UPDATE t_person SET f_name = ?, f_name_alias = ? WHERE f_id = ?", {n, n, id});
      }
    }
  }
  for (const std::string& k : Keywords()) expect_same(k, "at the end");
}

}  // namespace
}  // namespace lr::testing

namespace lr::testing {
namespace {

// The atlas and article name keywords through their keyword rows.
TEST_P(KeywordIndexTest, AtlasAndArticleNamesMatchPlainLikeThroughWrites) {
  auto check = [&](auto row, const std::string& table, auto list_of) {
    using Row = decltype(row);
    std::vector<Row> rows;
    for (int64_t id = 1; id <= 100; ++id) {
      Row r;
      r.id = id;
      r.name = Words(rng_, 5);
      r.status = rng_() % 5 == 0 ? 2 : 1;
      r.site_id = rng_() % 4 == 0 ? 2 : 1;
      r.created_at = 7000 + id * 17 % 1019;
      rows.push_back(r);
    }
    Put(rows);
    for (int i = 0; i < 30; ++i) {
      const int64_t id = 1 + static_cast<int64_t>(rng_() % 100);
      if (rng_() % 4 == 0) {
        Exec("DELETE FROM " + table + " WHERE f_id = ?", {id});
      } else {
        Exec("UPDATE " + table + " SET f_name = ? WHERE f_id = ?", {Words(rng_, 5), id});
      }
    }
    for (const std::string& k : Keywords()) {
      std::vector<int64_t> want;
      for (const auto& r : Rows("SELECT f_id FROM " + table +
                                    " WHERE f_status = 1 AND f_site_id = 1 AND f_deleted_at = 0 "
                                    "AND f_name LIKE ? ORDER BY f_created_at DESC",
                                {"%" + k + "%"})) {
        want.push_back(std::get<int64_t>(r[0]));
      }
      auto list = list_of(k);
      ASSERT_TRUE(list.ok()) << list.error().message();
      std::vector<int64_t> got;
      for (const auto& r : list->rows) got.push_back(r.id);
      EXPECT_EQ(got, want) << table << " [" << k << "]";
      EXPECT_EQ(list->total, static_cast<int64_t>(want.size())) << table << " [" << k << "]";
    }
  };
  check(model::Picture{}, "t_picture", [&](const std::string& k) {
    return repo_->PictureList(Ctx(), cmd::ContentListCmd{.site_id = 1, .keyword = k});
  });
  check(model::Article{}, "t_article", [&](const std::string& k) {
    return repo_->ArticleList(Ctx(), cmd::ContentListCmd{.site_id = 1, .keyword = k});
  });
}

}  // namespace
}  // namespace lr::testing
