#include "internal/biz/collect_harvest.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/douban_gateway.h"
#include "internal/constant/types.h"
#include "internal/repo/not_found.h"
#include "internal/util/collectjson/collect_lists.h"
#include "internal/util/id/id10.h"
#include "internal/util/timeutil/date.h"

namespace lr::biz {
namespace {

// Films written in one transaction: one commit (one disk flush) per chunk, not per row.
constexpr size_t kChunk = 100;
constexpr size_t kDoubanParallel = 8;
constexpr int32_t kCollectVideoConf = 7;
constexpr int32_t kVideoCover = 1;
constexpr int32_t kAddOnly = 2;
constexpr int32_t kUpdateOnly = 3;
constexpr int32_t kBoundOnly = 2;
constexpr int32_t kDataAdd = 1;
constexpr int32_t kDataUpdate = 2;
constexpr int32_t kWritten = 1;
constexpr int32_t kRefused = 2;

// The source released at the end of a run, however the run ends.
class ReleaseSource {
 public:
  ReleaseSource(const repo::CollectRepo& repo, int64_t id) : repo_(repo), id_(id) {}
  ~ReleaseSource() {
    try {
      model::Collect row;
      row.id = id_;
      row.collect_time = util::NowUnix();
      row.status = constant::kStatusEnabled;
      IgnoreError(repo_.UpdateCollect(Ctx(), row), "the repository logs it; nothing else to do");
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
    }
  }
  ReleaseSource(const ReleaseSource&) = delete;
  ReleaseSource& operator=(const ReleaseSource&) = delete;

 private:
  const repo::CollectRepo& repo_;
  int64_t id_;
};

// Finishes the run's meter when the harvest ends, before the source is released.
class FinishMeter {
 public:
  explicit FinishMeter(HarvestMeter* meter) : meter_(meter) {}
  ~FinishMeter() {
    if (meter_ != nullptr) meter_->Finish();
  }
  FinishMeter(const FinishMeter&) = delete;
  FinishMeter& operator=(const FinishMeter&) = delete;

