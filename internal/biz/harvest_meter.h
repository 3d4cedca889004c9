// What one harvest run reports of itself while it goes: the seed-site pages received and the
// films treated, with their totals once the seed site has told them, saved under the run's
// collection source where any process can read it. Saves are bounded: one per page, and of the
// films one a second or one per page's worth of films at most, never one per film. Used from the
// run's own thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/base/ctx.h"
#include "internal/repo/harvest_progress_repo.h"

namespace lr::biz {

// A run asks for the seed site's list in pages of this many films.
inline constexpr int64_t kSeedPageSize = 100;

class HarvestMeter {
 public:
  // A saved progress lapses this long after its last save: longer than the slowest step
  // between two saves (a chunk of films completed from Douban, a seed page's exchange).
  static constexpr std::chrono::seconds kLifetime{180};

  // Saves the run as started, with the totals of seed_total (the seed site's film count) when
  // it is known. Without a repository nothing is saved.
  HarvestMeter(std::shared_ptr<const repo::HarvestProgressRepo> repo, int64_t collect_id,
               std::optional<int64_t> seed_total = std::nullopt);
  // Finish()
  ~HarvestMeter();
  HarvestMeter(const HarvestMeter&) = delete;
  HarvestMeter& operator=(const HarvestMeter&) = delete;

  // A list page came with the seed site's total: the run asks for pages while the total passes
  // a page's offset, so it asks for total / kSeedPageSize rounded up, plus one.
  void PageDone(int64_t seed_total);
  // The paging has ended: the pages received are all there are, films are what the run treats.
  void PagesEnded(int64_t films);
  // n more films treated.
  void FilmsDone(int64_t n);
  // The run has ended: its progress goes. Nothing is saved after this.
  void Finish();

 private:
  void Listed(int64_t seed_total);
  void Save();

  std::shared_ptr<const repo::HarvestProgressRepo> repo_;
  const int64_t collect_id_;
  repo::HarvestProgress progress_;
  std::chrono::steady_clock::time_point saved_at_{};
  int64_t films_unsaved_ = 0;
  bool finished_ = false;
};

}  // namespace lr::biz
