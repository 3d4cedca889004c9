// The capped counts of a list's matches: for the same command they count the rows the whole list
// holds (a join's duplicates too), stopping at the cap, on every engine; the search's count
// adds its two lists, and the search route's check calls a reply small up to the row threshold.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "internal/server/contract/registry.h"
#include "internal/service/app/app_routes.h"
#include "internal/service/app/app_service.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;
namespace app_api = ::api::duvevi_vovi::v1::app;

// Gives a video that is listed for site 1: status 1 and not deleted. Tests then spoil single
// fields of a row to drop it from the lists, so each row's absence has one cause.
model::Video CountedVideo(int64_t id, std::string name) {
  model::Video v;
  v.id = id;
  v.name = std::move(name);
  v.status = 1;
  v.site_id = 1;
  v.play_url = "[]";
  v.created_at = 1000 + id;
  return v;
}

// All three names get the same text because the person search wants the keyword in every one of
// them; a person with one name left empty would not be found.
model::Person CountedPerson(int64_t id, const std::string& name) {
  model::Person p;
  p.id = id;
  p.name = p.name_eng = p.name_alias = name;
  p.status = 1;
  p.site_id = 1;
  p.created_at = 1000 + id;
  return p;
}

class MatchCountsTest : public AppRepoTest {
 protected:
  // Caps around the total, and far above it.
  static std::vector<int64_t> Caps(int64_t total) {
    // The max keeps the third cap from going to -1 for a case without matches. A total of 3 gives
    // 0, 1, 2, 3, 4 and 10000, for which the counts must be 0, 1, 2, 3, 3 and 3.
    return {0, 1, std::max<int64_t>(total - 1, 1), total, total + 1, 10000};
  }
};

TEST_P(MatchCountsTest, VideoAndPersonCountsAgreeWithTheListsTotalUpToTheCap) {
  std::vector<model::Video> videos = {
      CountedVideo(1, "xaby"),      CountedVideo(2, "a_b"),    CountedVideo(3, "plain"),
      CountedVideo(4, "ab hidden"), CountedVideo(5, "ab far"), CountedVideo(6, "ab gone"),
      CountedVideo(7, "solo"),      CountedVideo(8, "cd"),     CountedVideo(9, "cd")};
  // The index is the id minus one. After these changes site 1 lists videos 1, 2, 3, 7, 8 and 9;
  // videos 4, 5 and 6 all have "ab" in the name, so a condition missing from the count would raise
  // it.
  videos[2].actors = "ab star";  // 3: found in the actors only
  videos[3].status = 2;          // 4: hidden
  videos[4].site_id = 2;         // 5: another site
  videos[5].deleted_at = 1;      // 6: deleted
  videos[7].categ_id = 4;
  Put(videos);
  // Person 7 acts in and directs video 8 (two links), acts in 9.
  std::vector<model::VideoPerson> links;
  // The two links to video 8 differ in type alone, so a join on the person yields that video
  // twice: three rows for two videos.
  for (auto [id, video, type] : {std::tuple{1, 8, 1}, {2, 8, 2}, {3, 9, 1}}) {
    model::VideoPerson l;
    l.id = id, l.video_id = video, l.person_id = 7, l.type = type, l.site_id = 1;
    links.push_back(l);
  }
  Put(links);
  model::AlbumCollection member;
  member.id = 1, member.res_id = 9, member.album_id = 6;
  Put(std::vector<model::AlbumCollection>{member});
  Put(std::vector<model::Person>{CountedPerson(1, "ab"), CountedPerson(2, "xaby"),
                                 CountedPerson(3, "cd"), CountedPerson(4, "ab")});

  // With the rows above the totals are, in order, 2, 1, 6, 1, 0, 6, 1, 3, 1, 2 and 2. Of the
  // listed ids only 1 and 7 count, as 4 is hidden and 99 has no row.
  const std::vector<std::pair<std::string, cmd::VideoListCmd>> video_cases = {
      {"keyword in name or actors", {.keyword = "ab", .site_id = 1}},
      {"underscore stays a wildcard", {.keyword = "a_b", .site_id = 1}},
      {"percent matches all", {.keyword = "%", .site_id = 1}},
      {"one match", {.keyword = "solo", .site_id = 1}},
      {"no match", {.keyword = "zz", .site_id = 1}},
      {"no filter", {.site_id = 1}},
      {"category", {.category_id = 4, .site_id = 1}},
      {"a person linked twice counts twice", {.person_id = 7, .site_id = 1}},
      {"album", {.site_id = 1, .album_id = 6}},
      {"listed ids", {.site_id = 1, .id_list = {1, 4, 7, 99}}},
      {"paging is not read", {.limit = 1, .offset = 2, .keyword = "ab", .site_id = 1}},
  };
  for (const auto& [what, c] : video_cases) {
    cmd::VideoListCmd whole = c;
    // Only the last case carries a page. It is cleared for the reference list, while CountVideos
    // gets the case as it stands and must still answer 2.
    whole.limit = 0, whole.offset = 0;
    auto list = repo_->VideoList(Ctx(), whole);
    ASSERT_TRUE(list.ok()) << list.error().message();
    for (int64_t cap : Caps(list->total)) {
      auto n = repo_->CountVideos(Ctx(), c, cap);
      ASSERT_TRUE(n.ok()) << what << ": " << n.error().message();
      EXPECT_EQ(*n, std::min(list->total, cap)) << what << ", cap " << cap;
    }
  }

  // The totals are 3, 0 and 2. No case carries a page, so the same command serves the list and the
  // count.
  const std::vector<std::pair<std::string, cmd::ActorListCmd>> person_cases = {
      {"keyword in every name", {.keyword = "ab", .site_id = 1}},
      {"no match", {.keyword = "zz", .site_id = 1}},
      {"listed ids", {.site_id = 1, .id_list = {2, 3, 99}}},
  };
  for (const auto& [what, c] : person_cases) {
    auto list = repo_->ActorList(Ctx(), c);
    ASSERT_TRUE(list.ok()) << list.error().message();
    for (int64_t cap : Caps(list->total)) {
      auto n = repo_->CountActors(Ctx(), c, cap);
      ASSERT_TRUE(n.ok()) << what << ": " << n.error().message();
      EXPECT_EQ(*n, std::min(list->total, cap)) << what << ", cap " << cap;
    }
  }

  // The search counts both of its lists: "ab" is videos 1 and 3 and persons 1, 2 and 4.
  biz::AppUseCase uc(repo_);
  // The cap holds for the sum, not for each list: at cap 2 either list could fill it alone, and
  // capping them separately would give 2 + 2 = 4.
  struct SearchCase {
    int64_t cap;
    int64_t want;
  };
  for (const SearchCase& s : std::vector<SearchCase>{{100, 5}, {5, 5}, {4, 4}, {2, 2}, {1, 1}}) {
    auto n = uc.SearchRows(Ctx(), 1, "ab", s.cap);
    ASSERT_TRUE(n.ok()) << n.error().message();
    EXPECT_EQ(*n, s.want) << "cap " << s.cap;
  }
  // A search its rules refuse counts nothing and answers the refusal.
  auto refused = uc.SearchRows(Ctx(), 0, "ab", 100);
  // Site 0 is what gets refused here; the keyword and cap are the ones that counted 5 above.
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().HttpStatus(), 400);
}