 private:
  HarvestMeter* meter_;
};

}  // namespace

std::string FailureText(const Error& err) {
  if (err.code() == 0 && err.reason().empty()) return err.message();
  std::string md = "map[";
  bool first = true;
  for (const auto& [k, v] : err.metadata()) {
    if (!first) md += ' ';
    first = false;
    md += k + ":" + v;
  }
  md += "]";
  return "error: code = " + std::to_string(err.HttpStatus()) + " reason = " + err.reason() +
         " message = " + err.message() + " metadata = " + md +
         " cause = " + (err.cause().empty() ? std::string("<nil>") : err.cause());
}

std::string FilmText(const SeedSiteFilm& f) {
  std::string out = "{Filetype:" + f.file_type + " FilmCategory:" + f.film_category +
                    " FilmSubCategory:" + f.film_sub_category + " FileId:" + f.file_id +
                    " FilmName:" + f.film_name + " FileSizeByte:" + f.file_size_byte +
                    " FilmCreateTime:" + f.film_create_time +
                    " FilmUpdateTime:" + f.film_update_time + " PlayLineList:[";
  for (size_t i = 0; i < f.play_line_list.size(); ++i) {
    const auto& l = f.play_line_list[i];
    if (i > 0) out += ' ';
    out += "{PlayLineId:" + l.play_line_id + " PlayLineName:" + l.play_line_name +
           " PlayLineType:" + l.play_line_type + " PlayHost:" + l.play_host +
           " PlayPath:" + l.play_path + "}";
  }
  return out + "]}";
}

Harvester::Harvester(HarvestDeps deps) : deps_(std::move(deps)) {
  if (deps_.stop != nullptr) {
    deps_.seed.cancel = deps_.stop;
    deps_.douban.cancel = deps_.stop;
  }
}

HarvestRandom& Harvester::Random() const {
  return deps_.random != nullptr ? *deps_.random : HarvestRandom::Process();
}

std::shared_ptr<HarvestMeter> Harvester::Meter(int64_t collect_id,
                                               std::optional<int64_t> seed_total) const {
  return std::make_shared<HarvestMeter>(deps_.progress, collect_id, seed_total);
}

std::vector<SeedSiteFilm> Harvester::GatherFilmPages(const Ctx& ctx, const SeedUrl& url,
                                                     HarvestMeter* meter) const {
  std::vector<SeedSiteFilm> films;
  for (int64_t offset = 0;; offset += kSeedPageSize) {
    auto page = CollectFilmList(ctx, url, offset, kSeedPageSize, deps_.seed);
    if (!page.ok()) {
      log::Warn(ctx, "err", page.error());
      break;
    }
    for (auto& f : page->file_list) films.push_back(std::move(f));
    if (meter != nullptr) meter->PageDone(page->total);
    if (page->total <= offset || Stopping()) break;
  }
  if (meter != nullptr) meter->PagesEnded(static_cast<int64_t>(films.size()));
  return films;
}

// One film on its way through a run: what it needs written, worked out before the chunk's
// transaction opens, so no outside exchange (Douban, covers) runs while the database is held.
struct Harvester::Prepared {
  repo::GetVideoInfoCmd lookup;  // how its video was looked for
  model::CollectDetail detail;
  bool write = false;     // a video to add or update
  bool exists = false;    // an update of the found video
  bool complete = false;  // a new video still to complete from Douban
  model::Video video;
  model::Extra extra;
  DoubanLinks links;
  Error refusal;  // refused by the source's data handling (not logged as a failure)
  Error failure;  // failed before any write
};

model::CollectLog NewRunLog(const repo::CollectRepo& repo, const Ctx& ctx,
                            const model::Collect& source) {
  model::CollectLog run;
  auto drawn = repo.DrawCollectLogId(ctx);
  run.id = drawn.ok() ? *drawn : util::GenerateId10();
  run.collect_id = source.id;
  run.resource_name = source.name;
  run.resource_type = source.resource_type;
  run.content_type = source.content_type;
  run.site_id = source.site_id;
  run.site_name = source.site_name;
  return run;
}

void Harvester::HandingVideo(const Ctx& ctx, const std::vector<SeedSiteFilm>& films,
                             const model::Collect& source, const HarvestCmd& cmd,
                             HarvestMeter* meter) const {
  const ReleaseSource release(*deps_.collect_repo, source.id);
  const FinishMeter finish(meter);  // before the release: a released source shows no run
  const Ctx db;                     // outlives the request that started the run
  model::CollectLog run = NewRunLog(*deps_.collect_repo, db, source);

  std::vector<collectjson::CategoryBind> binds;
  if (auto decoded = collectjson::DecodeBinds(source.category_bind); decoded.ok()) {
    binds = std::move(*decoded);
  } else {
    log::Warn(ctx, "err", decoded.error());
  }
  const CategoryBindMap bind_map(binds);
  const std::vector<int32_t>& coins = cmd.coin_set;

  std::vector<Prepared> chunk;
  VideoHarvestSettings set;
  for (size_t i = 0; i <= films.size(); ++i) {
    const bool last = i == films.size() || Stopping();
    repo::GetVideoInfoCmd lookup;
    if (!last) {
      const auto& f = films[i];
      lookup.name = f.film_name;
      lookup.categ_id = bind_map.Category(f.film_category);
      lookup.subcateg_id = bind_map.SubCategory(f.film_category, f.film_sub_category);
      lookup.site_id = source.site_id;
    }
    // A chunk's films are all looked up before the first is written, so a film whose lookup
    // could find the video an earlier film of the chunk finds or writes (a video that matches
    // that film's lookup) waits for the chunk to be written. Unbound categories and an empty name
    // filter nothing: an unbound film meets every film of its name.
    const bool meets = !last && std::any_of(chunk.begin(), chunk.end(), [&](const Prepared& p) {
      return repo::MayMatchOneVideo(p.lookup, lookup);
    });
    if (last || chunk.size() >= kChunk || meets) {
      CompleteChunk(ctx, set, &chunk);
      WriteChunk(ctx, db, &chunk, &run);
      if (meter != nullptr && !chunk.empty()) meter->FilmsDone(static_cast<int64_t>(chunk.size()));
      chunk.clear();
    }
    if (last) break;
    if (chunk.empty()) set = VideoSettings();
    chunk.push_back(Prepare(ctx, db, films[i], std::move(lookup), source, cmd, coins, run.id));
  }
  IgnoreError(deps_.collect_repo->AddCollectLog(db, run), "the repository logs it");
}

VideoHarvestSettings Harvester::VideoSettings() const {
  if (deps_.system_repo == nullptr) return ReadCollectVideoSet("");
  auto row = deps_.system_repo->GetSystemConf(Ctx(), {.id = 0, .config_type = kCollectVideoConf});
  return ReadCollectVideoSet(row.ok() ? row->value : "");
}

Harvester::Prepared Harvester::Prepare(const Ctx& ctx, const Ctx& db, const SeedSiteFilm& film,
                                       repo::GetVideoInfoCmd lookup, const model::Collect& source,
                                       const HarvestCmd& cmd, const std::vector<int32_t>& coins,
                                       int64_t log_id) const {
  log::Info(ctx, "msg", "开始采集视频:" + FilmText(film));
  Prepared p;
  p.lookup = std::move(lookup);
  auto& detail = p.detail;
  detail.id = util::GenerateId10();
  detail.log_id = log_id;
  detail.resource_name = film.film_name;
  detail.category = film.film_category;
  detail.sub_category = film.film_sub_category;
  detail.site_category_id = p.lookup.categ_id;
  detail.site_sub_category_id = p.lookup.subcateg_id;

  auto found = deps_.video_repo->GetVideoByCmd(db, p.lookup);
  if (!found.ok() && !repo::IsNotFound(found.error())) log::Warn(ctx, "err", found.error());
  p.exists = found.ok();

  if (source.data_handing == kAddOnly && p.exists) {
    detail.data_type = kDataAdd;
    p.refusal = Error::Plain("视频已存在，只新增");
    return p;
  }
  if (source.data_handing == kUpdateOnly && !p.exists) {
    detail.data_type = kDataUpdate;
    p.refusal = Error::Plain("视频不存在，只更新已有影片");
    return p;
  }

  p.video = p.exists ? std::move(*found) : model::Video();
  p.video.name = film.film_name;
  p.video.categ_id = detail.site_category_id;
  p.video.subcateg_id = detail.site_sub_category_id;
  p.video.site_id = source.site_id;
  p.video.status = cmd.distribute_type;
  HandlerPlayLine(&p.video, film);
  HandlerPrice(&p.video, coins, Random());
  if (p.exists) {
    detail.data_type = kDataUpdate;
    p.write = true;
    return p;
  }
  detail.data_type = kDataAdd;
  if (cmd.collect_scope == kBoundOnly && p.video.categ_id == 0 && p.video.subcateg_id == 0) {
    log::Info(ctx, "msg",
              "只采集分类绑定了的影片，分类未绑定，不入库，film_name:" + film.film_name);
    p.failure = Error::Plain("分类未绑定");
    return p;
  }
  p.write = true;
  p.complete = true;  // from Douban, with the chunk's other new videos
  return p;
}

void Harvester::CompleteChunk(const Ctx& ctx, const VideoHarvestSettings& set,
                              std::vector<Prepared>* chunk) const {
  std::vector<Prepared*> todo;
  for (auto& p : *chunk) {
    if (p.complete) todo.push_back(&p);
  }
  // The Douban exchanges of a chunk overlap, a few at a time: each waits on the gateway.
  const size_t workers = std::min(todo.size(), kDoubanParallel);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < todo.size(); i = next++) {
      Prepared& p = *todo[i];
      CompleteNewVideo(ctx, set, &p.video, &p.extra, &p.links);
    }
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < workers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer helpers; this thread does the rest
    }
  }
  work();
  for (auto& t : threads) t.join();
}

