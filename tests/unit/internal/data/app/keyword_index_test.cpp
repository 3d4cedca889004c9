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

// Joins 0 to most random pieces, so the result can be empty, and most bounds pieces, not
// characters: "abc" is one piece. The standard fixes mt19937's output, so taking remainders gives
// the same texts with every library, which a standard distribution would not promise.
std::string Words(std::mt19937& rng, int most) {
  std::string s;
  const int n = static_cast<int>(rng() % static_cast<unsigned>(most + 1));
  for (int i = 0; i < n; ++i) s += kPieces[rng() % kPieces.size()];
  return s;
}

// Compares the repository's keyword lists with plain LIKE queries over the same rows. The tests
// write random rows, then ask both sides for the same keyword and expect equal ids, order and
// totals; the plain query is always the reference.
class KeywordIndexTest : public AppRepoTest {
 protected:
  // About one video in five gets status 2, which Plain filters out, and about one in four goes to
  // site 2, so a list that forgot either condition would show extra ids. Any of the three texts
  // may be empty.
  model::Video Random(int64_t id) {
    model::Video v;
    v.id = id;
    v.name = Words(rng_, 5);
    v.actors = Words(rng_, 6);
    v.directors = Words(rng_, 3);
    v.status = rng_() % 5 == 0 ? 2 : 1;
    v.site_id = rng_() % 4 == 0 ? 2 : 1;
    v.play_url = "[]";
    // 1009 is prime, so up to 1009 consecutive ids get distinct values, and they wrap: id 144
    // gives 1008, id 145 gives 6. A test with more ids must set its own created_at, or ties would
    // leave the expected order undefined.
    v.created_at = 100000 + id * 7 % 1009;  // distinct, not in key order
    return v;
  }

  // The plain LIKE over the video rows, in the list's order (created_at values are distinct).
  std::vector<int64_t> Plain(const std::string& keyword, int64_t site, bool asc = false) {
    // The keyword is not escaped, so its own % and _ act as wildcards: "a%c" becomes "%a%c%" and
    // matches any text with an a somewhere before a c. The repository's list is held to the same
    // reading.
    const std::string p = "%" + keyword + "%";
    std::vector<int64_t> ids;
    for (const auto& row :
         Rows("SELECT f_id FROM t_video WHERE f_status = 1 AND f_site_id = ? AND f_deleted_at = 0 "
              "AND (f_name LIKE ? OR f_actors LIKE ? OR f_directors LIKE ?) "
              "ORDER BY f_created_at " +
                  std::string(asc ? "ASC" : "DESC"),
              {site, p, p, p})) {
      ids.push_back(std::get<int64_t>(row[0]));
    }
    return ids;
  }

