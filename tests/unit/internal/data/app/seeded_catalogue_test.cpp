// The front-end hot paths over the generated 1,000-video catalogue on SQLite: the plans of the
// video lists (no full scan, no sorting step) and the statements each operation runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench/seed/catalogue_seed.h"
#include "common/db/new_db.h"
#include "internal/biz/app/app_usecase.h"
#include "internal/data/app/sql_app_repo.h"
#include "internal/service/app/app_service.h"
#include "tests/unit/internal/data/app/answer_now.h"
#include "tests/unit/support/data_fixture.h"

namespace lr::testing {
namespace {

namespace app_api = service::app_api;

class SeededCatalogueTest : public DataFixture {
 protected:
  void SetUp() override {
    SetUpData();
    if (HasFatalFailure()) return;
    Error e = bench::SeedCatalogue(*data_, size_);
    ASSERT_FALSE(e) << e.message();

    db::DBConfig config;
    config.db_type = "sqlite";
    config.db_name = dir_.File("main.db");
    config.log_level = "info";  // every statement reaches the sink
    db::OpenHooks hooks;
    hooks.statement_sink = [lines = lines_, mu = mu_](std::string_view line) {
      std::lock_guard<std::mutex> lock(*mu);
      lines->push_back(SqlOf(line));
    };
    auto handle = db::NewDB(config, hooks);
    ASSERT_TRUE(handle.ok()) << handle.error().message();
    counted_data_ = std::make_shared<data::Data>(
        *handle, data_->BackDB(), std::shared_ptr<repo::Cache>(data_, &data_->GetCache()));
    usecase_ = std::make_unique<service::AppService>(
        std::make_shared<biz::AppUseCase>(data::NewAppRepo(counted_data_)));
  }

  // The statements run since the last call.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(*mu_);
    return std::exchange(*lines_, {});
  }

  // The plan's detail lines, every placeholder bound to 1.
  std::vector<std::string> PlanOf(const std::string& sql) {
    std::vector<std::string> details;
    for (const PlanStep& step : StepsOf(sql)) details.push_back(step.detail);
    return details;
  }

  // One line of a plan, and whether it belongs to a derived table's own plan.
  struct PlanStep {
    std::string detail;
    bool derived = false;
  };
  std::vector<PlanStep> StepsOf(const std::string& sql) {
    std::vector<db::Value> args(std::count(sql.begin(), sql.end(), '?'), db::Value(int64_t{1}));
    std::vector<PlanStep> steps;
    std::vector<std::pair<int64_t, bool>> derived_ids;  // line id, inside a derived table
    for (const auto& row : Rows("EXPLAIN QUERY PLAN " + sql, args)) {
      const int64_t id = std::get<int64_t>(row[0]);
      const int64_t parent = std::get<int64_t>(row[1]);
      const std::string detail = std::get<std::string>(row.back());
      bool inside = false;
      for (const auto& [line, in] : derived_ids) {
        if (line == parent) inside = in;
      }
      steps.push_back({detail, inside});
      const bool opens = detail.rfind("MATERIALIZE", 0) == 0 || detail.rfind("CO-ROUTINE", 0) == 0;
      derived_ids.emplace_back(id, inside || opens);
    }
    return steps;
  }

  bench::SeedSize size_ = bench::SeedSize::Of(1000);
  bench::SeedIds ids_ = bench::IdsOf(size_);
  std::unique_ptr<service::AppService> usecase_;

 private:
  // A log line is a stamp line, then "[time] [rows:n] " and the statement.
  static std::string SqlOf(std::string_view line) {
    const size_t rows = line.find("[rows:");
    const size_t start = rows == std::string_view::npos ? 0 : line.find("] ", rows) + 2;
    std::string sql(line.substr(start));
    while (!sql.empty() && sql.back() == '\n') sql.pop_back();
    return sql;
  }

