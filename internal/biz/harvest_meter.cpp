/*
 * Counts the pages and films of one harvest run and saves the progress through the repository, if
 * there is one. Construction saves the first state, page and film calls update it, and Finish or
 * the destructor clears the entry.
 */
#include "internal/biz/harvest_meter.h"

#include <utility>

#include "internal/util/id/id10.h"
#include "internal/util/timeutil/date.h"

namespace lr::biz {
namespace {

constexpr std::chrono::seconds kFilmSaveEvery{1};

}  // namespace

HarvestMeter::HarvestMeter(std::shared_ptr<const repo::HarvestProgressRepo> repo,
                           int64_t collect_id, std::optional<int64_t> seed_total)
    : repo_(std::move(repo)), collect_id_(collect_id) {
  progress_.run_id = util::GenerateId10();
  progress_.start_time = util::NowUnix();
  if (seed_total) Listed(*seed_total);
  Save();
}

HarvestMeter::~HarvestMeter() {
  Finish();
}

void HarvestMeter::Listed(int64_t seed_total) {
  // A negative total keeps the earlier figures.
  if (seed_total < 0) return;
  progress_.film_total = seed_total;
  // Pages rounded up, plus one: exactly two full pages give 3, one film more gives 4.
  progress_.page_total = seed_total / kSeedPageSize + (seed_total % kSeedPageSize != 0 ? 1 : 0) + 1;
}

void HarvestMeter::PageDone(int64_t seed_total) {
  ++progress_.page;
  Listed(seed_total);
  Save();
}

void HarvestMeter::PagesEnded(int64_t films) {
  // Replaces the estimate with the pages really done.
  progress_.page_total = progress_.page;
  progress_.film_total = films;
  Save();
}

void HarvestMeter::FilmsDone(int64_t n) {
  progress_.film += n;
  films_unsaved_ += n;
  // Limits the writes: a save waits for a page's worth of films or for the interval, tested only
  // when films are reported.
  if (films_unsaved_ >= kSeedPageSize ||
      std::chrono::steady_clock::now() - saved_at_ >= kFilmSaveEvery) {
    Save();
  }
}

void HarvestMeter::Finish() {
  if (finished_) return;
  // Set first, so a second call does nothing and later saves cannot bring the entry back.
  finished_ = true;
  if (repo_ == nullptr) return;
  try {
    IgnoreError(repo_->ClearHarvestProgress(Ctx(), collect_id_, progress_.run_id),
                "logged by the repository; the entry lapses by itself");
  } catch (...) {  // NOLINT(bugprone-empty-catch): called from a destructor
  }
}

void HarvestMeter::Save() {
  saved_at_ = std::chrono::steady_clock::now();
  films_unsaved_ = 0;
  if (repo_ == nullptr || finished_) return;
  IgnoreError(repo_->SaveHarvestProgress(Ctx(), collect_id_, progress_, kLifetime),
              "logged by the repository; the next save tries again");
}

}  // namespace lr::biz
