/*
 * Checks how a film from a seed site and its Douban entry are turned into the stored video: play
 * sources merged into the JSON column, a price drawn from the coins, a popularity record, and the
 * Douban columns with their person links. FilmWith builds the input and Sources renders the stored
 * JSON as one line, so that whole results are compared as text. Tests that involve chance use a
 * HarvestRandom with a fixed seed and collect many draws, then compare the bounds or the exact set
 * of values seen. Those sets are complete only if the loops draw often enough, so fewer rounds or
 * another seed can make them fail.
 */
#include "internal/biz/film_video.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/util/playurl/play_url_json.h"

namespace lr::biz {
namespace {

// Lines are passed as a vector of pairs and not as a map, because their order matters and the same
// line name may come twice.
SeedSiteFilm FilmWith(const std::vector<std::pair<std::string, std::string>>& lines) {
  SeedSiteFilm f;
  f.film_name = "片";
  for (const auto& [name, path] : lines) {
    SeedSitePlayLine& l = f.play_line_list.emplace_back();
    l.play_line_name = name;
    l.play_path = path;
  }
  return f;
}

// "number name [episode name|url|order ...]; ..." for compact comparisons.
std::string Sources(const std::string& play_url) {
  auto list = playurl::Decode(play_url);
  // A word of its own keeps broken JSON apart from a list without sources, which renders as an
  // empty string.
  if (!list.ok()) return "undecodable";
  std::string out;
  for (const auto& s : *list) {
    if (!out.empty()) out += "; ";
    out += std::to_string(s.number()) + " " + s.name() + " [";
    for (int i = 0; i < s.urls_size(); ++i) {
      if (i > 0) out += " ";
      out += s.urls(i).name() + "|" + s.urls(i).url() + "|" + std::to_string(s.urls(i).order());
    }
    out += "]";
  }
  return out;
}

TEST(HandlerPlayLineTest, NewVideoGetsOneSourcePerLineWithAPath) {
  model::Video v;
  HandlerPlayLine(&v, FilmWith({{"A", "/a"}, {"B", ""}, {"C", "/c"}, {"A", "/a2"}}));
  // The number is the line's position in the film, so skipping B leaves a gap and C is 3. On a new
  // video the second A becomes a source of its own and is not merged into the first.
  EXPECT_EQ(Sources(v.play_url), "1 A [第1集|/a|1]; 3 C [第1集|/c|1]; 4 A [第1集|/a2|1]");
  // The stored form, byte for byte.
  model::Video one;
  HandlerPlayLine(&one, FilmWith({{"L", "/p"}}));
  EXPECT_EQ(one.play_url,
            R"([{"number":1,"name":"L","urls":[{"name":"第1集","url":"/p","order":1}]}])");
}

TEST(HandlerPlayLineTest, ExistingVideoMergesByLineName) {
  model::Video stored;
  HandlerPlayLine(&stored, FilmWith({{"L", "/e1"}}));
  // A second episode the way a earlier harvest would have added it.
  model::Video base = stored;
  // With an id and stored sources the video counts as an existing one: a line whose name is known
  // now adds an episode to that source.
  base.id = 42;
  HandlerPlayLine(&base, FilmWith({{"L", "/e2"}}));
  // All cases below start from this state, so the test stops here if it is wrong.
  ASSERT_EQ(Sources(base.play_url), "1 L [第1集|/e1|1 第2集|/e2|2]");

  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> lines;
    std::string want;
  };
  // An episode's name and order both continue from those already stored: after two, the next is
  // 第3集 with order 3. A path is recognised by its url, so /e2 adds nothing.
  const std::vector<Case> cases = {
      {"a new path appends the third episode",
       {{"L", "/e3"}},
       "1 L [第1集|/e1|1 第2集|/e2|2 第3集|/e3|3]"},
      {"a known path changes nothing", {{"L", "/e2"}}, "1 L [第1集|/e1|1 第2集|/e2|2]"},
      {"the last line of a name counts",
       {{"L", "/e1"}, {"L", "/e9"}},
       "1 L [第1集|/e1|1 第2集|/e2|2 第3集|/e9|3]"},
      {"a new name becomes a source after the last",
       {{"M", "/m1"}},
       "1 L [第1集|/e1|1 第2集|/e2|2]; 2 M [第1集|/m1|1]"},
      {"lines without a path are skipped", {{"M", ""}}, "1 L [第1集|/e1|1 第2集|/e2|2]"},
  };
  for (const auto& c : cases) {
    // Each case works on its own copy, so episodes added by one are not seen by the next.
    model::Video v = base;
    HandlerPlayLine(&v, FilmWith(c.lines));
    EXPECT_EQ(Sources(v.play_url), c.want) << c.name;
  }

