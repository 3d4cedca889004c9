// A run's meter saves its progress per page and, of the films, once per page's worth or once a
// second, never once per film; its end drops only its own run's entry.
#include "internal/biz/harvest_meter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace lr::biz {
namespace {

// Keeps what was saved, as the cache would, and every save in order.
class RecordingProgress final : public repo::HarvestProgressRepo {
 public:
  Error SaveHarvestProgress(const Ctx&, int64_t collect_id, const repo::HarvestProgress& p,
                            std::chrono::seconds) const override {
    std::lock_guard lock(mu_);
    saves.push_back(p);
    held[collect_id] = p;
    return {};
  }
  Result<std::optional<repo::HarvestProgress>> GetHarvestProgress(
      const Ctx&, int64_t collect_id) const override {
    std::lock_guard lock(mu_);
    auto it = held.find(collect_id);
    if (it == held.end()) return std::optional<repo::HarvestProgress>();
    return std::optional<repo::HarvestProgress>(it->second);
  }
  Error ClearHarvestProgress(const Ctx&, int64_t collect_id, int64_t run_id) const override {
    std::lock_guard lock(mu_);
    auto it = held.find(collect_id);
    if (it != held.end() && it->second.run_id == run_id) held.erase(it);
    return {};
  }

  mutable std::vector<repo::HarvestProgress> saves;
  mutable std::map<int64_t, repo::HarvestProgress> held;

 private:
  mutable std::mutex mu_;
};

TEST(HarvestMeterTest, FilmsAreSavedAPageAtATimeAndTheEndDropsOnlyItsOwnRun) {
  auto repo = std::make_shared<RecordingProgress>();
  {
    HarvestMeter meter(repo, 9, 250);
    ASSERT_EQ(repo->saves.size(), 1u);
    EXPECT_EQ(repo->saves[0].page_total, 4) << "pages at 0, 100, 200 and the empty one at 300";
    EXPECT_EQ(repo->saves[0].film_total, 250);
    EXPECT_GT(repo->saves[0].start_time, 0);
    meter.PagesEnded(250);
    const size_t before = repo->saves.size();
    // 250 films one by one, well within a second: saved after the 100th and the 200th only.
    for (int i = 0; i < 250; ++i) meter.FilmsDone(1);
    ASSERT_EQ(repo->saves.size(), before + 2);
    EXPECT_EQ(repo->saves[before].film, 100);
    EXPECT_EQ(repo->saves[before + 1].film, 200);
    EXPECT_EQ(repo->held.at(9).film, 200);

    // A later run of the same source has saved over it: this run's end leaves that one.
    HarvestMeter later(repo, 9);
    const int64_t later_run = repo->saves.back().run_id;
    EXPECT_NE(later_run, repo->saves.front().run_id);
    meter.Finish();
    ASSERT_EQ(repo->held.count(9), 1u);
    EXPECT_EQ(repo->held.at(9).run_id, later_run);
    meter.FilmsDone(100);
    EXPECT_EQ(repo->held.at(9).film, 0) << "nothing saved after the end";
  }
  EXPECT_EQ(repo->held.count(9), 0u) << "the later run's end dropped its entry";
}

}  // namespace
}  // namespace lr::biz
