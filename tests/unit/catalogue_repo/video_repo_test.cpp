// The video repository on every engine: counts, album members, the list, the writes with their
// name copies and the delete with the rows that hang off a video.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/data/video_repo.h"
#include "tests/unit/catalogue_repo/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Checks video counting and album membership lookups through repo_, which SetUp builds over the
// fixture's data_ for each test. The small builders return filled rows in memory, and nothing is
// stored until a test passes one to Add, so a test can first change the fields it cares about. The
// stored rows mostly differ in one trait, such as site, deletion mark or module, so a wrong result
// points at the filter that let a row through or kept it out.
class VideoRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so without
    // this check the repository would be built on a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewVideoRepo(data_);
  }

  model::Video Video(int64_t id, const std::string& name, int64_t site = 1) {
    model::Video v;
    v.id = id;
    v.name = name;
    v.site_id = site;
    v.status = 1;
    v.price_type = 1;
    v.play_url = "[]";
    return v;
  }

  // A non-zero deleted value makes the link a removed one, as the 8 for video 14 below.
  model::AlbumCollection Link(int64_t album, int64_t res, int64_t order, int64_t created,
                              uint64_t deleted = 0) {
    model::AlbumCollection l;
    l.album_id = album;
    l.res_id = res;
    l.res_order = order;
    l.module = 1;
    l.res_name = "r";
    l.album_name = "a";
    l.site_id = 1;
    l.created_at = created;
    l.deleted_at = deleted;
    return l;
  }

  // The module defaults to 1, the same value Link and Word use, so a test passes another one only
  // to build a row the video queries should tell apart.
  model::TypeRelation TypeLink(int64_t type, int64_t res, int32_t module = 1,
                               uint64_t deleted = 0) {
    model::TypeRelation t;
    t.type_id = type;
    t.res_id = res;
    t.module = module;
    t.res_name = "r";
    t.type_name = "t";
    t.deleted_at = deleted;
    return t;
  }

  model::Keyword Word(int64_t res, const std::string& word, int32_t module = 1) {
    model::Keyword k;
    k.res_id = res;
    k.keyword = word;
    k.module = module;
    k.res_name = "r";
    k.site_id = 1;
    return k;
  }

  std::shared_ptr<repo::VideoRepo> repo_;
};

TEST_P(VideoRepoTest, CountMatchesWholeTextsOfLiveVideos) {
  auto a = Video(1, "Alpha");
  a.lang = "中国";
  a.actors = "甲,乙";
  a.directors = "丙";
  a.year = "2020";
  a.area = "大陆";
  a.categ_id = 3;
  Add(a);
  auto b = Video(2, "Beta");
  b.status = 2;
  b.lang = "国";
  Add(b);
  Add(Video(3, "Alpha", 2));
  // Shares its name with videos 1 and 3, so the name case would give 3 instead of 2 if deleted
  // videos were counted.
  auto gone = Video(4, "Alpha");
  gone.deleted_at = 9;
  Add(gone);
  // Type 7: video 1 linked twice (one link of another module), video 2 by a deleted link,
  // video 4 (deleted) by a live one.
  Add(TypeLink(7, 1));
  Add(TypeLink(7, 1, 2));
  // This is video 2's only link to type 7. Video 2 is also the only one with status 2, so the
  // status and type case must give 0.
  Add(TypeLink(7, 2, 1, 5));
  Add(TypeLink(7, 4));
  Add(TypeLink(8, 3));

  // Filters left out of a command keep their defaults and must not narrow the count: the empty
  // command finds videos 1, 2 and 3.
  struct Case {
    const char* what;
    repo::GetVideoCountCmd cmd;
    int64_t want;
  } cases[] = {
      {"everything live", {}, 3},
      {"site", {.site_id = 1}, 2},
      {"name across sites", {.name = "Alpha"}, 2},
      {"name and site", {.site_id = 2, .name = "Alpha"}, 1},
      {"status", {.status = 2}, 1},
      {"language is a whole text", {.lang = "国"}, 1},
      {"language part matches nothing", {.lang = "中"}, 0},
      {"actors whole text", {.actor_str = "甲,乙"}, 1},
      {"actors part", {.actor_str = "甲"}, 0},
      {"directors", {.director_str = "丙"}, 1},
      {"year and area", {.year = "2020", .area = "大陆"}, 1},
      {"category", {.categ_id = 3}, 1},
      {"type counts a twice-linked video once", {.type_id = 7}, 1},
      {"type and status", {.status = 2, .type_id = 7}, 0},
      {"other type", {.site_id = 2, .type_id = 8}, 1},
  };
  for (const auto& c : cases) {
    auto n = repo_->GetVideoCount(Ctx(), c.cmd);
    ASSERT_TRUE(n.ok()) << c.what << ": " << n.error().message();
    EXPECT_EQ(*n, c.want) << c.what;
  }
}

