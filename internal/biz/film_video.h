// Turning a seed-site film into a video: the merge of its play lines into the video's play
// sources, its price from a coin list, the collection settings for videos, the popularity
// record of a new video, and the Douban fields of a found film. No database work here.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "internal/biz/douban_reply.h"
#include "internal/biz/seed_site.h"
#include "internal/model/extra.h"
#include "internal/model/video.h"
#include "internal/repo/person_repo.h"

namespace lr::biz {

// The uniform draws of prices and popularity. The process has one, seeded from the system's
// entropy; tests make their own with a fixed seed. Safe for concurrent callers. Not for secrets.
class HarvestRandom {
 public:
  explicit HarvestRandom(uint64_t seed) : gen_(seed) {}
  static HarvestRandom& Process();

  // A whole number from 0 to n - 1; 0 when n is not above 0.
  int64_t Below(int64_t n);

 private:
  std::mutex mu_;
  std::mt19937_64 gen_;  // guarded by mu_
};

// Merges the film's play lines into video->play_url: new episodes of sources of the same name
// on an existing video, new sources after the last one for names it does not have; a new video
// (or one without play sources) gets one source per line that has a path, numbered by the
// line's place. A film without play lines changes nothing.
void HandlerPlayLine(model::Video* video, const SeedSiteFilm& film);

// No coins: price 0; one: that amount; several: one drawn. Type 1 for a price not above 0,
// else 2.
void HandlerPrice(model::Video* video, const std::vector<int32_t>& coins, HarvestRandom& random);

// What a harvest takes from the collection settings for videos (kind 7).
struct VideoHarvestSettings {
  int32_t sync_cover = 1;            // 1: Douban covers are stored, else linked
  int32_t random_popularity = 0;     // 1: a new video's popularity is drawn
  std::vector<int32_t> random_play;  // two bounds, or no draw of views
  std::vector<float> random_score;   // two bounds, or no draw of the score
};

// The stored collection settings for videos over a start whose sync_cover is 1; an empty text,
// a JSON null or text that does not decode leaves the start.
VideoHarvestSettings ReadCollectVideoSet(const std::string& stored);

// The popularity record of a new video (module 1), with the id given.
model::Extra GetExtractInfo(const model::Video& video, const VideoHarvestSettings& set,
                            HarvestRandom& random, int64_t id);

// The Douban film's directors (type 2) and casts (type 1) as person links of the video.
struct DoubanLinks {
  repo::EditVideoPersonCmd directors;
  repo::EditVideoPersonCmd actors;
};

// Fills the Douban columns of a new video from a found film: the cover (cover_file for a stored
// cover, called only when sync_cover is 1), year, language, duration, release date, alias,
// episode total, introduction, the Douban score (rating x 10, truncated) and the director and
// actor names; returns the person links.
using CoverFile = std::function<std::string(const DoubanMovie&)>;
DoubanLinks ApplyDoubanMovie(model::Video* video, const DoubanMovie& movie, int32_t sync_cover,
                             const CoverFile& cover_file);

}  // namespace lr::biz
