// The harvest of seed-site films into the videos of a source's site: the paging of a seed
// site's list, the treatment of each film (add, update or refusal, one detail row each), the
// run's log row, and the source set back to enabled at the end. The collection use case holds
// one; background runs hold it too, so it outlives the request that started them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "internal/biz/collect_types.h"
#include "internal/biz/film_video.h"
#include "internal/biz/harvest_douban.h"
#include "internal/biz/harvest_meter.h"
#include "internal/biz/seed_site.h"
#include "internal/model/collect.h"
#include "internal/model/collect_log.h"
#include "internal/model/video.h"
#include "internal/repo/collect_repo.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/harvest_progress_repo.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/video_repo.h"

namespace lr::biz {

struct HarvestDeps {
  std::shared_ptr<const repo::CollectRepo> collect_repo;
  std::shared_ptr<const repo::VideoRepo> video_repo;
  std::shared_ptr<const repo::ExtraRepo> extra_repo;
  std::shared_ptr<const repo::PersonRepo> person_repo;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;
  // Writes a run's films in chunks, one transaction each (null: every statement on its own).
  std::shared_ptr<const repo::Transactor> data;
  // Where runs save how far they got (null: nowhere).
  std::shared_ptr<const repo::HarvestProgressRepo> progress;
  SeedSiteLimits seed{};
  HarvestDoubanLimits douban{};
  // The film-data addresses of the Douban lookups.
  std::shared_ptr<const global::PlatformState> platform = std::make_shared<global::PlatformState>();
  size_t cover_max_body = size_t{8} << 20;  // a Douban cover download's size cap
  HarvestRandom* random = nullptr;          // null: the process's generator
  // Raised when the process stops: a run then ends after its current film (it still writes its
  // log row and releases its source) and exchanges in flight are abandoned. Optional.
  const std::atomic<bool>* stop = nullptr;
};

// The text of a failure as a detail row keeps it: an error value's full form ("error: code = ..
// reason = .. message = .. metadata = map[] cause = <nil>"), a raw failure's own text.
std::string FailureText(const Error& err);

// "{Filetype:.. FilmCategory:.. ... PlayLineList:[{PlayLineId:.. ...}]}": a film for log lines.
std::string FilmText(const SeedSiteFilm& film);

// A new run's log row for the source, its id drawn by the repository (a fresh one when the draw
// fails: the run goes on and its row is still written).
model::CollectLog NewRunLog(const repo::CollectRepo& repo, const Ctx& ctx,
                            const model::Collect& source);

class Harvester {
 public:
  explicit Harvester(HarvestDeps deps);

  // The meter of a run of the source, saved as started (with the totals of seed_total when it
  // is known). Shared, so that a background job may hold it.
  std::shared_ptr<HarvestMeter> Meter(int64_t collect_id,
                                      std::optional<int64_t> seed_total = std::nullopt) const;

  // Pages of 100 films from offset 0 on, the next asked for while the page just received reports
  // a total above its offset; a failed page ends the paging (logged) and the films gathered so
  // far are returned. Each page is counted on the meter, when there is one.
  std::vector<SeedSiteFilm> GatherFilmPages(const Ctx& ctx, const SeedUrl& url,
                                            HarvestMeter* meter = nullptr) const;

  // Treats the films in order into the source's site by the source's data handling and the
  // harvest's distribution, scope and coins; writes one detail row per film and the run's log
  // row, and on every way out sets the source to 1 with its collection time now. ctx only tags
  // the log lines: the database work uses a context of its own. The films are looked up and
  // completed (Douban, up to 8 lookups of a chunk at a time) outside any transaction, then
  // written a chunk at a time in film order, each film in a savepoint of its own, so a failing
  // film undoes only itself. A chunk ends before a film whose lookup could meet an earlier
  // film's of the chunk, so every film sees what the films before it wrote. The films of each
  // chunk are counted on the meter, when there is one, and the meter is finished after the log
  // row and before the source is released.
  void HandingVideo(const Ctx& ctx, const std::vector<SeedSiteFilm>& films,
                    const model::Collect& source, const HarvestCmd& cmd,
                    HarvestMeter* meter = nullptr) const;

  // Completes a new video from Douban and the collection settings, and stores it with its
  // popularity record and person links; the first failure is returned.
  Error AddVideo(const Ctx& ctx, const Ctx& db, model::Video* video) const;

  const SeedSiteLimits& SeedLimits() const { return deps_.seed; }
  bool Stopping() const { return deps_.stop != nullptr && deps_.stop->load(); }

 private:
  struct Prepared;
  Prepared Prepare(const Ctx& ctx, const Ctx& db, const SeedSiteFilm& film,
                   repo::GetVideoInfoCmd lookup, const model::Collect& source,
                   const HarvestCmd& cmd, const std::vector<int32_t>& coins, int64_t log_id) const;
  void CompleteChunk(const Ctx& ctx, const VideoHarvestSettings& set,
                     std::vector<Prepared>* chunk) const;
  void WriteChunk(const Ctx& ctx, const Ctx& db, std::vector<Prepared>* chunk,
                  model::CollectLog* run) const;
  // The Douban fields, identifier and popularity of a new video.
  void CompleteNewVideo(const Ctx& ctx, const VideoHarvestSettings& set, model::Video* video,
                        model::Extra* extra, DoubanLinks* links) const;
  VideoHarvestSettings VideoSettings() const;
  Error SaveVideo(const Ctx& ctx, const Ctx& db, model::Video* video, const model::Extra& extra,
                  const DoubanLinks& links) const;
  Error Transact(const Ctx& ctx, const std::function<Error(const Ctx&)>& fn) const;
  HarvestRandom& Random() const;

  HarvestDeps deps_;
};

}  // namespace lr::biz
