/*
 * Fills a database with a made-up catalogue of videos, pictures, articles and the rows linked to
 * them, scaled by the video count. SeedCatalogue takes its totals from IdsOf, builds rows in
 * vectors, and hands them to Flush inside the long loops and to Write for the remainder. One Dice
 * serves the whole run, so adding, dropping or moving a draw changes the values drawn after it.
 * Links are computed from ids, not read back, so the formulas must follow the order in which rows
 * are numbered.
 */
#include "bench/seed/catalogue_seed.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "internal/data/query/query.h"

namespace lr::bench {
namespace {

constexpr int64_t kSite = 1;
constexpr int64_t kOtherSite = 2;
constexpr int64_t kTops = 60;
constexpr int64_t kSubsPerTop = 5;
constexpr int64_t kTypes = 200;
constexpr int64_t kAlbums = 50;
constexpr int64_t kTags = 500;
constexpr int64_t kDays = 30;
constexpr int64_t kDay = 86400;
constexpr int64_t kEpoch = 1700000000;  // fixed, so that two seeds are equal byte for byte

// A small linear congruential generator: the same seed gives the same catalogue everywhere.
class Dice {
 public:
  explicit Dice(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the upper 31 bits, since the low bits of such a generator repeat in short
    // cycles; results run from 0 to 2147483647.
    return s_ >> 33;
  }
  int64_t Between(int64_t lo, int64_t hi) {
    // Both ends are included: Between(2, 4) takes Next() % 3 and gives 2, 3 or 4. hi must not be
    // below lo, as hi = lo - 1 would divide by zero.
    return lo + static_cast<int64_t>(Next() % (hi - lo + 1));
  }

 private:
  uint64_t s_;
};

// The values of one sort key kept apart: a value drawn before moves up to the next free one, so
// no two rows tie on the key and every read of a list sorted by it gives the one order.
class Apart {
 public:
  // Three draws of 5 come out as 5, 6 and 7, so a result can pass the upper end of the drawn
  // range. Each sort key needs its own instance.
  int64_t operator()(int64_t v) {
    while (!taken_.insert(v).second) ++v;
    return v;
  }