void Harvester::WriteChunk(const Ctx& ctx, const Ctx& db, std::vector<Prepared>* chunk,
                           model::CollectLog* run) const {
  if (chunk->empty()) return;
  int32_t success = 0;
  int32_t failed = 0;
  auto write = [&](const Ctx& tx) -> Error {
    success = 0;
    failed = 0;
    for (auto& p : *chunk) {
      Error err = p.refusal ? p.refusal : p.failure;
      if (!err && p.write) {
        // Each film in a savepoint of its own: a failure undoes that film alone.
        err = Transact(tx, [&](const Ctx& film_tx) {
          return p.exists ? deps_.video_repo->UpdateVideo(film_tx, &p.video)
                          : SaveVideo(ctx, film_tx, &p.video, p.extra, p.links);
        });
      }
      if (err && !p.refusal) log::Warn(ctx, "err", err);
      if (err) {
        p.detail.status = kRefused;
        p.detail.remark = FailureText(err);
        ++failed;
      } else {
        p.detail.status = kWritten;
        ++success;
      }
      IgnoreError(deps_.collect_repo->AddCollectDetail(tx, p.detail),
                  "the repository logs it and the run goes on");
    }
    return Error();
  };
  if (Error err = Transact(db, write)) {
    // Nothing of the chunk was kept.
    log::Warn(ctx, "err", err);
    run->failed += static_cast<int32_t>(chunk->size());
    return;
  }
  run->success += success;
  run->failed += failed;
}

