// How far the running harvest of a collection source has got. It is kept in the cache that every
// process of the installation shares (Redis when configured), so a console's poll may reach any
// process, not only the one running the harvest; each entry lapses unless written again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::repo {

struct HarvestProgress {
  int64_t run_id = 0;      // the run's own mark: a run clears only its own progress
  int64_t page = 0;        // seed-site list pages received
  int64_t page_total = 0;  // pages the run asks for; 0 while unknown
  int64_t film = 0;        // films treated (written, refused or failed)
  int64_t film_total = 0;  // films the seed site lists, then those the run treats; 0 while unknown
  int64_t start_time = 0;  // Unix seconds
};

class HarvestProgressRepo {
 public:
  virtual ~HarvestProgressRepo() = default;

  // Replaces the source's progress; it lapses after lifetime unless saved again, so a run whose
  // process died does not show as running for long. Failures are logged here.
  virtual Error SaveHarvestProgress(const Ctx& ctx, int64_t collect_id,
                                    const HarvestProgress& progress,
                                    std::chrono::seconds lifetime) const = 0;
  // Absent when no run of the source is under way, or its progress has lapsed.
  virtual Result<std::optional<HarvestProgress>> GetHarvestProgress(const Ctx& ctx,
                                                                    int64_t collect_id) const = 0;
  // The same, run where the cache's waits hold up no serving thread, the outcome handed to done
  // where the read ends; by default here and now.
  virtual void ReadHarvestProgress(const Ctx& ctx, int64_t collect_id,
                                   Then<std::optional<HarvestProgress>> done) const {
    done(GetHarvestProgress(ctx, collect_id));
  }
  // Drops the source's progress when it is that run's. Failures are logged here.
  virtual Error ClearHarvestProgress(const Ctx& ctx, int64_t collect_id, int64_t run_id) const = 0;
};

}  // namespace lr::repo
