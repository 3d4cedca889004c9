// The front end's hot reads over a generated 4,000-video catalogue on every engine, each
// statement run as the repository sends it (its own values bound) under the engine's analysing
// EXPLAIN: no catalogue table is read whole, and no access reads more rows than the answer
// needs (a group, a link list, the named resources), so the reads stay bounded as the catalogue
// grows. SQLite counts no rows: there only the full scans are looked for (its finer plan checks
// are in seeded_catalogue_test.cpp).
//
// Why 4,000: with 1,000 videos PostgreSQL's statistics rightly make hashing every live video
// cheaper than 72 lookups by key when the groups' places are read; from about 2,000 on it looks
// them up, as it does for a catalogue of real size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/seed/catalogue_seed.h"
#include "internal/data/app/sql_app_repo.h"
#include "tests/unit/internal/data/app/answer_now.h"
#include "tests/unit/internal/data/app/engine_plans.h"
#include "tests/unit/internal/data/app/recorded_statements.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;

// The tables that grow with the catalogue; the taxonomies stay a few hundred rows.
constexpr const char* kCatalogueTables[] = {
    "t_video",        "t_picture",          "t_article", "t_person", "t_type_relation",
    "t_video_person", "t_album_collection", "t_extra",   "t_pop_day"};

bool Grows(const std::string& table) {
  for (const char* t : kCatalogueTables) {
    if (table == t) return true;
  }
  return false;
}

// Whether the statement names one of those tables (quoted by any engine).
bool NamesCatalogue(const std::string& sql) {
  for (const char* t : kCatalogueTables) {
    for (const char* quote : {"\"", "`"}) {
      if (sql.find(quote + std::string(t) + quote) != std::string::npos) return true;
    }
  }
  return false;
}

// One repository call, and the most rows any access of each statement it runs may read, in
// the order the statements run (one bound alone holds for every statement); a table named in
// tables has its own bound instead.
struct Bounded {
  std::string what;
  std::function<Error()> run;
  std::vector<int64_t> most;
  std::vector<std::pair<std::string, int64_t>> tables{};
  bool can_index = false;  // see PlanOf: for link tables of a few hundred rows
  // SQLite counts nothing: where given, its accesses to the catalogue tables must go through
  // one of these indexes ("PRIMARY KEY": the rowid), so that a walk of a whole index shows.
  std::vector<std::string> sqlite_through{};
};

class SeededPlansTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Error e = bench::SeedCatalogue(*data_, size_);
    ASSERT_FALSE(e) << e.message();
    // The servers plan by their statistics, as they would have them in service; SQLite plans
    // without (the repository's hints are made for that).
    if (engine() == db::Dialect::kPostgres) Exec("ANALYZE");
    if (engine() == db::Dialect::kMySQL) {
      std::string tables;
      for (const char* t : kCatalogueTables) tables += std::string(tables.empty() ? "" : ", ") + t;
      Exec("ANALYZE TABLE " + tables);
    }
    recorder_ = std::make_unique<StatementRecorder>(*database_, data_);
    repo_ = data::NewAppRepo(recorder_->data());
    conn_ = database_->Connect();
    ASSERT_NE(conn_, nullptr);
  }

  // Runs each case, then has the engine run again every read and update it sent.
  void ExpectBounded(const std::vector<Bounded>& cases) {
    for (const Bounded& c : cases) {
      recorder_->Take();
      Error e = c.run();
      ASSERT_FALSE(e) << c.what << ": " << e.message();
      std::vector<RecordedStatement> statements;
      for (RecordedStatement& st : recorder_->Take()) {
        if (st.sql.rfind("SELECT", 0) == 0 || st.sql.rfind("UPDATE", 0) == 0) {
          statements.push_back(std::move(st));
        }
      }
      ASSERT_FALSE(statements.empty()) << c.what;
      if (c.most.size() > 1) {
        ASSERT_EQ(statements.size(), c.most.size()) << c.what;
      }
      for (size_t i = 0; i < statements.size(); ++i) {
        const RecordedStatement& st = statements[i];
        const int64_t statement_most = c.most[c.most.size() > 1 ? i : 0];
        auto plan = PlanOf(*conn_, engine(), st, c.can_index);
        ASSERT_TRUE(plan.ok()) << c.what << ": " << plan.error().message() << "\n" << st.sql;
        bool read = false;
        for (const TableAccess& a : plan->accesses) {
          if (!Grows(a.table)) continue;
          read = true;
          int64_t most = statement_most;
          for (const auto& [table, bound] : c.tables) {
            if (table == a.table) most = bound;
          }
          EXPECT_FALSE(a.full_scan)
              << c.what << ": " << a.table << " read whole (" << a.how << ")\n"
              << st.sql << "\n"
              << plan->text;
          if (a.touched >= 0) {
            EXPECT_LE(a.touched, static_cast<double>(most))
                << c.what << ": " << a.table << " by " << a.how << " " << a.index << "\n"
                << st.sql << "\n"
                << plan->text;
          }
          if (engine() == db::Dialect::kSqlite && !c.sqlite_through.empty()) {
            EXPECT_NE(std::find(c.sqlite_through.begin(), c.sqlite_through.end(), a.index),
                      c.sqlite_through.end())
                << c.what << ": " << a.table << " by " << a.how << " " << a.index << "\n"
                << st.sql << "\n"
                << plan->text;
          }
        }
        // A statement on a catalogue table whose plan shows none was not understood.
        EXPECT_EQ(read, NamesCatalogue(st.sql)) << c.what << "\n" << st.sql << "\n" << plan->text;
      }
    }
  }

  // The rows holding one of the keys in a table's column, whatever their state: what an index
  // on that column reads at most.
  int64_t Holding(const std::string& table, const std::string& column,
                  const std::vector<int64_t>& keys) {
    std::string marks;
    std::vector<db::Value> args;
    for (int64_t k : keys) {
      marks += marks.empty() ? "?" : ", ?";
      args.emplace_back(k);
    }
    return Int("SELECT COUNT(*) FROM " + table + " WHERE " + column + " IN (" + marks + ")", args);
  }

  static Error ErrorOf(const auto& res) { return res.ok() ? Error() : res.error(); }

  bench::SeedSize size_ = bench::SeedSize::Of(4000);
  bench::SeedIds ids_ = bench::IdsOf(size_);
  std::unique_ptr<StatementRecorder> recorder_;
  std::shared_ptr<repo::AppRepo> repo_;
  std::unique_ptr<db::Conn> conn_;
};

// The home page's groups: a walk of each group's own index for its first places, those read by
// key, and the full groups counted, each reading no more than the groups hold.
TEST_P(SeededPlansTest, GroupsWalkOnlyTheirOwnRows) {
  std::vector<int64_t> categs, albums;
  for (int64_t k = 0; k < 6; ++k) categs.push_back(ids_.first_categ + k);
  for (int64_t k = 0; k < 4; ++k) albums.push_back(ids_.first_album + k);
  const int64_t in_categs = Holding("t_video", "f_categ_id", categs);
  const int64_t in_albums = Holding("t_album_collection", "f_album_id", albums);
  // Every group is fuller than its page, so that the count runs too.
  const int32_t categ_page = 12, album_page = 3;
  auto groups = [&](bool by_album) {
    return [&, by_album] {
      const cmd::VideoGroupsCmd c{.limit = by_album ? album_page : categ_page,
                                  .site_id = 1,
                                  .ids = by_album ? albums : categs};
      auto lists =
          by_album ? repo_->AlbumVideoLists(Ctx(), c) : repo_->CategoryVideoLists(Ctx(), c);
      if (!lists.ok()) return lists.error();
      for (const auto& list : *lists) {
        EXPECT_EQ(list.rows.size(), static_cast<size_t>(c.limit));
        EXPECT_GT(list.total, c.limit);
      }
      return Error();
    };
  };
  // The album links are a few hundred rows, which PostgreSQL reads whole at this size.
  ExpectBounded({
      {"category groups", groups(false), {categ_page * 6, in_categs}},
      {"album groups", groups(true), {in_albums, in_albums}, {}, true},
  });
}