  model::Video untouched = base;
  HandlerPlayLine(&untouched, FilmWith({}));
  // Compares the raw column, not the rendered form, so even a change of formatting would show.
  EXPECT_EQ(untouched.play_url, base.play_url);
}

TEST(HandlerPlayLineTest, NewSourceFollowsTheHighestStoredNumber) {
  // Sources 1 and 3 are left after 2 was removed: count + 1 would repeat 3.
  model::Video v;
  v.id = 7;
  // Three sources are stored and the highest number is 4, so N gets 5 and O gets 6; counting them
  // would give N the 4 that E already has. E is stored without urls and is expected to stay empty,
  // even though the film brings a path for it.
  v.play_url = R"([{"number":1,"name":"A","urls":[{"name":"第1集","url":"/a","order":1}]},)"
               R"({"number":3,"name":"C","urls":[{"name":"第1集","url":"/c","order":1}]},)"
               R"({"number":4,"name":"E"}])";
  HandlerPlayLine(&v, FilmWith({{"E", "/e"}, {"N", "/n"}, {"O", "/o"}}));
  EXPECT_EQ(Sources(v.play_url),
            "1 A [第1集|/a|1]; 3 C [第1集|/c|1]; 4 E []; 5 N [第1集|/n|1]; 6 O [第1集|/o|1]");
}

TEST(HandlerPlayLineTest, UndecodableStoredSourcesCountAsNone) {
  model::Video v;
  v.id = 7;
  v.play_url = "not json";
  HandlerPlayLine(&v, FilmWith({{"L", "/p"}}));
  // The unreadable text is replaced, and numbering starts again at 1.
  EXPECT_EQ(Sources(v.play_url), "1 L [第1集|/p|1]");
}

TEST(HandlerPriceTest, CoinsGivePriceAndType) {
  HarvestRandom random(1);
  struct Case {
    std::vector<int32_t> coins;
    int64_t price;
    int32_t type;
  };
  // Type 2 goes with a price above zero only: -3 is kept as the price but gets type 1, the same as
  // no coins or a coin of 0.
  for (const auto& c : std::vector<Case>{{{}, 0, 1}, {{5}, 5, 2}, {{0}, 0, 1}, {{-3}, -3, 1}}) {
    model::Video v;
    HandlerPrice(&v, c.coins, random);
    EXPECT_EQ(v.price, c.price);
    EXPECT_EQ(v.price_type, c.type);
  }
  std::set<int64_t> seen;
  for (int i = 0; i < 200; ++i) {
    model::Video v;
    HandlerPrice(&v, {0, 10}, random);
    EXPECT_EQ(v.price_type, v.price == 0 ? 1 : 2);
    seen.insert(v.price);
  }
  // Only the two listed values turn up, so the price is one of the entries and not a number from
  // the range between them. Both must appear within the 200 draws.
  EXPECT_EQ(seen, (std::set<int64_t>{0, 10}));
}

TEST(HarvestRandomTest, TheSameSeedDrawsTheSameNumbers) {
  HarvestRandom a(99), b(99);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.Below(1000), b.Below(1000));
  // A bound of zero or less gives 0, so callers need not check for an empty range first.
  EXPECT_EQ(a.Below(0), 0);
  EXPECT_EQ(a.Below(-5), 0);
}

TEST(ReadCollectVideoSetTest, StartsFromSyncCoverOne) {
  struct Case {
    std::string stored;
    int32_t sync_cover;
    int32_t random_popularity;
  };
  // Text that is empty, null or unreadable gives the same settings as a document naming neither
  // field; only an explicit sync_cover replaces the 1.
  const std::vector<Case> cases = {
      {"", 1, 0},
      {"null", 1, 0},
      {"not json", 1, 0},
      {R"({"random_popularity":1})", 1, 1},
      {R"({"sync_cover":2,"random_play":[1,2]})", 2, 0},
  };
  for (const auto& c : cases) {
    auto set = ReadCollectVideoSet(c.stored);
    EXPECT_EQ(set.sync_cover, c.sync_cover) << c.stored;
    EXPECT_EQ(set.random_popularity, c.random_popularity) << c.stored;
  }
  EXPECT_EQ(ReadCollectVideoSet(R"({"random_score":[6.5,9.8]})").random_score.size(), 2u);
}