TEST_P(MatchCountsTest, TheSearchRouteCallsASearchSmallUpToTheRowThreshold) {
  // Every "big" match, at the threshold: then one more.
  std::vector<model::Video> videos;
  // One video short of the threshold, so that the person added below brings the "big" matches to
  // exactly kSmallReplyRows.
  for (int64_t id = 1; id <= service::kSmallReplyRows - 1; ++id) {
    videos.push_back(CountedVideo(id, "big " + std::to_string(id)));
  }
  // Takes the next free id and lacks "big" in its name, so it is counted by the empty keyword and
  // its own, but leaves the "big" total at the threshold.
  videos.push_back(CountedVideo(service::kSmallReplyRows, "solo"));
  Put(videos);
  Put(std::vector<model::Person>{CountedPerson(1, "big one")});

  service::AppService svc(std::make_shared<biz::AppUseCase>(repo_));
  contract::Registry registry;
  service::RegisterRoutes(registry, svc);
  // The pointer is used after the loop, which needs Operations() to refer to storage the registry
  // keeps, and the registry to stay alive until the last case.
  const contract::Operation* search = nullptr;
  for (const contract::Operation& op : registry.Operations()) {
    if (op.name.ends_with("/SearchApp")) search = &op;
  }
  ASSERT_NE(search, nullptr);
  // Both are called for each case below, so their presence is settled first and the test stops
  // here without them.
  ASSERT_TRUE(search->unbounded && search->small);

  struct Case {
    std::string what, keyword;
    int64_t site_id;
    bool small;
  };
  const std::vector<Case> cases = {
      {"one match", "solo", 1, true},
      {"no match", "nothing", 1, true},
      {"threshold rows: 499 videos and a person", "big", 1, true},
      {"one row past the threshold", "", 1, false},  // every video and person: 501
      {"a refused search goes as before", "solo", 0, false},
  };
  // The limit stays at 5 throughout, yet the search with 501 matches is not small: the verdict
  // follows the number of matches, not the size of the page asked for.
  for (const Case& c : cases) {
    app_api::SearchReq req;
    req.set_keyword(c.keyword);
    req.set_site_id(c.site_id);
    req.set_limit(5);
    // True for the refused search as well; the cases differ in the second check alone, where a
    // refusal shows as false because there is no error to return.
    EXPECT_TRUE(search->unbounded(req)) << c.what;
    EXPECT_EQ(search->small(Ctx(), req), c.small) << c.what;
  }
}

LR_ENGINE_SUITE(MatchCountsTest);

}  // namespace
}  // namespace lr::testing