  // The whole list and pages of it, in both directions, against the plain LIKE.
  void ExpectSame(const std::string& keyword, const std::string& when) {
    struct Shape {
      int32_t offset, limit;
      const char* order;
    };
    // Limit 0 stands for no limit and an empty order for descending. Offset 1000 lies past the end
    // of the small tables, where the page must be empty while the total still counts the matches.
    for (const Shape& shape : {Shape{0, 0, ""}, Shape{0, 7, ""}, Shape{5, 7, "asc"},
                               Shape{3, 0, "desc"}, Shape{1000, 20, ""}}) {
      for (int64_t site : {1, 2}) {
        auto list = repo_->VideoList(Ctx(), cmd::VideoListCmd{.limit = shape.limit,
                                                              .offset = shape.offset,
                                                              .order = shape.order,
                                                              .keyword = keyword,
                                                              .site_id = site});
        ASSERT_TRUE(list.ok()) << list.error().message();
        std::vector<int64_t> got;
        for (const auto& v : list->rows) got.push_back(v.id);
        // Wrapping "asc" in a string makes this compare characters; two plain char pointers would
        // compare addresses.
        const std::vector<int64_t> all = Plain(keyword, site, shape.order == std::string("asc"));
        // Both ends are clamped so the iterators below stay inside all. With 10 matches, offset 5
        // and limit 7 give 5 to 10; offset 1000 gives 10 to 10, an empty page.
        const auto from = std::min(all.size(), static_cast<size_t>(shape.offset));
        const auto to =
            shape.limit == 0 ? all.size() : std::min(all.size(), from + size_t(shape.limit));
        const std::vector<int64_t> want(all.begin() + from, all.begin() + to);
        const std::string what = when + ", keyword [" + keyword + "], site " +
                                 std::to_string(site) + ", offset " + std::to_string(shape.offset) +
                                 ", limit " + std::to_string(shape.limit) + " " + shape.order;
        EXPECT_EQ(got, want) << what;
        // The total counts the matches before paging, so it is compared with all, not with want.
        EXPECT_EQ(list->total, static_cast<int64_t>(all.size())) << what;
      }
    }
    // A draw: distinct picks among the first matches in descending order, all of them counted.
    const std::vector<int64_t> all = Plain(keyword, 1);
    // The order of a draw can't be predicted, so it is checked by its properties: the total, the
    // number of rows, where they come from and that none repeats.
    auto drawn = repo_->VideoList(
        Ctx(), cmd::VideoListCmd{.limit = 3, .order = "random", .keyword = keyword, .site_id = 1});
    ASSERT_TRUE(drawn.ok()) << drawn.error().message();
    EXPECT_EQ(drawn->total, static_cast<int64_t>(all.size()))
        << when << " draw [" << keyword << "]";
    // With fewer than three matches the draw must return every one of them.
    EXPECT_EQ(drawn->rows.size(), std::min<size_t>(3, all.size()))
        << when << " [" << keyword << "]";
    // The draw may pick only from the newest 100 matches. With 250 matches, an id at position 180
    // would be a failure although it does match.
    const std::vector<int64_t> first(all.begin(), all.begin() + std::min<size_t>(100, all.size()));
    std::vector<int64_t> picked;
    for (const auto& v : drawn->rows) {
      EXPECT_NE(std::find(first.begin(), first.end(), v.id), first.end()) << when << " " << v.id;
      EXPECT_EQ(std::find(picked.begin(), picked.end(), v.id), picked.end()) << when << " " << v.id;
      picked.push_back(v.id);
    }
  }

  std::vector<std::string> Keywords() {
    // The list mixes bare wildcards, a word no piece can spell, the same letter in both cases, and
    // texts of one, two and more characters, with wildcards at the edge and in the middle. Short
    // ones matter because they hold no whole trigram.
    std::vector<std::string> out = {"%",   "_",    "__",   "zzzz", "a",   "A",
                                    "张",  "张三", "三丰", "ab",   "AbC", "b_c",
                                    "a%c", "三_",  "%三%", "xyZ",  "c z"};
    for (int i = 0; i < 25; ++i) {
      std::string k = Words(rng_, 3);
      // Empty draws are dropped, so a call returns the 17 listed keywords plus at most 25 random
      // ones. Each call also moves rng_ on, so the random part differs from round to round.
      if (!k.empty()) out.push_back(k);
    }
    return out;
  }

  // The seed is constant and googletest builds a new fixture for each test, so a failing run
  // repeats exactly. Rows, edits and keywords all draw from this one generator; an extra draw
  // anywhere changes all the data after it.
  std::mt19937 rng_{20261218};
};

// Each round searches first and writes afterwards, so a round checks the writes of the one before
// it, and the loop after the rounds checks the last writes. Ids grow from 120 to 180 over the four
// rounds.
TEST_P(KeywordIndexTest, MatchesPlainLikeThroughRandomWrites) {
  std::vector<model::Video> rows;
  int64_t next = 1;
  // next keeps its value after the loop, 121, and goes on numbering the later additions, so no id
  // is ever used twice.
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
      // Picks from 1 to next - 1, the highest id handed out so far. The row may already be gone
      // through an earlier delete; the statement then changes nothing but must still succeed.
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
          // NULL differs from empty text here: NULL LIKE p is unknown, yet Plain joins the three
          // tests with OR, so the video still matches through its name or directors. A keyword row
          // that became NULL as a whole would lose it.
          Exec("UPDATE t_video SET f_actors = NULL WHERE f_id = ?", {id});
          break;
        case 3:
          Exec("DELETE FROM t_video WHERE f_id = ?", {id});
          break;
        case 4: {
          // The row stays in t_video, marked as deleted, so lists must leave it out while the
          // final comparison of both tables still expects its keyword row.
          Error e = q.Video.WithContext(Ctx()).Where(q.Video.ID.Eq(id)).Delete().error;
          ASSERT_FALSE(e) << e.message();  // soft
          break;
        }
        default: {
          // Covers a write of a single column through the query layer; the remainder 5 is the only
          // value that reaches this branch.
          auto r = q.Video.WithContext(Ctx())
                       .Where(q.Video.ID.Eq(id))
                       .UpdateColumn(q.Video.Directors, Words(rng_, 4));
          ASSERT_FALSE(r.error) << r.error.message();
        }
      }
    }
  }
  // Without this pass the edits of the fourth round would go unchecked.
  for (const std::string& k : Keywords()) ExpectSame(k, "at the end");
  // One keyword row per video, of the video's site.
  EXPECT_EQ(Rows("SELECT f_id, f_site_id FROM t_video_kw ORDER BY f_id"),
            Rows("SELECT f_id, f_site_id FROM t_video ORDER BY f_id"));
}

