/*
 * Converts harvested film data into the columns of a video: play sources, price, popularity and
 * the Douban fields. The functions work on the structs they are given and leave storing the
 * results to the caller. Play lines are merged by decoding the stored sources, changing them and
 * encoding them again. Prices and popularity draw from a HarvestRandom passed in, so a fixed seed
 * and the same calls repeat the same values. The settings text is decoded in full first, and only
 * the part a harvest uses is handed on.
 */
#include "internal/biz/film_video.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "common/text/json_record.h"
#include "internal/constant/types.h"
#include "internal/util/playurl/play_url_json.h"
#include "internal/util/strutil/chinese_name.h"

namespace lr::biz {
namespace {

// EpisodeName(3) gives "第3集".
std::string EpisodeName(int n) {
  return "第" + std::to_string(n) + "集";
}

void AddEpisode(playurl::PlayUrl* source, int n, const std::string& url) {
  auto* ep = source->add_urls();
  ep->set_name(EpisodeName(n));
  ep->set_url(url);
  ep->set_order(n);
}

// The whole text as a finite decimal number.
bool ReadDecimal(const std::string& text, double* out) {
  // For an empty text strtod stops where it began, which is also the text's end, so the check
  // below would accept it as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Stopping short of the end refuses trailing text such as "8.5x"; the finite check refuses
  // "inf", "nan" and an overflow such as "1e999".
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// The whole stored document of the collection settings for videos: a value of the wrong type in
// any of its fields makes the document unreadable, not only in those a harvest uses.
struct VideoSetDocument {
  // Starts at 1 so that a document without this key, or no document at all, still stores covers.
  int32_t sync_cover = 1;
  int32_t put_in_time = 0;
  int32_t update_type = 0;
  int32_t random_popularity = 0;
  std::vector<int32_t> random_play;
  std::vector<float> random_score;
  std::vector<int32_t> put_rule;
  std::vector<int32_t> update_rule;
  std::string title_filter;
  std::string title_replace;
};

const text::JsonRecord<VideoSetDocument>& VideoSetFields() {
  using D = VideoSetDocument;
  using text::JsonScalar;
  using text::JsonScalars;
  static const text::JsonRecord<D> record(
      "CollectVideoSet",
      {JsonScalar("sync_cover", &D::sync_cover), JsonScalar("put_in_time", &D::put_in_time),
       JsonScalar("update_type", &D::update_type),
       JsonScalar("random_popularity", &D::random_popularity),
       JsonScalars("random_play", &D::random_play), JsonScalars("random_score", &D::random_score),
       JsonScalars("put_rule", &D::put_rule, "VideoPutInRule"),
       JsonScalars("update_rule", &D::update_rule, "VideoUpdateRule"),
       JsonScalar("title_filter", &D::title_filter),
       JsonScalar("title_replace", &D::title_replace)});
  return record;
}

// Works on bytes and strips ASCII white space only; a full-width space stays.
std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n\r\v\f");
  // A text of nothing but white space ends here; substr from npos would throw.
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t\n\r\v\f");
  return s.substr(first, last - first + 1);
}

}  // namespace

HarvestRandom& HarvestRandom::Process() {
  static HarvestRandom random(std::random_device{}());
  return random;
}

// The range check comes first because a distribution whose upper bound lies below its lower one is
// undefined. Both bounds are inclusive, hence n - 1: Below(4) gives 0, 1, 2 or 3.
int64_t HarvestRandom::Below(int64_t n) {
  if (n <= 0) return 0;
  std::lock_guard lock(mu_);
  return std::uniform_int_distribution<int64_t>(0, n - 1)(gen_);
}

void HandlerPlayLine(model::Video* video, const SeedSiteFilm& film) {
  if (film.play_line_list.empty()) return;
  playurl::PlayUrlList sources;
  if (video->id != 0 && !video->play_url.empty()) {
    // The last line of a name counts; names keep the order they first appear in.
    std::map<std::string, std::string> path_of;
    // Kept beside the map because the map iterates in sorted order, not in the order of the lines.
    std::vector<std::string> names;
    for (const auto& line : film.play_line_list) {
      if (line.play_path.empty()) continue;
      if (path_of.find(line.play_line_name) == path_of.end()) {
        names.push_back(line.play_line_name);
      }
      path_of[line.play_line_name] = line.play_path;
    }
    auto stored = playurl::Decode(video->play_url);
    if (stored.ok()) sources = std::move(*stored);
    std::set<std::string> merged;
    int32_t highest = 0;
    for (auto& source : sources) {
      // Taken before the skips below, so sources the film does not mention count towards the
      // highest number too.
      highest = std::max(highest, source.number());
      auto it = path_of.find(source.name());
      // When two stored sources share a name, only the first one receives the episode.
      if (it == path_of.end() || merged.count(source.name()) > 0) continue;
      // Recorded before the check for episodes: a stored source without any is left as it is, yet
      // its name counts as handled, so the loop over names does not add a second source of that
      // name.
      merged.insert(source.name());
      if (source.urls_size() == 0) continue;
      const bool known =
          std::any_of(source.urls().begin(), source.urls().end(),
                      [&](const playurl::EpUrl& ep) { return ep.url() == it->second; });
      // An address already in the source adds nothing, so repeating a harvest does not grow the
      // list. A new one after 12 episodes becomes "第13集" with order 13.
      if (!known) AddEpisode(&source, source.urls_size() + 1, it->second);
    }
    // A new source follows the highest stored number, so a gap left by a removed source never
    // gives two sources one number.
    for (const auto& name : names) {
      if (merged.count(name) > 0) continue;
      auto* source = sources.Add();
      // With stored numbers 1 and 4, the next new source gets 5.
      source->set_number(++highest);
      source->set_name(name);
      AddEpisode(source, 1, path_of[name]);
    }
  } else {
    for (size_t i = 0; i < film.play_line_list.size(); ++i) {
      const auto& line = film.play_line_list[i];
      if (line.play_path.empty()) continue;
      auto* source = sources.Add();
      // Numbered by position in the list, not by sources added: if the second of three lines has
      // no path, the sources are 1 and 3.
      source->set_number(static_cast<int32_t>(i + 1));
      source->set_name(line.play_line_name);
      AddEpisode(source, 1, line.play_path);
    }
  }
  video->play_url = playurl::Encode(sources);
}

void HandlerPrice(model::Video* video, const std::vector<int32_t>& coins, HarvestRandom& random) {
  int64_t price = 0;
  if (coins.size() == 1) {
    price = coins[0];
  } else if (coins.size() > 1) {
    price = coins[static_cast<size_t>(random.Below(static_cast<int64_t>(coins.size())))];
  }
  video->price = price;
  // The type follows the drawn amount, not the list: coins {0, 5} give type 1 when 0 is drawn and
  // type 2 when 5 is.
  video->price_type = price <= 0 ? 1 : 2;
}

VideoHarvestSettings ReadCollectVideoSet(const std::string& stored) {
  VideoSetDocument set;
  // Returns fresh defaults rather than what was decoded before the failure. A JSON null is a
  // successful decode that leaves set at its defaults.
  if (!stored.empty() && !VideoSetFields().Decode(stored, &set).ok()) return {};
  VideoHarvestSettings out;
  out.sync_cover = set.sync_cover;
  out.random_popularity = set.random_popularity;
  out.random_play = std::move(set.random_play);
  out.random_score = std::move(set.random_score);
  return out;
}

// Popularity, views and score are three independent parts, each switched by its own setting. The
// order of the draws matters to a caller with a fixed seed: moving one changes the values that
// follow.
model::Extra GetExtractInfo(const model::Video& video, const VideoHarvestSettings& set,
                            HarvestRandom& random, int64_t id) {
  model::Extra e;
  e.id = id;
  e.res_id = video.id;
  e.module = constant::kModuleVideo;
  e.pop_compensated = constant::kNotCompensated;
  if (set.random_popularity == 1) {
    e.pop_compensated = constant::kCompensated;
    // One of 60, 70, 80 or 90.
    e.pop_add_score = static_cast<int32_t>(60 + 10 * random.Below(4));
    e.pop_add_people_count = 1000 + random.Below(1000);
    e.pop_add_view = 1000 + random.Below(4000);
    e.pop_add_like = 10 + random.Below(590);
    e.pop_add_collection = 10 + random.Below(590);
    e.pop_add_share_count = 10 + random.Below(590);
    // A view weighs 1, a like, collection or share 100. The lowest draws, 1000 views and 10 of
    // each other, give 1000 + 100 * 30 = 4000, hence 66 a day, 500 a week and 2000 a month by
    // integer division.
    e.pop_add_total =
        e.pop_add_view + 100 * (e.pop_add_like + e.pop_add_collection + e.pop_add_share_count);
    e.pop_add_day = e.pop_add_total / 60;
    e.pop_add_week = e.pop_add_total / 8;
    e.pop_add_month = e.pop_add_total / 2;
    e.pop_add_star = e.pop_add_score / 2;
  }
  if (set.random_play.size() == 2) {
    const int32_t a = set.random_play[0];
    const int32_t b = set.random_play[1];
    // The span in 32 bits; one that wraps counts as empty.
    const auto span = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
    // The upper bound is never drawn: {100, 200} gives 100 to 199. Equal or reversed bounds give
    // the first one.
    const int64_t views = (b > a && span > 0) ? a + random.Below(span) : a;
    e.pop_view = views;
    e.pop_total = views;
  }
  if (set.random_score.size() == 2) {
    const double a = set.random_score[0];
    const double b = set.random_score[1];
    const auto whole_a = static_cast<int64_t>(std::trunc(a));
    const auto w = static_cast<int64_t>(std::trunc(b - a));
    // Whole points times ten: {6, 9} gives 60, 70 or 80, with 30, 35 or 40 as the star value. A
    // span below one whole point gives the truncated lower bound.
    const int64_t score = w > 0 ? 10 * (whole_a + random.Below(w)) : 10 * whole_a;
    e.pop_score = static_cast<int32_t>(score);
    e.pop_star = static_cast<int32_t>(score / 2);
  }
  return e;
}

DoubanLinks ApplyDoubanMovie(model::Video* video, const DoubanMovie& movie, int32_t sync_cover,
                             const CoverFile& cover_file) {
  if (sync_cover == 1) {
    // Calling an empty std::function would throw, so a missing cover_file gives an empty cover
    // instead.
    video->cover_vertical = cover_file ? cover_file(movie) : std::string();
    video->cover_vertical_type = constant::kImageLocal;
  } else {
    video->cover_vertical = movie.cover;
    video->cover_vertical_type = constant::kImageOutside;
  }
  video->year = movie.year;
  video->lang = movie.language;
  video->duration = movie.mins;
  video->release_date = movie.release_date;
  video->name_alias = movie.aka;
  video->episode_total = std::to_string(movie.num_episode);
  video->introduction = Trimmed(movie.summary);
  double rating = 0;
  // A rating that is empty or not a number leaves score_douban as it was.
  if (ReadDecimal(movie.rating, &rating)) {
    video->score_douban = static_cast<int32_t>(rating * 10);
  }
  DoubanLinks links;
  // The links copy the id at this moment, so the video needs its final id before the call.
  links.directors.video_id = video->id;
  links.directors.type = constant::kVideoPersonDirector;
  links.actors.video_id = video->id;
  links.actors.type = constant::kVideoPersonActor;
  std::string names;
  for (const auto& d : movie.directors) {
    // Comparing addresses tells the first element from the others, so a comma stands only between
    // names. The joined column keeps the names as received, while the links carry the
    // GetChineseName form.
    if (&d != &movie.directors.front()) names += ',';
    names += d.name;
    links.directors.persons.push_back(
        {.person_id = 0, .person_name = util::GetChineseName(d.name)});
  }
  video->directors = names;
  names.clear();
  for (const auto& c : movie.casts) {
    if (&c != &movie.casts.front()) names += ',';
    names += c.name;
    links.actors.persons.push_back({.person_id = 0, .person_name = util::GetChineseName(c.name)});
  }
  video->actors = names;
  return links;
}

}  // namespace lr::biz