// Creation times 3000, 2000 and 1000 put the live members in the order 12, 13, 11, which is
// neither the order of insertion nor that of the ids.
TEST_P(VideoRepoTest, AlbumMembersNewestLinkFirstWithKeywordFilter) {
  auto a = Video(11, "A");
  a.price = 5;
  a.price_type = 2;
  a.popularity = 70;
  Add(a);
  Add(Video(12, "B"));
  Add(Video(13, "C"));
  Add(Video(14, "D"));
  Add(Link(100, 11, 1, 1000));
  Add(Link(100, 12, 9, 3000));
  Add(Link(100, 13, 5, 2000));
  Add(Link(100, 14, 2, 4000, 8));  // a removed link
  Add(Link(200, 11, 1, 5000));     // another album
  Add(Word(11, "hot"));
  Add(Word(13, "hot"));
  Add(Word(12, "hot", 2));  // an atlas keyword on the same id
  // Contains "hot" without being equal to it, so a prefix or substring match would wrongly bring
  // video 12 into the "hot" case, which wants 13 and 11.
  Add(Word(12, "hotter"));

  auto all = repo_->GetVideoByAlbum(Ctx(), {.album_id = 100});
  ASSERT_TRUE(all.ok()) << all.error().message();
  std::vector<int64_t> ids;
  for (const auto& m : *all) ids.push_back(m.res_id);
  EXPECT_EQ(ids, (std::vector<int64_t>{12, 13, 11}));
  // The oldest link belongs to video 11. Its res_order comes from the link, while name, price,
  // price type and popularity come from the video row, so both halves of the joined result are
  // checked.
  const auto& first_added = all->back();
  EXPECT_EQ(first_added.name, "A");
  EXPECT_EQ(first_added.res_order, 1);
  EXPECT_EQ(first_added.price, 5);
  EXPECT_EQ(first_added.price_type, 2);
  EXPECT_EQ(first_added.popularity, 70);

  // An album without links, or a filter that leaves no member, is a success with an empty list and
  // not an error.
  struct Case {
    const char* what;
    repo::GetVideoByAlbumCmd cmd;
    std::vector<int64_t> want;
  } cases[] = {
      {"one member", {.album_id = 100, .video_id = 13}, {13}},
      {"not a member", {.album_id = 100, .video_id = 14}, {}},
      {"keyword of the video module, whole text", {.album_id = 100, .keyword = "hot"}, {13, 11}},
      {"keyword nobody has", {.album_id = 100, .keyword = "ho"}, {}},
      {"empty album", {.album_id = 300}, {}},
  };
  for (const auto& c : cases) {
    auto got = repo_->GetVideoByAlbum(Ctx(), c.cmd);
    ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().message();
    std::vector<int64_t> res;
    for (const auto& m : *got) res.push_back(m.res_id);
    EXPECT_EQ(res, c.want) << c.what;
  }
}

LR_ENGINE_SUITE(VideoRepoTest);

}  // namespace
}  // namespace lr::cataloguetest