TEST(GetExtractInfoTest, WithoutSettingsTheRecordHoldsOnlyZeros) {
  HarvestRandom random(3);
  model::Video v;
  v.id = 77;
  // The last argument becomes the record's own id, while the video's id goes into res_id; 5 and 77
  // differ so that a mix-up shows.
  const model::Extra e = GetExtractInfo(v, ReadCollectVideoSet(""), random, 5);
  EXPECT_EQ(e.id, 5);
  EXPECT_EQ(e.res_id, 77);
  EXPECT_EQ(e.module, 1);
  EXPECT_EQ(e.pop_compensated, 2);
  EXPECT_EQ(e.pop_add_total + e.pop_total + e.pop_score + e.pop_add_score + e.pop_view, 0);
}

TEST(GetExtractInfoTest, DrawsStayInTheirRanges) {
  HarvestRandom random(11);
  model::Video v;
  v.id = 1;
  std::set<int32_t> add_scores, scores_wide, scores_narrow;
  std::set<int64_t> views_fixed;
  // The minimum starts far above any expected view count and the maximum at zero, so the first
  // round replaces both.
  int64_t min_views = 1 << 30, max_views = 0;
  for (int i = 0; i < 400; ++i) {
    auto e = GetExtractInfo(
        v,
        ReadCollectVideoSet(
            R"({"random_popularity":1,"random_play":[1000,3000],"random_score":[6.0,10.0]})"),
        random, 1);
    EXPECT_EQ(e.pop_compensated, 1);
    add_scores.insert(e.pop_add_score);
    EXPECT_EQ(e.pop_add_star, e.pop_add_score / 2);
    EXPECT_GE(e.pop_add_people_count, 1000);
    EXPECT_LE(e.pop_add_people_count, 1999);
    EXPECT_GE(e.pop_add_view, 1000);
    EXPECT_LE(e.pop_add_view, 4999);
    for (int64_t n : {e.pop_add_like, e.pop_add_collection, e.pop_add_share_count}) {
      EXPECT_GE(n, 10);
      EXPECT_LE(n, 599);
    }
    // A like, collection or share weighs as much as 100 views. With 1000 views and 10 of each, the
    // total is 1000 + 100 * 30 = 4000, and integer division gives 66 for the day, 500 for the week
    // and 2000 for the month.
    EXPECT_EQ(e.pop_add_total, e.pop_add_view + 100 * (e.pop_add_like + e.pop_add_collection +
                                                       e.pop_add_share_count));
    EXPECT_EQ(e.pop_add_day, e.pop_add_total / 60);
    EXPECT_EQ(e.pop_add_week, e.pop_add_total / 8);
    EXPECT_EQ(e.pop_add_month, e.pop_add_total / 2);
    EXPECT_EQ(e.pop_view, e.pop_total);
    min_views = std::min(min_views, e.pop_view);
    max_views = std::max(max_views, e.pop_view);
    scores_wide.insert(e.pop_score);
    EXPECT_EQ(e.pop_star, e.pop_score / 2);

    // Equal play bounds leave a single possible value, 1000, so the upper bound is left out only
    // when it lies above the lower one.
    auto narrow = GetExtractInfo(
        v, ReadCollectVideoSet(R"({"random_play":[1000,1000],"random_score":[6.5,9.8]})"), random,
        1);
    EXPECT_EQ(narrow.pop_compensated, 2);
    views_fixed.insert(narrow.pop_view);
    scores_narrow.insert(narrow.pop_score);
  }
  EXPECT_EQ(add_scores, (std::set<int32_t>{60, 70, 80, 90}));
  EXPECT_GE(min_views, 1000);
  // The upper bound of 3000 itself is not drawn.
  EXPECT_LE(max_views, 2999);
  EXPECT_EQ(scores_wide, (std::set<int32_t>{60, 70, 80, 90}));
  EXPECT_EQ(views_fixed, (std::set<int64_t>{1000}));
  // Scores are whole points times ten, with the upper point left out: 6.5 to 9.8 gives 60, 70 and
  // 80, just as 6.0 to 10.0 gives 60 to 90.
  EXPECT_EQ(scores_narrow, (std::set<int32_t>{60, 70, 80}));
}