 private:
  std::unordered_set<int64_t> taken_;
};

const char* const kHan[] = {"山", "海", "风", "云", "月", "星", "河", "光", "夜", "春",
                            "秋", "雪", "花", "城", "梦", "影", "火", "龙", "心", "路"};

std::string Han(Dice& d, int64_t n) {
  std::string s;
  for (int64_t i = 0; i < n; ++i) s += kHan[d.Next() % 20];
  return s;
}

// About n characters of text (three bytes each).
std::string Text(Dice& d, int64_t n) {
  return Han(d, n);
}

// Play sources: lines of "episode$url" joined by "#", between lo and hi bytes.
std::string PlaySources(Dice& d, int64_t lo, int64_t hi) {
  const int64_t want = d.Between(lo, hi);
  std::string s;
  for (int64_t ep = 1; static_cast<int64_t>(s.size()) < want; ++ep) {
    if (!s.empty()) s += '#';
    s += "第" + std::to_string(ep) + "集$https://media.example.test/v/" + std::to_string(d.Next()) +
         "/index.m3u8";
  }
  return s;
}

// Spreads rows over top categories 1 to 60: 1 gives 2, 59 gives 60 and 60 gives 1.
int64_t TopOf(int64_t i) {
  return 1 + i % kTops;
}
// Picks a sub of the top that TopOf gives, moving to the next sub after every 60 rows. For i = 1
// that is 61 + 5 + 0 = 66, the first sub of top 2; i = 61 gives 67.
int64_t SubOf(int64_t i) {
  return kTops + 1 + (i % kTops) * kSubsPerTop + (i / kTops) % kSubsPerTop;
}

// The tuple refers into c, so c must outlive it. Write looks a table up by its row type, so each
// type must be listed exactly once.
auto Tables(query::QueryCtx& c) {
  return std::tie(c.Advertising, c.Album, c.AlbumCollection, c.Article, c.ArticleChapter, c.Categ,
                  c.Extra, c.Person, c.Picture, c.PictureChapter, c.PopDay, c.Tag, c.TagRelation,
                  c.Site, c.Template, c.TypeRelation, c.Types, c.Video, c.VideoPerson);
}

// One table's rows in one transaction, in multi-row inserts that stay under every engine's
// limit on bound values.
template <class R>
Error Write(const data::Data& data, std::vector<R>& rows) {
  if (rows.empty()) return {};
  const auto columns = static_cast<int64_t>(std::size(model::Schema<R>::kColumns));
  // A table of 20 columns would allow 1500 rows and is capped at 500; one of 100 columns gets 300.
  // The lower bound keeps the batch size above zero.
  const int64_t per = std::clamp<int64_t>(30000 / columns, 1, 500);
  Error e = query::Use(*data.MainDB()).Transaction([&](const query::Query& tx) {
    query::QueryCtx all = tx.WithContext(Ctx());
    return std::get<query::TableDo<R>&>(Tables(all)).CreateInBatches(std::span<R>(rows), per);
  });
  // The rows are dropped even when the insert failed, so the returned error is the only trace of
  // them.
  rows.clear();
  rows.shrink_to_fit();
  return e;
}

// Rows are written in chunks so that a large seed never holds a whole table in memory.
constexpr size_t kChunk = 20000;

// Below kChunk rows this reports success with the rows still waiting, so each loop needs a closing
// Write to store its tail.
template <class R>
Error Flush(const data::Data& data, std::vector<R>& rows, bool force = false) {
  if (!force && rows.size() < kChunk) return {};
  return Write(data, rows);
}

// Rounds down: 5 percent of 1000 is 50, but of 19 it is 0, so very small seeds hold no such rows.
int64_t Hidden(int64_t n, int64_t percent) {
  return n * percent / 100;
}

}  // namespace

// For 1000 videos this gives videos_total 1070, hot_video 501, and 200 pictures and articles each;
// for 100 videos the last two rise to 50.
SeedIds IdsOf(const SeedSize& size) {
  SeedIds ids;
  const int64_t n = size.videos;
  ids.videos_total = n + Hidden(n, 5) + Hidden(n, 2);
  ids.hot_video = 1 + n / 2;
  ids.pictures = std::max<int64_t>(50, n / 5);
  ids.articles = std::max<int64_t>(50, n / 5);
  return ids;
}

// The do-while shell makes the macro one statement, so it can follow an if without braces.
#define LR_TRY(expr)                  \
  do {                                \
    if (Error e_ = (expr)) return e_; \
  } while (0)

// Each Write is its own transaction, so an error midway leaves earlier batches stored. Ids are
// assigned from 1 in each table, so a repeat run produces the same ids again.
Error SeedCatalogue(const data::Data& data, const SeedSize& size) {
  const SeedIds ids = IdsOf(size);
  const int64_t n = size.videos;
  const int64_t disabled = Hidden(n, 5);
  const int64_t persons = std::max<int64_t>(100, n / 5);
  const int64_t members = std::max<int64_t>(200, n / 5);
  Dice d(20240601);
  Apart video_popularity, video_updated, person_popularity, picture_popularity, article_popularity;

  // Categories: 60 tops, five subs each, for every module of site 1; a copy for site 2.
  std::vector<model::Categ> categs;
  int64_t categ_id = 0;
  for (int32_t module = 1; module <= 3; ++module) {
    for (int64_t site : {kSite, kOtherSite}) {
      // Ids run on through blocks of 360 rows, 60 tops and then 300 subs. On site 1, module 1 has
      // base 0, module 2 base 720 and module 3 base 1440; TopOf and SubOf return ids of the first
      // block.
      const int64_t base = categ_id;
      for (int64_t t = 0; t < kTops; ++t) {
        model::Categ c;
        c.id = ++categ_id;
        c.module = module;
        c.name = "类" + std::to_string(t) + Han(d, 2);
        c.order = t;
        c.status = 1;
        c.site_id = site;
        c.position = static_cast<int32_t>(t % 4);
        c.created_at = c.updated_at = kEpoch;
        categs.push_back(c);
      }
      for (int64_t t = 0; t < kTops * kSubsPerTop; ++t) {
        model::Categ c;
        c.id = ++categ_id;
        c.module = module;
        c.name = "子" + std::to_string(t) + Han(d, 2);
        c.parent_id = base + 1 + t / kSubsPerTop;
        c.order = t;
        c.status = 1;
        c.site_id = site;
        c.created_at = c.updated_at = kEpoch;
        categs.push_back(c);
      }
    }
  }
  LR_TRY(Write(data, categs));

  std::vector<model::Types> types;
  for (int64_t t = 1; t <= kTypes; ++t) {
    model::Types r;
    r.id = t;
    r.module = 1;
    r.name = "型" + std::to_string(t);
    r.order = t;
    r.status = 1;
    r.categ_id = TopOf(t);
    r.site_id = kSite;
    r.created_at = r.updated_at = kEpoch;
    types.push_back(r);
  }
  LR_TRY(Write(data, types));

  std::vector<model::Album> albums;
  for (int64_t a = 1; a <= kAlbums; ++a) {
    model::Album r;
    r.id = a;
    r.module = 1;
    r.name = "专辑" + std::to_string(a);
    r.order = a;
    r.status = 1;
    r.position = static_cast<int32_t>(a % 3);
    r.site_id = kSite;
    r.created_at = r.updated_at = kEpoch;
    albums.push_back(r);
  }
  LR_TRY(Write(data, albums));

  std::vector<model::Tag> tags;
  for (int64_t t = 1; t <= kTags; ++t) {
    model::Tag r;
    r.id = t;
    r.name = "标签" + std::to_string(t);
    r.module = 1;
    r.site_id = kSite;
    r.created_at = r.updated_at = kEpoch;
    tags.push_back(r);
  }
  LR_TRY(Write(data, tags));

  // Videos: visible ones first, then disabled ones, then soft-deleted ones; a few on site 2.
  std::vector<model::Video> videos;
  std::vector<model::TypeRelation> type_links;
  std::vector<model::TagRelation> tag_links;
  int64_t type_link_id = 0, tag_link_id = 0;
  for (int64_t i = 1; i <= ids.videos_total; ++i) {
    model::Video v;
    v.id = i;
    v.name = Han(d, d.Between(2, 4));
    // Neither character occurs in kHan, so no drawn name can match it. The draw above still
    // happens, which keeps the later values unchanged.
    if (i == 7) v.name = "孤鹜";  // the rare keyword
    v.categ_id = TopOf(i);
    v.categ_name = "类";
    v.subcateg_id = SubOf(i);
    v.introduction = Text(d, 500);
    v.cover_vertical = "https://img.example.test/v/" + std::to_string(i) + ".jpg";
    // With 1000 videos, ids 1001 to 1050 get status 2, while 1051 to 1070 keep status 1 and are
    // marked by deleted_at alone.
    v.status = i <= n || i > n + disabled ? 1 : 2;
    v.area = "大陆";
    v.area_id = 1 + i % 8;
    v.year = std::to_string(1990 + i % 35);
    v.lang = i % 3 == 0 ? "英语" : "国语";
    v.actors = Han(d, 3) + "," + Han(d, 3);
    v.directors = Han(d, 3);
    v.episode = std::to_string(1 + i % 40);
    v.play_url = PlaySources(d, 2048, 20480);
    v.price_type = static_cast<int32_t>(i % 3);
    v.site_id = i % 100 == 99 ? kOtherSite : kSite;
    v.popularity = video_popularity(static_cast<int64_t>(d.Next() % 1000000));
    v.score = static_cast<int32_t>(d.Next() % 100);
    v.created_at = kEpoch + i * 60;
    v.updated_at = video_updated(kEpoch + static_cast<int64_t>(d.Next() % (kDays * kDay)));
    v.deleted_at = i > n + disabled ? static_cast<uint64_t>(kEpoch) : 0;
    // The two types always differ: they could meet only if 6i + 3 were a multiple of kTypes, and
    // an odd number is never a multiple of 200. Video 1 gets types 2 and 11.
    for (int64_t t : {1 + i % kTypes, 1 + (i * 7 + 3) % kTypes}) {
      model::TypeRelation l;
      l.id = ++type_link_id;
      l.module = 1;
      l.res_id = i;
      l.res_name = v.name;
      l.type_id = t;
      l.type_name = "型" + std::to_string(t);
      l.created_at = l.updated_at = kEpoch;
      type_links.push_back(l);
    }
    for (int64_t k = 0; k < 3; ++k) {
      model::TagRelation l;
      l.id = ++tag_link_id;
      l.module = 1;
      l.res_id = i;
      l.res_name = v.name;
      // Three neighbouring tags, wrapping at the end: video 1 gets 4, 5 and 6, video 166 gets 499,
      // 500 and 1.
      l.tag_id = 1 + (i * 3 + k) % kTags;
      l.tag_name = "标签";
      l.site_id = v.site_id;
      l.created_at = l.updated_at = kEpoch;
      tag_links.push_back(l);
    }
    videos.push_back(std::move(v));
    // Videos go out at 2000 rows instead of kChunk because each carries some 2 to 20 KB of
    // play_url.
    if (videos.size() >= 2000) LR_TRY(Write(data, videos));
    LR_TRY(Flush(data, type_links));
    // Tag links first reach kChunk at video 6667, when only videos up to 6000 are stored, so a
    // link row can be written before its video.
    LR_TRY(Flush(data, tag_links));
  }
  LR_TRY(Write(data, videos));
  LR_TRY(Write(data, type_links));
  LR_TRY(Write(data, tag_links));

  std::vector<model::AlbumCollection> album_links;
  for (int64_t k = 0; k < members; ++k) {
    model::AlbumCollection l;
    l.id = k + 1;
    l.album_id = 1 + k % kAlbums;
    // The modulus keeps members within ids 1 to n, which leaves out disabled and deleted videos.
    // With 1000 videos, album 1 starts with videos 1, 252 and 503.
    l.res_id = 1 + (k * 5 + k / kAlbums) % n;
    l.res_name = "视频";
    l.res_order = k;
    l.module = 1;
    l.album_name = "专辑" + std::to_string(l.album_id);
    l.site_id = kSite;
    l.created_at = l.updated_at = kEpoch;
    album_links.push_back(l);
    LR_TRY(Flush(data, album_links));
  }
  LR_TRY(Write(data, album_links));

  std::vector<model::Person> people;
  for (int64_t p = 1; p <= persons; ++p) {
    model::Person r;
    r.id = p;
    r.name = Han(d, 3);
    r.gender = static_cast<int32_t>(1 + p % 2);
    r.nationality = p % 4 == 0 ? "美国" : "中国";
    r.introduction = Text(d, 200);
    r.popularity = person_popularity(static_cast<int64_t>(d.Next() % 100000));
    r.status = 1;
    r.site_id = kSite;
    r.created_at = r.updated_at = kEpoch + p;
    people.push_back(std::move(r));
    LR_TRY(Flush(data, people));
  }
  LR_TRY(Write(data, people));

  // Three person links per video, spread over every person.
  std::vector<model::VideoPerson> person_links;
  int64_t person_link_id = 0;
  for (int64_t i = 1; i <= n; ++i) {
    for (int64_t k = 0; k < 3; ++k) {
      model::VideoPerson l;
      l.id = ++person_link_id;
      l.video_id = i;
      // persons is at least 100, so the three people of a video are distinct; with 200 persons,
      // video 1 gets 4, 5 and 6.
      l.person_id = 1 + (i * 3 + k) % persons;
      l.person_name = "人";
      l.type = static_cast<int32_t>(k == 0 ? 2 : 1);
      l.site_id = kSite;
      l.created_at = l.updated_at = kEpoch;
      person_links.push_back(l);
    }
    LR_TRY(Flush(data, person_links));
  }
  LR_TRY(Write(data, person_links));

  std::vector<model::Picture> pictures;
  std::vector<model::PictureChapter> picture_chapters;
  int64_t chapter_id = 0;
  for (int64_t p = 1; p <= ids.pictures; ++p) {
    model::Picture r;
    r.id = p;
    r.name = Han(d, 3);
    // Skips the two module 1 blocks of 360 categories, so picture 1 lands on id 722, a top of
    // module 2 on site 1. Articles skip four blocks in the same way.
    r.categ_id = kTops * (1 + kSubsPerTop) * 2 + TopOf(p);
    r.status = 1;
    r.introduction = Text(d, 200);
    r.chapter_count = 3;
    r.popularity = picture_popularity(static_cast<int64_t>(d.Next() % 100000));
    r.site_id = kSite;
    r.created_at = r.updated_at = kEpoch + p;
    for (int64_t c = 1; c <= 3; ++c) {
      model::PictureChapter ch;
      ch.id = ++chapter_id;
      ch.picture_id = p;
      ch.number = c;
      ch.name = "第" + std::to_string(c) + "话";
      ch.url = "https://img.example.test/p/" + std::to_string(chapter_id);
      ch.created_at = ch.updated_at = kEpoch;
      picture_chapters.push_back(ch);
    }
    pictures.push_back(std::move(r));
    LR_TRY(Flush(data, pictures));
    LR_TRY(Flush(data, picture_chapters));
  }
  LR_TRY(Write(data, pictures));
  LR_TRY(Write(data, picture_chapters));

  std::vector<model::Article> articles;
  std::vector<model::ArticleChapter> article_chapters;
  chapter_id = 0;
  for (int64_t a = 1; a <= ids.articles; ++a) {
    model::Article r;
    r.id = a;
    r.name = Han(d, 3);
    r.categ_id = kTops * (1 + kSubsPerTop) * 4 + TopOf(a);
    r.status = 1;
    r.introduction = Text(d, 200);
    r.chapter_count = 3;
    r.popularity = article_popularity(static_cast<int64_t>(d.Next() % 100000));
    r.site_id = kSite;
    r.created_at = r.updated_at = kEpoch + a;
    for (int64_t c = 1; c <= 3; ++c) {
      model::ArticleChapter ch;
      ch.id = ++chapter_id;
      ch.article_id = a;
      ch.number = c;
      ch.name = "第" + std::to_string(c) + "章";
      ch.content = Text(d, 100);
      ch.created_at = ch.updated_at = kEpoch;
      article_chapters.push_back(ch);
    }
    articles.push_back(std::move(r));
    LR_TRY(Flush(data, articles));
    LR_TRY(Flush(data, article_chapters));
  }
  LR_TRY(Write(data, articles));
  LR_TRY(Write(data, article_chapters));

  // Counters for every video, atlas and article; day rows for a tenth of them.
  std::vector<model::Extra> extras;
  std::vector<model::PopDay> days;
  int64_t extra_id = 0, day_id = 0;
  // The id counters and both vectors are shared by the three calls, so ids run on and a partly
  // filled vector carries over. res_id starts from 1 each time, so only module and res_id together
  // name an item.
  auto counters = [&](int64_t module, int64_t count) -> Error {
    for (int64_t r = 1; r <= count; ++r) {
      model::Extra x;
      x.id = ++extra_id;
      x.res_id = r;
      x.module = module;
      x.pop_view = static_cast<int64_t>(d.Next() % 100000);
      x.pop_like = x.pop_view / 10;
      x.pop_total = x.pop_view + x.pop_like;
      x.created_at = x.updated_at = kEpoch;
      extras.push_back(x);
      // With 1070 videos, 107 of them get 30 day rows each, 3210 in all. The daily figures are
      // drawn on their own and do not add up to pop_view.
      if (r % 10 == 0) {
        for (int64_t day = 0; day < kDays; ++day) {
          model::PopDay p;
          p.id = ++day_id;
          p.res_id = r;
          p.module = module;
          p.pop_day = static_cast<int64_t>(d.Next() % 1000);
          p.created_at = p.updated_at = kEpoch + day * kDay;
          days.push_back(p);
        }
      }
      if (Error e = Flush(data, extras)) return e;
      if (Error e = Flush(data, days)) return e;
    }
    return {};
  };
  // Counting to videos_total gives disabled and deleted videos counters too.
  LR_TRY(counters(1, ids.videos_total));
  LR_TRY(counters(2, ids.pictures));
  LR_TRY(counters(3, ids.articles));
  LR_TRY(Write(data, extras));
  LR_TRY(Write(data, days));

  std::vector<model::Advertising> ads;
  for (int64_t a = 1; a <= 20; ++a) {
    model::Advertising r;
    r.id = a;
    r.type = 1;
    r.order = static_cast<int32_t>(a);
    r.name = "广告" + std::to_string(a);
    // Even ads get library 1, the value adv_lib_id holds in the template below, and odd ones
    // library 2.
    r.library_id = 1 + a % 2;
    r.image = "https://img.example.test/ad/" + std::to_string(a) + ".png";
    r.show_position = "1";
    r.jump_addr = "https://example.test/";
    r.status = 1;
    r.created_at = r.updated_at = kEpoch;
    ads.push_back(r);
  }
  LR_TRY(Write(data, ads));

  // The two sites the catalogue belongs to, so that the console's screens list it.
  std::vector<model::Site> sites;
  for (int64_t id : {kSite, kOtherSite}) {
    model::Site r;
    r.id = id;
    r.site_name = id == kSite ? "主站" : "分站";
    r.type = 1;
    r.status = 1;
    r.order = id;
    r.icon_type = 1;
    r.created_user_name = "admin";
    r.created_at = r.updated_at = kEpoch;
    sites.push_back(r);
  }
  LR_TRY(Write(data, sites));

  std::vector<model::Template> templates(1);
  templates[0].id = 1;
  templates[0].name = "home";
  templates[0].style = "default";
  templates[0].video_site_id = kSite;
  templates[0].article_site_id = kSite;
  templates[0].picture_site_id = kSite;
  templates[0].adv_lib_id = 1;
  templates[0].data = "{}";
  templates[0].created_at = templates[0].updated_at = kEpoch;
  return Write(data, templates);
}

#undef LR_TRY

}  // namespace lr::bench