// A detail page's like list: the candidates chosen in the category's index (all of its matches
// counted beside them), then only the picks read, by key; and the video itself by key.
TEST_P(SeededPlansTest, LikeListDrawsInItsCategoryThenReadsPicksByKey) {
  auto video = repo_->MustGetVideo(Ctx(), {.id = ids_.hot_video, .site_id = 1});
  ASSERT_TRUE(video.ok()) << video.error().message();
  const int64_t in_categ = Holding("t_video", "f_categ_id", {video->categ_id});
  const cmd::VideoListCmd like{.limit = 10,
                               .order = "random",
                               .category_id = video->categ_id,
                               .site_id = 1,
                               .no_id = ids_.hot_video};
  ExpectBounded({
      {"the video",
       [&] { return ErrorOf(repo_->MustGetVideo(Ctx(), {.id = ids_.hot_video, .site_id = 1})); },
       {1}},
      {"the like list",
       [&] {
         auto list = repo_->VideoList(Ctx(), like);
         if (list.ok()) {
           EXPECT_EQ(list->rows.size(), 10u);
         }
         return ErrorOf(list);
       },
       {in_categ, like.limit}},
  });
}

// The lists a type, an album or a person filters: the links lead, the page is chosen over the
// videos' narrow rows, only its rows are read whole, and a full page's total is counted from
// the links; under every sort, on a first and a later page.
TEST_P(SeededPlansTest, LinkedListsChooseTheirPageAmongTheLinks) {
  struct Filter {
    const char* what;
    const char* table;
    const char* column;
    int64_t key;
    void (*set)(cmd::VideoListCmd&, int64_t);
  };
  const Filter filters[] = {
      {"type", "t_type_relation", "f_type_id", 1,
       [](cmd::VideoListCmd& c, int64_t k) { c.types = k; }},
      {"album", "t_album_collection", "f_album_id", ids_.first_album,
       [](cmd::VideoListCmd& c, int64_t k) { c.album_id = k; }},
      {"person", "t_video_person", "f_person_id", ids_.first_person,
       [](cmd::VideoListCmd& c, int64_t k) { c.person_id = k; }},
  };
  std::vector<Bounded> cases;
  for (const Filter& f : filters) {
    const int64_t links = Holding(f.table, f.column, {f.key});
    for (const char* sort : {"created_at", "updated_at", "popularity"}) {
      for (int32_t offset : {0, 2}) {
        cmd::VideoListCmd c{.limit = 2, .offset = offset, .sort = sort, .site_id = 1};
        f.set(c, f.key);
        cases.push_back({std::string(f.what) + " by " + sort + " from " + std::to_string(offset),
                         [this, c] {
                           auto list = repo_->VideoList(Ctx(), c);
                           if (list.ok()) {
                             EXPECT_EQ(list->rows.size(), 2u);
                           }
                           return ErrorOf(list);
                         },
                         {links, links}});
      }
    }
  }
  ExpectBounded(cases);
}