Error Harvester::Transact(const Ctx& ctx, const std::function<Error(const Ctx&)>& fn) const {
  if (deps_.data == nullptr) return fn(ctx);
  return deps_.data->ExecTx(ctx, fn);
}

void Harvester::CompleteNewVideo(const Ctx& ctx, const VideoHarvestSettings& set,
                                 model::Video* video, model::Extra* extra,
                                 DoubanLinks* links) const {
  video->id = util::GenerateId10();
  links->directors.video_id = video->id;
  links->directors.type = constant::kVideoPersonDirector;
  links->actors.video_id = video->id;
  links->actors.type = constant::kVideoPersonActor;
  auto movie = GetVideoDoubanInfo(ctx, *deps_.platform, video->name, deps_.douban);
  if (movie.ok()) {
    *links = ApplyDoubanMovie(video, *movie, set.sync_cover, [&](const DoubanMovie& m) {
      return CollectingDoubanImage(ctx, *deps_.platform, m.local_cover, m.douban_id, kVideoCover,
                                   deps_.cover_max_body);
    });
  }
  *extra = GetExtractInfo(*video, set, Random(), util::GenerateId10());
  video->popularity = extra->pop_add_total + extra->pop_total;
  video->score = std::max(extra->pop_score, extra->pop_add_score);
}

Error Harvester::AddVideo(const Ctx& ctx, const Ctx& db, model::Video* video) const {
  model::Extra extra;
  DoubanLinks links;
  CompleteNewVideo(ctx, VideoSettings(), video, &extra, &links);
  return SaveVideo(ctx, db, video, extra, links);
}

Error Harvester::SaveVideo(const Ctx& ctx, const Ctx& db, model::Video* video,
                           const model::Extra& extra, const DoubanLinks& links) const {
  Error err = deps_.video_repo->AddVideo(db, video);
  // The repository draws the id again when another process holds it; the rows around the video
  // follow the id it was stored under.
  model::Extra own_extra = extra;
  own_extra.res_id = video->id;
  DoubanLinks own = links;
  own.directors.video_id = video->id;
  own.actors.video_id = video->id;
  if (!err) err = deps_.extra_repo->AddExtra(db, own_extra);
  if (!err && !own.directors.persons.empty()) {
    err = deps_.person_repo->EditVideoPerson(db, own.directors);
  }
  if (!err && !own.actors.persons.empty()) {
    err = deps_.person_repo->EditVideoPerson(db, own.actors);
  }
  if (err) log::Warn(ctx, "err", err);
  return err;
}

}  // namespace lr::biz