  std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::mutex> mu_ = std::make_shared<std::mutex>();
  std::shared_ptr<data::Data> counted_data_;
};

TEST_F(SeededCatalogueTest, VideoListsSearchAnIndexInTheirOwnOrder) {
  struct Case {
    const char* what;
    app_api::VideoListReq req;
    // The link table whose few rows lead the plan (its join index first, each video then
    // checked in the narrow id index, the page chosen and sorted over those narrow rows alone,
    // and only the page's rows read whole by key); none: a walk of a video index in the order.
    const char* lead = nullptr;
    // A filter the video index itself must narrow by, instead of checking each row it walks.
    const char* narrowed_by = nullptr;
  };
  std::vector<Case> cases(9);
  cases[0].what = "default";
  cases[1].what = "updated";
  cases[1].req.set_sort("updated_at");
  cases[2].what = "popularity";
  cases[2].req.set_sort("popularity");
  cases[3].what = "category";
  cases[3].req.set_category_id(ids_.first_categ);
  cases[3].narrowed_by = "f_categ_id=?";
  cases[7].what = "category by update";
  cases[7].req.set_category_id(ids_.first_categ);
  cases[7].req.set_sort("updated_at");
  cases[7].narrowed_by = "f_categ_id=?";
  cases[8].what = "category by popularity";
  cases[8].req.set_category_id(ids_.first_categ);
  cases[8].req.set_sort("popularity");
  cases[8].narrowed_by = "f_categ_id=?";
  cases[4].what = "type";
  cases[4].req.set_types(1);
  cases[4].lead = "t_type_relation";
  cases[5].what = "album";
  cases[5].req.set_album_id(ids_.first_album);
  cases[5].lead = "t_album_collection";
  cases[6].what = "person";
  cases[6].req.set_person_id(ids_.first_person);
  cases[6].lead = "t_video_person";
  // Pages past the first choose their ids by the same walk, and read only their own rows.
  for (int i : {0, 1, 2, 3, 7, 8}) {
    Case far = cases[static_cast<size_t>(i)];
    far.what = "a far page";
    far.req.set_offset(500);
    cases.push_back(far);
  }
  // The type and album lists under each sort, on a first and a far page (empty here, so that
  // the count runs too).
  for (const char* sort : {"updated_at", "popularity", "created_at"}) {
    for (int32_t offset : {0, 1000}) {
      if (std::string(sort) == "created_at" && offset == 0) continue;  // above
      Case type;
      type.what = "type, another sort or page";
      type.req.set_types(1);
      type.req.set_sort(sort);
      type.req.set_offset(offset);
      type.lead = "t_type_relation";
      cases.push_back(type);
      Case album = type;
      album.what = "album, another sort or page";
      album.req.clear_types();
      album.req.set_album_id(ids_.first_album);
      album.lead = "t_album_collection";
      cases.push_back(album);
    }
  }
  for (Case& c : cases) {
    const std::string what = std::string(c.what) + " (sort " + c.req.sort() + ", offset " +
                             std::to_string(c.req.offset()) + ")";
    c.req.set_site_id(1);
    c.req.set_limit(20);
    Take();
    auto list = usecase_->VideoListApp(Ctx(), c.req);
    ASSERT_TRUE(list.ok()) << what << ": " << list.error().message();
    if (c.req.offset() == 0) {
      EXPECT_GT(list->list_size(), 0) << what;
    }
    const std::vector<std::string> statements = Take();
    ASSERT_FALSE(statements.empty()) << what;
    for (const std::string& sql : statements) {
      const std::vector<PlanStep> steps = StepsOf(sql);
      ASSERT_FALSE(steps.empty()) << what << "\n" << sql;
      std::vector<std::string> plan;  // the statement's own steps, a derived table's left out
      std::vector<std::string> derived;
      for (const PlanStep& step : steps) {
        (step.derived ? derived : plan).push_back(step.detail);
      }
      auto has = [](const std::vector<std::string>& lines, const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
      };
      // Where the ids are chosen: the derived table of a narrow page, else the statement.
      const std::vector<std::string>& chooser = derived.empty() ? plan : derived;
      if (!derived.empty()) {
        EXPECT_TRUE(has(plan, "SEARCH t_video USING INTEGER PRIMARY KEY (rowid=?)")) << what << "\n"
                                                                                     << sql;
      }
      if (c.lead) {
        // The links, then the narrow index; whole rows by key.
        std::vector<std::string> searches;
        for (const std::string& l : chooser) {
          if (l.rfind("SEARCH", 0) == 0) searches.push_back(l);
        }
        ASSERT_FALSE(searches.empty()) << what << "\n" << sql;
        EXPECT_EQ(searches[0].rfind(std::string("SEARCH ") + c.lead + " USING COVERING INDEX", 0),
                  0u)
            << what << ": " << searches[0] << "\n"
            << sql;
        EXPECT_TRUE(has(chooser, "SEARCH t_video USING COVERING INDEX i_lr_video_narrow (f_id=?"))
            << what << "\n"
            << sql;
      } else if (!derived.empty()) {
        // A walk of a video index that holds every column the ids are chosen by.
        EXPECT_TRUE(has(chooser, "SEARCH t_video USING COVERING INDEX i_lr_video_"))
            << what << ": " << chooser[0] << "\n"
            << sql;
      }
      if (c.narrowed_by) {
        EXPECT_TRUE(std::any_of(chooser.begin(), chooser.end(),
                                [&](const std::string& step) {
                                  return step.rfind("SEARCH t_video USING", 0) == 0 &&
                                         step.find(c.narrowed_by) != std::string::npos;
                                }))
            << what << ": " << chooser[0] << "\n"
            << sql;
      }
      for (const std::string& step : plan) {
        // The one scan allowed is that of the chosen page's few narrow rows.
        if (!derived.empty() && step.rfind("SCAN lr_", 0) == 0) continue;
        EXPECT_EQ(step.rfind("SCAN", 0), std::string::npos) << what << ": " << step << "\n" << sql;
        EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << what << ": " << step << "\n"
                                                               << sql;
      }
      for (const std::string& step : derived) {
        // Sorting the narrow id rows of links is allowed; a scan of any table is not, nor a
        // sort where a video index gives the order.
        EXPECT_EQ(step.rfind("SCAN", 0), std::string::npos) << what << ": " << step << "\n" << sql;
        if (!c.lead) {
          EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << what << ": " << step << "\n"
                                                                 << sql;
        }
      }
    }
  }
}

// The atlas, article, person, cast, summary and counting routes: every statement searches an
// index or reaches its rows by key, and only rows of the resources named are sorted apart.
TEST_F(SeededCatalogueTest, ContentPersonCastAndCountingStatementsSearch) {
  struct Case {
    const char* what;
    std::function<Error()> run;
    // Sorts only rows of the resources it names (their chapters or popularity records).
    bool sorts_named = false;
    // A table of a few hundred rows at most (a taxonomy) whose rows may be sorted apart.
    const char* small = nullptr;
    // A condition every index search must narrow by (searches by key aside).
    const char* narrowed_by = nullptr;
  };
  auto ok = [](const auto& res) { return res.ok() ? Error() : res.error(); };
  auto pictures = [&](const char* sort, int32_t offset, int64_t price_type = 0) {
    return [=, this] {
      app_api::PictureListReq req;
      req.set_site_id(1), req.set_limit(20), req.set_offset(offset), req.set_sort(sort);
      req.set_price_type(price_type);
      return ok(usecase_->PictureListApp(Ctx(), req));
    };
  };
  auto articles = [&](const char* sort, int32_t offset, int64_t price_type = 0) {
    return [=, this] {
      app_api::ArticleListReq req;
      req.set_site_id(1), req.set_limit(20), req.set_offset(offset), req.set_sort(sort);
      req.set_price_type(price_type);
      return ok(usecase_->ArticleListApp(Ctx(), req));
    };
  };
  auto persons = [&](const char* sort) {
    return [=, this] {
      app_api::ActorListReq req;
      req.set_site_id(1), req.set_limit(20), req.set_offset(100), req.set_sort(sort);
      return ok(usecase_->ActorListApp(Ctx(), req));
    };
  };
  auto summaries = [&](int64_t type, int64_t first) {
    return [=, this] {
      app_api::ResourceBasicListReq req;
      req.set_site_id(1), req.set_resource_type(type);
      for (int64_t i = 0; i < 50; ++i) {
        auto* item = req.add_list();
        item->set_resource_id(first + i * 3), item->set_episode(2), item->set_play_index(1);
      }
      return ok(usecase_->ResourceBasicList(Ctx(), req));
    };
  };
  auto counts = [&](std::vector<int64_t> ids, int64_t module) {
    return [=, this] {
      app_api::UpdatePopularityReq req;
      req.set_site_id(1), req.set_module(module), req.set_pop_view(1), req.set_pop_like(1);
      if (ids.size() == 1) req.set_resource_id(ids[0]);
      if (ids.size() > 1) *req.mutable_resource_id_list() = {ids.begin(), ids.end()};
      return ok(Answer<app_api::UpdatePopularityRes>(
          [&](auto done) { usecase_->UpdatePopularity(Ctx(), req, std::move(done)); }));
    };
  };
  std::vector<int64_t> fifty;
  for (int64_t i = 0; i < 50; ++i) fifty.push_back(ids_.first_video + i * 7);
  const std::vector<Case> cases = {
      {"atlases by creation", pictures("", 0)},
      {"atlases by update, second page", pictures("updated_at", 20)},
      {"atlases by popularity", pictures("popularity", 0)},
      {"articles by creation, second page", articles("", 20)},
      {"articles by update", articles("updated_at", 0)},
      {"articles by popularity", articles("popularity", 0)},
      {"free atlases by update", pictures("updated_at", 0, 1), false, nullptr, "f_price_type=?"},
      {"free articles by update", articles("updated_at", 0, 1), false, nullptr, "f_price_type=?"},
      {"atlas recommendation (free, hot)",
       [&] {
         app_api::PictureRecommendReq req;
         req.set_site_id(1), req.set_free_limit(12), req.set_hot_limit(12);
         return ok(usecase_->PictureRecommendApp(Ctx(), req));
       },
       false, "t_categ"},
      {"article recommendation (hot, latest, free)",
       [&] {
         app_api::ArticleRecommendReq req;
         req.set_site_id(1), req.set_hot_limit(12), req.set_latest_limit(12);
         req.set_free_limit(12);
         return ok(usecase_->ArticleRecommendApp(Ctx(), req));
       },
       false, "t_categ"},
      {"persons by creation", persons("")},
      {"persons by update", persons("updated_at")},
      {"a video's cast",
       [&] {
         app_api::RoleListReq req;
         req.set_site_id(1), req.set_id(ids_.first_video);
         return ok(usecase_->RoleListApp(Ctx(), req));
       },
       false, nullptr, "f_video_id=?"},
      {"video summaries", summaries(1, ids_.first_video), true},
      {"atlas summaries", summaries(2, ids_.first_picture), true},
      {"article summaries", summaries(3, ids_.first_article), true},
      {"one video counted", counts({ids_.hot_video}, 1), true},
      {"fifty videos counted", counts(fifty, 1), true},
      {"fifty videos counted again", counts(fifty, 1), true},
      {"an atlas counted", counts({ids_.first_picture}, 2), true},
      {"a person's videos, the person counted",
       [&] {
         app_api::ActorWithVideoReq req;
         req.set_site_id(1), req.set_person_id(ids_.first_person), req.set_limit(20);
         return ok(Answer<app_api::ActorWithVideoRes>(
             [&](auto done) { usecase_->ActorWithVideoApp(Ctx(), req, std::move(done)); }));
       },
       true, "t_categ"},
  };
  for (const Case& c : cases) {
    Take();
    Error e = c.run();
    ASSERT_FALSE(e) << c.what << ": " << e.message();
    const std::vector<std::string> statements = Take();
    ASSERT_FALSE(statements.empty()) << c.what;
    for (const std::string& sql : statements) {
      if (sql.rfind("INSERT", 0) == 0 || sql.rfind("SAVEPOINT", 0) == 0 ||
          sql.rfind("RELEASE", 0) == 0 || sql.rfind("BEGIN", 0) == 0 ||
          sql.rfind("COMMIT", 0) == 0) {
        continue;
      }
      const std::vector<std::string> plan = PlanOf(sql);
      ASSERT_FALSE(plan.empty()) << c.what << "\n" << sql;
      const bool by_key = sql.find("NOT INDEXED") != std::string::npos;
      const bool small =
          c.small && sql.find(std::string("FROM \"") + c.small + "\"") != std::string::npos;
      // Rows named by their keys, and every row a count raises, are reached by key: an index
      // searched by the live-row column alone would walk the whole table.
      const bool keyed =
          sql.rfind("UPDATE", 0) == 0 || sql.find("\"f_id\" IN (") != std::string::npos;
      if (by_key || (keyed && !small)) {
        EXPECT_TRUE(std::any_of(plan.begin(), plan.end(),
                                [](const std::string& step) {
                                  return step.find("USING INTEGER PRIMARY KEY") !=
                                         std::string::npos;
                                }))
            << c.what << ": " << plan[0] << "\n"
            << sql;
      }
      for (const std::string& step : plan) {
        EXPECT_EQ(step.rfind("SCAN", 0), std::string::npos) << c.what << ": " << step << "\n"
                                                            << sql;
        if (c.narrowed_by && step.rfind("SEARCH", 0) == 0 &&
            step.find("PRIMARY KEY") == std::string::npos) {
          EXPECT_NE(step.find(c.narrowed_by), std::string::npos) << c.what << ": " << step << "\n"
                                                                 << sql;
        }
        if ((by_key || c.sorts_named || small) && step == "USE TEMP B-TREE FOR ORDER BY") {
          continue;
        }
        EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << c.what << ": " << step << "\n"
                                                               << sql;
      }
    }
  }
}

// The home page's groups and a detail page's like list: each group's videos come from a walk of
// that group's own index (an album's from its links, each video checked in the narrow index),
// the full groups are counted from those indexes, and a draw chooses among ids in a covering
// index before it reads its picks by key. No statement scans a table.
TEST_F(SeededCatalogueTest, GroupsAndDrawsWalkTheirIndexes) {
  app_api::VideoRecommendReq rec;
  rec.set_site_id(1), rec.set_latest_limit(12), rec.set_hot_limit(12);
  rec.set_category_limit(6), rec.set_album_limit(4);
  rec.set_category_video_limit(12), rec.set_album_video_limit(12);
  app_api::GetVideoReq get;
  get.set_site_id(1), get.set_id(ids_.hot_video), get.set_limit(10);
  Take();
  ASSERT_TRUE(usecase_->VideoRecommendApp(Ctx(), rec).ok());
  std::vector<std::string> statements = Take();
  ASSERT_TRUE(Answer<app_api::GetVideoRes>([&](auto done) {
                usecase_->GetVideoApp(Ctx(), get, std::move(done));
              }).ok());
  for (std::string& sql : Take()) statements.push_back(std::move(sql));
  int unions = 0, draws = 0;
  for (const std::string& sql : statements) {
    if (sql.rfind("SELECT", 0) != 0) continue;
    const std::vector<std::string> plan = PlanOf(sql);
    const bool groups = sql.find("UNION ALL") != std::string::npos;
    const bool draw = sql.find("OVER ()") != std::string::npos;
    unions += groups;
    draws += draw;
    const bool albums = sql.find("t_album_collection") != std::string::npos;
    for (const std::string& step : plan) {
      // The chosen rows of the branches (and of a draw's window) are scanned to be joined or
      // picked from.
      if ((groups && step.rfind("SCAN lr_", 0) == 0) ||
          (draw && step.rfind("SCAN (subquery-", 0) == 0)) {
        continue;
      }
      EXPECT_EQ(step.rfind("SCAN", 0), std::string::npos) << step << "\n" << sql;
      if (groups && !albums) {
        EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << step << "\n" << sql;
      }
    }
    auto has = [&](const std::string& part) {
      return std::any_of(plan.begin(), plan.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    if (groups && !albums) {
      // Every branch walks the category's own index, newest first.
      EXPECT_TRUE(
          has("USING COVERING INDEX i_lr_video_in_categ (f_deleted_at=? AND f_site_id=? "
              "AND f_status=? AND f_categ_id=?)"))
          << sql;
    }
    if (albums) {
      EXPECT_TRUE(has("SEARCH t_album_collection USING COVERING INDEX")) << sql;
      EXPECT_TRUE(has("SEARCH t_video USING COVERING INDEX i_lr_video_narrow (f_id=?")) << sql;
    }
    if (groups) {
      EXPECT_TRUE(has("USING INTEGER PRIMARY KEY (rowid=?)")) << sql;
    }
    if (draw) {
      EXPECT_TRUE(has("SEARCH t_video USING COVERING INDEX i_lr_video_in_categ")) << sql;
    }
  }
  EXPECT_EQ(unions, 2) << "one read of the categories' groups, one of the albums'";
  EXPECT_EQ(draws, 1) << "the like list's candidates";
}

TEST_F(SeededCatalogueTest, OperationsRunAFixedNumberOfStatements) {
  app_api::VideoListReq list;
  list.set_site_id(1);
  list.set_limit(20);
  for (int64_t offset : {0, 500}) {
    list.set_offset(static_cast<int32_t>(offset));
    Take();
    ASSERT_TRUE(usecase_->VideoListApp(Ctx(), list).ok());
    EXPECT_LE(Take().size(), 2u) << "offset " << offset;
  }
  // So do the lists a link table filters, their page chosen over narrow rows first.
  for (int filter = 0; filter < 3; ++filter) {
    app_api::VideoListReq joined = list;
    joined.set_offset(0);
    if (filter == 0) joined.set_types(1);
    if (filter == 1) joined.set_album_id(ids_.first_album);
    if (filter == 2) joined.set_person_id(ids_.first_person);
    Take();
    auto page = usecase_->VideoListApp(Ctx(), joined);
    ASSERT_TRUE(page.ok()) << page.error().message();
    EXPECT_GT(page->list_size(), 0) << "filter " << filter;
    EXPECT_LE(Take().size(), 2u) << "filter " << filter;
  }

  app_api::GetVideoReq get;
  get.set_site_id(1);
  get.set_id(ids_.hot_video);
  get.set_limit(10);
  Take();
  auto video = Answer<app_api::GetVideoRes>(
      [&](auto done) { usecase_->GetVideoApp(Ctx(), get, std::move(done)); });
  ASSERT_TRUE(video.ok()) << video.error().message();
  EXPECT_LE(Take().size(), 10u);

  // A cast: its links, its roles and the linked persons, whatever the cast's size.
  app_api::RoleListReq cast;
  cast.set_site_id(1);
  cast.set_id(ids_.first_video);
  Take();
  auto roles = usecase_->RoleListApp(Ctx(), cast);
  ASSERT_TRUE(roles.ok()) << roles.error().message();
  EXPECT_GT(roles->list_size(), 0);
  EXPECT_EQ(Take().size(), 3u);

  // A count of 2 or of 50 resources, new or counted before: one update of the popularity
  // column, then a read, at most one insert and at most one update for each kind of record.
  std::vector<size_t> counted;
  for (int64_t n : {2, 50, 50}) {
    app_api::UpdatePopularityReq pop;
    pop.set_site_id(1);
    pop.set_module(1);
    pop.set_pop_view(1);
    for (int64_t i = 0; i < n; ++i) pop.add_resource_id_list(ids_.first_video + 100 + i);
    Take();
    auto res = Answer<app_api::UpdatePopularityRes>(
        [&](auto done) { usecase_->UpdatePopularity(Ctx(), pop, std::move(done)); });
    ASSERT_TRUE(res.ok()) << res.error().message();
    counted.push_back(Take().size());
  }
  for (size_t n : counted) EXPECT_LE(n, 7u);

  // The recommendation reads its category and album groups at once: as many statements for 2
  // of each as for 6, and never more than a read and a count for each of the two lists, the
  // two taxonomy lists and the two kinds of group.
  std::vector<size_t> recommends;
  for (int32_t groups : {2, 6}) {
    app_api::VideoRecommendReq rec;
    rec.set_site_id(1);
    rec.set_latest_limit(10);
    rec.set_hot_limit(10);
    rec.set_category_limit(groups);
    rec.set_album_limit(groups);
    rec.set_category_video_limit(6);
    rec.set_album_video_limit(6);
    Take();
    auto res = usecase_->VideoRecommendApp(Ctx(), rec);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->category_list_size(), groups);
    EXPECT_EQ(res->album_list_size(), groups);
    EXPECT_GT(res->category_list(0).list().list_size(), 0);
    EXPECT_GT(res->album_list(0).list().list_size(), 0);
    recommends.push_back(Take().size());
  }
  EXPECT_EQ(recommends[0], recommends[1]);
  EXPECT_LE(recommends[1], 12u);

  // Summaries of 10 and of 50 atlases read the same number of times, with or without naming a
  // chapter of each.
  std::vector<size_t> runs;
  for (auto [count, episode] : {std::pair<int64_t, int64_t>{10, 0}, {50, 0}, {10, 2}, {50, 2}}) {
    app_api::ResourceBasicListReq basics;
    basics.set_site_id(1);
    basics.set_resource_type(2);
    for (int64_t i = 0; i < count; ++i) {
      auto* item = basics.add_list();
      item->set_resource_id(ids_.first_picture + i);
      item->set_episode(episode);
    }
    Take();
    auto res = usecase_->ResourceBasicList(Ctx(), basics);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->list_size(), count);
    runs.push_back(Take().size());
    if (episode > 0) {
      EXPECT_NE(res->list(0).name().find(' '), std::string::npos) << "a chapter is named";
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[2], runs[3]);
  EXPECT_LE(runs[2], runs[0] + 1);
}

}  // namespace
}  // namespace lr::testing