// Resources named by their ids, and the popularity count that raises them: reached by key,
// reading no more rows than were named.
TEST_P(SeededPlansTest, NamedResourcesAreReachedByKey) {
  // Fifty of each, a small share of each table (a large share is read whole faster, and the
  // planners know it).
  std::vector<int64_t> videos, pictures, articles, persons;
  for (int64_t i = 0; i < 50; ++i) {
    videos.push_back(ids_.first_video + i * 7);
    pictures.push_back(ids_.first_picture + i * 3);
    articles.push_back(ids_.first_article + i * 3);
    persons.push_back(ids_.first_person + i * 3);
  }
  // A count raises the named rows by key; their popularity records are found among the named
  // resources' own (of any kind, and every day kept).
  auto count = [&](const char* what, std::vector<int64_t> ids, int32_t module) {
    const auto n = static_cast<int64_t>(ids.size());
    return Bounded{what,
                   [this, ids, module] {
                     return CountNow(
                         *repo_, Ctx(),
                         {.res_id_list = ids, .module = module, .pop_view = 1, .pop_like = 1});
                   },
                   {n},
                   {{"t_extra", std::max(n, Holding("t_extra", "f_res_id", ids))},
                    {"t_pop_day", std::max(n, Holding("t_pop_day", "f_res_id", ids))}}};
  };
  ExpectBounded({
      {"videos by ids",
       [&] { return ErrorOf(repo_->VideoList(Ctx(), {.site_id = 1, .id_list = videos})); },
       {50}},
      {"atlases by ids",
       [&] { return ErrorOf(repo_->PictureList(Ctx(), {.site_id = 1, .id_list = pictures})); },
       {50}},
      {"articles by ids",
       [&] { return ErrorOf(repo_->ArticleList(Ctx(), {.site_id = 1, .id_list = articles})); },
       {50}},
      {"persons by ids",
       [&] { return ErrorOf(repo_->ActorList(Ctx(), {.site_id = 1, .id_list = persons})); },
       {50}},
      count("fifty videos counted", videos, constant::kModuleVideo),
      count("fifty videos counted again", videos, constant::kModuleVideo),
      count("fifty atlases counted", pictures, constant::kModulePicture),
      count("one video counted", {ids_.hot_video}, constant::kModuleVideo),
  });
}

// The total of a list of the whole site (a list page, the home page's latest and hot lists):
// counted in the index that holds only its condition's columns, the fewest pages to read. At
// this size PostgreSQL would rather read the table, so sequential scans are priced out to see
// which index it takes, once its vacuum has marked the pages all-visible (as it has in service)
// so that an index alone can answer; MariaDB's estimates tie between the indexes that start
// with the condition, so there any of them will do.
TEST_P(SeededPlansTest, TheSiteTotalIsCountedInItsOwnNarrowIndex) {
  if (engine() == db::Dialect::kPostgres) Exec("VACUUM ANALYZE t_video");
  const int64_t visible =
      Int("SELECT COUNT(*) FROM t_video WHERE f_site_id = 1 AND f_status = 1 AND f_deleted_at = 0");
  recorder_->Take();
  auto page = repo_->VideoList(Ctx(), {.limit = 20, .site_id = 1});
  ASSERT_TRUE(page.ok()) << page.error().message();
  EXPECT_EQ(page->total, visible);
  int counts = 0;
  for (const RecordedStatement& st : recorder_->Take()) {
    if (st.sql.rfind("SELECT COUNT(*)", 0) != 0) continue;
    ++counts;
    auto plan = PlanOf(*conn_, engine(), st, true);
    ASSERT_TRUE(plan.ok()) << plan.error().message() << "\n" << st.sql;
    ASSERT_EQ(plan->accesses.size(), 1u) << plan->text;
    const TableAccess& a = plan->accesses[0];
    EXPECT_FALSE(a.full_scan) << plan->text;
    if (engine() != db::Dialect::kMySQL) {
      EXPECT_EQ(a.index, "i_lr_video_visible") << st.sql << "\n" << plan->text;
    }
    if (a.touched >= 0) {
      EXPECT_LE(a.touched, static_cast<double>(visible)) << plan->text;
    }
  }
  EXPECT_EQ(counts, 1);
}

LR_ENGINE_SUITE(SeededPlansTest);

}  // namespace
}  // namespace lr::testing