// Takes away the keyword table and its triggers, has EnsureKeywordIndex build them again, and then
// tells by three searches and counts whether the build filled the rows, keeps them current and
// leaves an existing table alone.
TEST_P(KeywordIndexTest, BuiltAtStartForAnOlderDatabase) {
  std::vector<model::Video> rows;
  for (int64_t id = 1; id <= 40; ++id) rows.push_back(Random(id));
  // No piece contains the letter o, so this is the only row that "old" can match. Its status and
  // site are still random, which is why the expected list comes from Plain and is not written out.
  rows[0].name = "the old one";
  Put(rows);
  // As a database of an older version has it: no keyword rows and nothing that keeps them.
  for (const char* t : {"t_video_kw_ai", "t_video_kw_au", "t_video_kw_ad"}) {
    // PostgreSQL's DROP TRIGGER must name the table, so this shorter form would be a syntax error
    // there; its triggers are dropped separately below.
    if (engine() == db::Dialect::kPostgres) break;
    Exec(std::string("DROP TRIGGER IF EXISTS ") + t);
  }
  if (engine() == db::Dialect::kPostgres) {
    Exec("DROP TRIGGER IF EXISTS t_video_kw_row ON t_video");
    Exec("DROP TRIGGER IF EXISTS t_video_kw_truncate ON t_video");
  }
  Exec("DROP TABLE t_video_kw");
  // An Error reads as true when it holds a failure, so the assertion demands success. It stops the
  // test because the searches below would be meaningless without the table.
  ASSERT_FALSE(data::EnsureKeywordIndex(*data_->MainDB()));
  ExpectSame("old", "after the build");
  // Kept from then on.
  Exec("UPDATE t_video SET f_directors = ? WHERE f_id = ?", {std::string("new hand"), 2});
  // The edit went straight to t_video after the build. If the build had copied the rows without
  // restoring the triggers, the keyword row of video 2 would still hold its former directors, and
  // the lists could differ.
  ExpectSame("new hand", "after a hand edit");
  // A second start finds it whole and leaves it.
  Exec("DELETE FROM t_video_kw WHERE f_id = ?", {3});
  // The row of video 3 was removed by hand as a marker. A second call that rebuilt the table would
  // bring it back, so a count of 0 proves that nothing was refilled.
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
  // The search needs all three names to hold the keyword, which independent random texts rarely
  // do. About a third of the English names and a third of the aliases therefore repeat the name,
  // giving the longer keywords a chance to match.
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
  // The three names are joined with AND here, where the videos use OR: a keyword found in two of
  // the three must not list the person. No limit is passed, and the whole set of matches is
  // expected back.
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
  // No persons are added between rounds, so the table only shrinks, and edits that draw a deleted
  // id change nothing.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& k : Keywords()) expect_same(k, "round " + std::to_string(round));
    for (int i = 0; i < 30; ++i) {
      const int64_t id = 1 + static_cast<int64_t>(rng_() % 150);
      if (rng_() % 4 == 0) {
        Exec("DELETE FROM t_person WHERE f_id = ?", {id});
      } else {
        const std::string n = Words(rng_, 3);
        // Name and alias get the same text while the English name keeps its old one, so a person
        // can start or stop matching through this edit alone.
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
  // Runs one scenario for two row types. The row argument serves only to carry its type, and
  // list_of makes the repository call, whose results need just rows with an id and a total.
  auto check = [&](auto row, const std::string& table, auto list_of) {
    using Row = decltype(row);
    std::vector<Row> rows;
    for (int64_t id = 1; id <= 100; ++id) {
      Row r;
      r.id = id;
      r.name = Words(rng_, 5);
      r.status = rng_() % 5 == 0 ? 2 : 1;
      r.site_id = rng_() % 4 == 0 ? 2 : 1;
      // 1019 is prime and above the 100 ids, so no two rows share a time and the descending order
      // is unambiguous.
      r.created_at = 7000 + id * 17 % 1019;
      rows.push_back(r);
    }
    Put(rows);
    // All writes come before the first search, so one pass over the keywords covers inserted,
    // edited and deleted rows together.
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
      // Roughly a quarter of the rows are on site 2 and a fifth have status 2; a list that
      // searched names alone would return them and fail.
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
  // The atlases and the articles live in separate tables, so the ids 1 to 100 can be used again
  // for the second call.
  check(model::Picture{}, "t_picture", [&](const std::string& k) {
    return repo_->PictureList(Ctx(), cmd::ContentListCmd{.site_id = 1, .keyword = k});
  });
  check(model::Article{}, "t_article", [&](const std::string& k) {
    return repo_->ArticleList(Ctx(), cmd::ContentListCmd{.site_id = 1, .keyword = k});
  });
}

}  // namespace
}  // namespace lr::testing

namespace lr::testing {
namespace {

// A keyword that most videos hold has too many candidates to start from: a page then walks the
// sort index testing each video, and a whole list still starts from them; pages, draws and
// totals stay those of the plain LIKE either way.
TEST_P(KeywordIndexTest, AKeywordMostVideosHoldListsTheSameWhicheverWayItIsRead) {
  std::vector<model::Video> rows;
  for (int64_t id = 1; id <= 7000; ++id) {
    // Random supplies the surrounding texts; site, status and time are then overwritten, the time
    // because its modulus of 1009 would repeat among 7000 ids.
    model::Video v = Random(id);
    v.site_id = 1;
    v.status = id % 10 == 0 ? 2 : 1;
    v.created_at = 100000 + id * 7 % 7001;  // distinct: 7001 is a prime above the ids
    // Nearly all hold "ab" in one case or another, in one text or another.
    const std::string word = id % 9 == 0 ? "xy" : (id % 13 == 0 ? "AB" : "ab");
    (id % 3 == 0 ? v.actors : id % 3 == 1 ? v.name : v.directors) += "q" + word + "z";
    rows.push_back(v);
  }
  Put(rows);
  // ExpectSame compares whole lists, small pages and a draw, so each keyword is tried with and
  // without a limit. Here offset 1000 lands well inside the matches.
  for (const char* k : {"ab", "a_", "qab", "b%z", "abz"}) ExpectSame(k, "many holding");
  // A draw picks among the first candidates in descending order, all matches counted.
  // More candidates than a page starts from, on every engine's case rule.
  ASSERT_GT(Int("SELECT COUNT(*) FROM t_video_kw WHERE f_site_id = 1 AND f_doc LIKE '%ab%'"), 5000);
  const std::vector<int64_t> all = Plain("ab", 1);
  auto drawn =
      repo_->VideoList(Ctx(), {.limit = 5, .order = "random", .keyword = "ab", .site_id = 1});
  ASSERT_TRUE(drawn.ok()) << drawn.error().message();
  EXPECT_EQ(drawn->total, static_cast<int64_t>(all.size()));
  ASSERT_EQ(drawn->rows.size(), 5u);
  // The end needs no clamp: more than 5000 rows hold the word and only 700 have status 2, so far
  // more than 100 matches remain.
  const std::vector<int64_t> first(all.begin(), all.begin() + 100);
  for (const auto& v : drawn->rows) {
    EXPECT_NE(std::find(first.begin(), first.end(), v.id), first.end()) << v.id;
  }
}

// The person and atlas keywords with as many candidates.
TEST_P(KeywordIndexTest, ManyPersonAndAtlasCandidatesListTheSame) {
  // Persons and atlases are filled in one loop but land in separate tables. Names end in a known
  // text after random pieces, so the number of candidates has a lower bound whatever the generator
  // yields.
  std::vector<model::Person> persons;
  std::vector<model::Picture> pictures;
  for (int64_t id = 1; id <= 6000; ++id) {
    model::Person p;
    p.id = id;
    // Four names in five end in "Cd", which "cd" finds only where LIKE ignores case, so the
    // engines may expect different lists; the reference query follows each engine's own rule.
    p.name = Words(rng_, 2) + (id % 5 == 0 ? "cd" : "Cd");
    // This name has no random part, and "dc" matches neither keyword, so only ids divisible by 3
    // can be listed: at most 2000 of 6000, although nearly every alias and many names are
    // candidates.
    p.name_eng = id % 3 == 0 ? "cd" : "dc";
    p.name_alias = "cd" + Words(rng_, 1);
    p.status = id % 7 == 0 ? 2 : 1;
    p.site_id = 1;
    p.created_at = 5000 + id * 13 % 6007;  // distinct: 6007 is a prime above the ids
    persons.push_back(p);
    model::Picture a;
    a.id = id;
    // 600 atlases end in "zz" and the other 5400 in lower-case "cd", which keeps the matches above
    // 5000 under either case rule.
    a.name = Words(rng_, 2) + (id % 10 == 0 ? "zz" : "cd");
    a.status = 1;
    a.site_id = 1;
    a.created_at = 7000 + id * 17 % 6007;
    pictures.push_back(a);
  }
  Put(persons);
  Put(pictures);
  for (const char* k : {"cd", "c_"}) {
    const std::string p = "%" + std::string(k) + "%";
    // 0 asks for the whole list and 20 for one page, which may be read in different ways but must
    // agree with the same reference.
    for (int32_t limit : {0, 20}) {
      std::vector<int64_t> want;
      for (const auto& row : Rows("SELECT f_id FROM t_person WHERE f_status = 1 AND f_site_id = 1 "
                                  "AND f_deleted_at = 0 AND f_name LIKE ? AND f_name_eng LIKE ? "
                                  "AND f_name_alias LIKE ? ORDER BY f_created_at DESC",
                                  {p, p, p})) {
        want.push_back(std::get<int64_t>(row[0]));
      }
      // Taken before want is cut to the page, because the total covers every match.
      const auto total = static_cast<int64_t>(want.size());
      // The size test matters: resize on a shorter vector would pad it with zeros, ids that no
      // list returns.
      if (limit > 0 && want.size() > size_t(limit)) want.resize(limit);
      auto list = repo_->ActorList(Ctx(), {.limit = limit, .keyword = k, .site_id = 1});
      ASSERT_TRUE(list.ok()) << list.error().message();
      std::vector<int64_t> got;
      for (const auto& r : list->rows) got.push_back(r.id);
      EXPECT_EQ(got, want) << "persons [" << k << "] limit " << limit;
      EXPECT_EQ(list->total, total) << "persons [" << k << "] limit " << limit;

      want.clear();
      for (const auto& row : Rows("SELECT f_id FROM t_picture WHERE f_status = 1 AND f_site_id = 1 "
                                  "AND f_deleted_at = 0 AND f_name LIKE ? "
                                  "ORDER BY f_created_at DESC",
                                  {p})) {
        want.push_back(std::get<int64_t>(row[0]));
      }
      const auto atlases = static_cast<int64_t>(want.size());
      ASSERT_GT(atlases, 5000) << k;
      // No size test is needed here, since the assertion above guarantees more rows than the
      // limit.
      if (limit > 0) want.resize(limit);
      auto pics = repo_->PictureList(Ctx(), {.limit = limit, .site_id = 1, .keyword = k});
      ASSERT_TRUE(pics.ok()) << pics.error().message();
      got.clear();
      for (const auto& r : pics->rows) got.push_back(r.id);
      EXPECT_EQ(got, want) << "atlases [" << k << "] limit " << limit;
      EXPECT_EQ(pics->total, atlases) << "atlases [" << k << "] limit " << limit;
    }
  }
}

}  // namespace
}  // namespace lr::testing