// Several values are chosen so that a conversion shows: blanks around the summary, a director with
// a second name after a space, and a rating with a decimal.
DoubanMovie Movie() {
  DoubanMovie m;
  m.douban_id = "123";
  m.cover = "http://img/remote.jpg";
  m.local_cover = "/view/p123.jpg";
  m.year = "2020";
  m.language = "汉语";
  m.mins = "120";
  m.release_date = "2020-01-01";
  m.aka = "别名";
  m.num_episode = 24;
  m.summary = "  简介\n ";
  m.rating = "7.5";
  for (const char* d : {"导演一 Dao Yi", "D2"}) m.directors.emplace_back().name = d;
  for (const char* c : {"C1", "C2", "C3"}) m.casts.emplace_back().name = c;
  return m;
}

TEST(ApplyDoubanMovieTest, FillsTheDoubanColumnsAndLinks) {
  model::Video v;
  v.id = 9;
  int cover_calls = 0;
  // The callback stands in for the cover download. With sync_cover 1 it runs once, and the path it
  // returns is stored as the cover.
  auto links = ApplyDoubanMovie(&v, Movie(), 1, [&](const DoubanMovie& m) {
    ++cover_calls;
    return "share/static/upload/images/video/" + m.douban_id + ".jpg";
  });
  EXPECT_EQ(cover_calls, 1);
  EXPECT_EQ(v.cover_vertical, "share/static/upload/images/video/123.jpg");
  EXPECT_EQ(v.cover_vertical_type, 1);
  EXPECT_EQ(v.year, "2020");
  EXPECT_EQ(v.lang, "汉语");
  EXPECT_EQ(v.duration, "120");
  EXPECT_EQ(v.release_date, "2020-01-01");
  EXPECT_EQ(v.name_alias, "别名");
  EXPECT_EQ(v.episode_total, "24");
  EXPECT_EQ(v.introduction, "简介");
  EXPECT_EQ(v.score_douban, 75);
  EXPECT_EQ(v.directors, "导演一 Dao Yi,D2");
  EXPECT_EQ(v.actors, "C1,C2,C3");
  EXPECT_EQ(links.directors.type, 2);
  EXPECT_EQ(links.directors.video_id, 9);
  ASSERT_EQ(links.directors.persons.size(), 2u);
  // The link holds the name only up to the first space, while the directors column keeps it whole.
  // The person id is still 0, so at this point a link is known by name alone.
  EXPECT_EQ(links.directors.persons[0].person_name, "导演一");
  EXPECT_EQ(links.directors.persons[0].person_id, 0);
  EXPECT_EQ(links.actors.type, 1);
  ASSERT_EQ(links.actors.persons.size(), 3u);
  EXPECT_EQ(links.actors.persons[2].person_name, "C3");
}

TEST(ApplyDoubanMovieTest, RemoteCoverAndRatings) {
  model::Video v;
  ApplyDoubanMovie(&v, Movie(), 2, [](const DoubanMovie&) -> std::string {
    ADD_FAILURE() << "no download without sync_cover 1";
    return "";
  });
  EXPECT_EQ(v.cover_vertical, "http://img/remote.jpg");
  EXPECT_EQ(v.cover_vertical_type, 2);
  struct Case {
    std::string rating;
    int32_t want;
  };
  // The rating is multiplied by ten and cut, not rounded: 8.26 gives 82, where rounding would give
  // 83. Text that is no number counts as 0.
  for (const auto& c :
       std::vector<Case>{{"7.5", 75}, {"8.26", 82}, {"", 0}, {"n/a", 0}, {"9", 90}}) {
    model::Video r;
    auto m = Movie();
    m.rating = c.rating;
    // An empty callback is enough here, because with sync_cover 2 it is not called.
    ApplyDoubanMovie(&r, m, 2, {});
    EXPECT_EQ(r.score_douban, c.want) << c.rating;
  }
}

}  // namespace
}  // namespace lr::biz
