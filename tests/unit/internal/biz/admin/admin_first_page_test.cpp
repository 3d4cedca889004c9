// The first page's figures: which rows each count takes, and the platform information beside.
#include "internal/data/query/query.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"

namespace lr::admintest {
namespace {

using FirstPageTest = AdminFixture;

TEST_P(FirstPageTest, AnEmptyCatalogueGivesZerosAndFourSettingsToDo) {
  // The use case was built over this same platform_ object, so filling info after SetUp is enough
  // for the page to report it.
  platform_->info = biz::SystemInfo{"v1.2.3", "", {}};
  auto page = usecase_->FirstPage(Ctx());
  ASSERT_TRUE(page.ok()) << page.error().message();
  const auto& s = page->statistic;
  EXPECT_EQ(std::vector<int64_t>({s.site_start, s.site_forbid, s.adv_start, s.adv_forbid,
                                  s.collect_start, s.collect_cron, s.config_configured,
                                  page->site_total, page->adv_total}),
            std::vector<int64_t>(9, 0));
  EXPECT_EQ(s.config_not_configured, 4);
  ASSERT_TRUE(page->system_info.has_value());
  EXPECT_EQ(page->system_info->version, "v1.2.3");
}

TEST_P(FirstPageTest, CountsTakeLiveRowsByStatusAndKind) {
  auto q = query::Use(*data_->MainDB());
  const Ctx ctx;
  // An ASSERT in here leaves only the lambda, so the test goes on after a failed write and the
  // figures below show it too.
  auto add_site = [&](int32_t status, bool deleted) {
    model::Site row;
    row.id = next_row_id_++;
    row.site_name = "s" + std::to_string(row.id);
    row.status = status;
    ASSERT_FALSE(q.Site.WithContext(ctx).Create(&row));
    if (deleted) {
      ASSERT_FALSE(q.Site.WithContext(ctx).Where(q.Site.ID.Eq(row.id)).Delete().error);
    }
  };
  // Statuses 1, 1, 1 and 2 give site_start 3, site_forbid 1 and site_total 4; the two rows with
  // status 0 enter no figure. The deleted row added next would make them 4, 1 and 5 if it were
  // counted.
  for (int32_t st : {1, 1, 1, 2, 0, 0}) add_site(st, false);
  add_site(1, true);

  // One row with status 1 and two with 2 give 1, 2 and a total of 3: the row with status 3 is left
  // out of the total as well.
  for (int32_t st : {1, 2, 2, 3}) {
    model::AdvertisingLibrary row;
    row.id = next_row_id_++;
    row.name = "a" + std::to_string(row.id);
    row.status = st;
    ASSERT_FALSE(q.AdvertisingLibrary.WithContext(ctx).Create(&row));
  }
  // Three live collects here and three tasks below, yet both collect figures must be 2, so a count
  // that ignored the status would show as 3.
  for (auto [st, deleted] :
       std::vector<std::pair<int32_t, bool>>{{1, false}, {3, false}, {2, false}, {1, true}}) {
    model::Collect row;
    row.id = next_row_id_++;
    row.name = "c" + std::to_string(row.id);
    row.status = st;
    ASSERT_FALSE(q.Collect.WithContext(ctx).Create(&row));
    if (deleted) {
      ASSERT_FALSE(q.Collect.WithContext(ctx).Where(q.Collect.ID.Eq(row.id)).Delete().error);
    }
  }
  for (int32_t st : {1, 2, 3}) {
    model::CollectTask row;
    row.id = next_row_id_++;
    row.name = "t" + std::to_string(row.id);
    row.status = st;
    ASSERT_FALSE(q.CollectTask.WithContext(ctx).Create(&row));
  }
  // Kinds 1 and 6 count; the collection rules (kind 7) do not.
  for (int32_t kind : {1, 6, 7}) {
    model::SystemConfig row;
    row.id = next_row_id_++;
    row.name = "k" + std::to_string(kind);
    row.config_type = kind;
    ASSERT_FALSE(q.SystemConfig.WithContext(ctx).Create(&row));
  }

  auto page = usecase_->FirstPage(Ctx());
  ASSERT_TRUE(page.ok()) << page.error().message();
  const auto& s = page->statistic;
  EXPECT_EQ(page->site_total, 4);
  EXPECT_EQ(s.site_start, 3);
  EXPECT_EQ(s.site_forbid, 1);
  EXPECT_EQ(page->adv_total, 3);
  EXPECT_EQ(s.adv_start, 1);
  EXPECT_EQ(s.adv_forbid, 2);
  EXPECT_EQ(s.collect_start, 2);
  EXPECT_EQ(s.collect_cron, 2);
  EXPECT_EQ(s.config_configured, 2);
  // With no settings 4 are to do, so two counted kinds leave 4 - 2 = 2. Counting kind 7 as well
  // would give 3 and 1.
  EXPECT_EQ(s.config_not_configured, 2);
}

TEST_P(FirstPageTest, ABrokenCountShowsAsZeroAndAWarning) {
  Exec("DROP TABLE t_site");
  auto page = usecase_->FirstPage(Ctx());
  ASSERT_TRUE(page.ok()) << page.error().message();
  EXPECT_EQ(page->site_total, 0);
  // A zero alone would look like an empty table; the log entry tells the failed count apart.
  EXPECT_TRUE(Logged("t_site"));
}

LR_ENGINE_SUITE(FirstPageTest);

}  // namespace
}  // namespace lr::admintest