namespace lr::testing {
namespace {

// A keyword search finds its candidates among the narrow keyword rows, and reads by key only
// the videos they name, never the site's videos one by one.
TEST_P(SeededPlansTest, AKeywordSearchReadsOnlyTheVideosItsKeywordRowsName) {
  const std::vector<std::string> by_key = {"PRIMARY KEY", "i_lr_video_narrow"};
  const std::string name = Text(
      "SELECT f_name FROM t_video WHERE f_status = 1 AND f_site_id = 1 AND f_deleted_at = 0 "
      "ORDER BY f_id DESC LIMIT 1");
  const int64_t holding =
      Int("SELECT COUNT(*) FROM t_video_kw WHERE f_doc LIKE ?", {"%" + name + "%"});
  ASSERT_GE(holding, 1);
  ASSERT_LE(holding, 40) << name;
  ExpectBounded({
      {"search " + name,
       [&] { return ErrorOf(repo_->VideoList(Ctx(), {.keyword = name, .site_id = 1})); },
       {holding},
       {},
       false,
       by_key},
      {"list page of " + name,
       [&] {
         return ErrorOf(repo_->VideoList(Ctx(), {.limit = 20, .keyword = name, .site_id = 1}));
       },
       {holding},
       {},
       false,
       by_key},
      {"drawn from " + name,
       [&] {
         return ErrorOf(repo_->VideoList(
             Ctx(), {.limit = 5, .order = "random", .keyword = name, .site_id = 1}));
       },
       {holding},
       {},
       false,
       by_key},
      {"capped count of " + name,
       [&] { return ErrorOf(repo_->CountVideos(Ctx(), {.keyword = name, .site_id = 1}, 501)); },
       {holding}},
  });
  // A common keyword's count stops at its cap instead of testing every match.
  auto common = repo_->CountVideos(Ctx(), {.keyword = "山", .site_id = 1}, size_.videos);
  ASSERT_TRUE(common.ok()) << common.error().message();
  ASSERT_GT(*common, 400);
  // The cap's matches, and the candidates a hidden, foreign or deleted video gave.
  ExpectBounded({
      {"capped count of 山",
       [&] { return ErrorOf(repo_->CountVideos(Ctx(), {.keyword = "山", .site_id = 1}, 50)); },
       {200}},
  });
}

}  // namespace
}  // namespace lr::testing

namespace lr::testing {
namespace {

// The person, atlas and article keywords alike: their few candidates lead, and only the rows
// they name are read, by key.
TEST_P(SeededPlansTest, PersonAtlasAndArticleKeywordsReadOnlyTheRowsTheirKeywordRowsName) {
  struct Searched {
    std::string table;
    std::function<Error(const std::string& keyword)> run;
  };
  const std::vector<Searched> searched = {
      {"t_person",
       [&](const std::string& k) {
         return ErrorOf(repo_->ActorList(Ctx(), {.keyword = k, .site_id = 1}));
       }},
      {"t_picture",
       [&](const std::string& k) {
         return ErrorOf(repo_->PictureList(Ctx(), {.limit = 20, .site_id = 1, .keyword = k}));
       }},
      {"t_article",
       [&](const std::string& k) {
         return ErrorOf(repo_->ArticleList(Ctx(), {.site_id = 1, .keyword = k}));
       }},
  };
  for (const Searched& s : searched) {
    const std::string last =
        " WHERE f_status = 1 AND f_site_id = 1 AND f_deleted_at = 0 "
        "ORDER BY f_id DESC LIMIT 1";
    const std::string name = Text("SELECT f_name FROM " + s.table + last);
    if (s.table == "t_person") {
      // A person is found only when all three names hold the keyword.
      const int64_t id = Int("SELECT f_id FROM t_person" + last);
      Exec("UPDATE t_person SET f_name_eng = f_name, f_name_alias = f_name WHERE f_id = ?", {id});
    }
    const int64_t holding =
        Int("SELECT COUNT(*) FROM " + s.table + "_kw WHERE f_doc LIKE ?", {"%" + name + "%"});
    ASSERT_GE(holding, 1) << s.table;
    ASSERT_LE(holding, 40) << s.table << " " << name;
    ExpectBounded({{s.table + " keyword " + name,
                    [&] { return s.run(name); },
                    {holding},
                    {},
                    false,
                    {"PRIMARY KEY"}}});
  }
}

}  // namespace
}  // namespace lr::testing
