// The front-end use case: the public views' rules over the repository's reads, in rows of the
// catalogue. Each command is checked against its rules (command_rules.h) before the repository
// sees it, where the view's order of steps reaches it: a refusal is 400 "INVALID_PARAMETER"
// with the sorted failure texts, nothing read. It keeps nothing between requests and caches
// nothing; a repository failure comes back unchanged. The operations live in one file per area
// (taxonomy.cpp, advertising.cpp, person.cpp, popularity.cpp, video.cpp, content.cpp,
// resource.cpp). An operation of several steps stops at the first failure and answers it alone;
// a view counted before it stays counted. A reply list that may hold a whole table goes to the
// ListOut given for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/app/list_out.h"
#include "internal/biz/app/views.h"
#include "internal/repo/app/app_repo.h"

namespace lr::biz {

struct VideoRecommendQuery {
  int64_t site_id = 0;
  int32_t latest_limit = 0;
  int32_t hot_limit = 0;
  int32_t category_limit = 0;
  int32_t category_video_limit = 0;
  int32_t album_limit = 0;
  int32_t album_video_limit = 0;
};

struct VideoDetailQuery {
  int64_t id = 0;
  int64_t site_id = 0;
  int32_t like_limit = 0;
};

// A person's videos by category; person 0 stands for every video.
struct PersonVideosQuery {
  int64_t site_id = 0;
  int64_t person_id = 0;
  int64_t category_id = 0;
  int64_t role_id = 0;  // counted with the person
  int32_t offset = 0;
  int32_t limit = 0;
};

class AppUseCase final {
 public:
  template <class R>
  using List = app::List<R>;
  template <class R>
  using Out = app::ListOut<R>;

  explicit AppUseCase(std::shared_ptr<const repo::AppRepo> app);

  // ---- public operations, one per route ----
  Result<List<model::Categ>> CategoryList(const Ctx& ctx,
                                          const repo::app::CategoryListCmd& c) const;
  Result<List<model::Advertising>> AdvertisingList(const Ctx& ctx,
                                                   const repo::app::AdvertisingListCmd& c) const;
  Result<model::Template> GetTemplate(const Ctx& ctx, int64_t id) const;
  Error ActorList(const Ctx& ctx, const repo::app::ActorListCmd& c, Out<model::Person>& out) const;
  // The public route never counts a role.
  void UpdatePopularity(const Ctx& ctx, repo::app::CreateOrUpdatePopCmd c, Then<void> done) const;

  // The latest and hot lists go to their outs, the groups to the view.
  Result<app::VideoRecommendView> VideoRecommend(const Ctx& ctx, const VideoRecommendQuery& q,
                                                 Out<model::Video>& latest,
                                                 Out<model::Video>& hot) const;
  Result<app::VideoNavigationView> VideoNavigation(const Ctx& ctx, int64_t site_id) const;
  Error VideoList(const Ctx& ctx, const repo::app::VideoListCmd& c, Out<model::Video>& out) const;
  Error Search(const Ctx& ctx, int64_t site_id, const std::string& keyword,
               Out<model::Video>& videos, Out<model::Person>& persons) const;
  // The rows of Search's two lists together, counted no further than at_most; a search its
  // rules refuse answers that refusal, as Search does, and counts nothing.
  Result<int64_t> SearchRows(const Ctx& ctx, int64_t site_id, const std::string& keyword,
                             int64_t at_most) const;
  Result<app::VideoFilterView> VideoFilter(const Ctx& ctx, int64_t site_id,
                                           int64_t category_id) const;
  // These count a view: done gets the view once the count has committed.
  void GetVideo(const Ctx& ctx, const VideoDetailQuery& q, Then<app::VideoDetail> done) const;

  Result<model::Person> GetActor(const Ctx& ctx, const repo::app::GetActorCmd& c) const;
  Result<List<model::PersonCateg>> ActorCategory(const Ctx& ctx,
                                                 const repo::app::ActorCategoryListCmd& c) const;
  Result<std::vector<app::CastMember>> RoleList(const Ctx& ctx, int64_t video_id,
                                                int64_t site_id) const;
  void ActorWithVideo(const Ctx& ctx, const PersonVideosQuery& q,
                      Then<std::vector<app::CategGroup>> done) const;

  Result<app::PictureRecommendView> PictureRecommend(const Ctx& ctx, int64_t site_id,
                                                     int32_t free_limit, int32_t hot_limit,
                                                     int32_t category_limit) const;
  Result<app::ContentFilterView> PictureFilter(const Ctx& ctx, int64_t site_id) const;
  Error PictureList(const Ctx& ctx, const repo::app::ContentListCmd& c,
                    Out<model::Picture>& out) const;
  void GetPicture(const Ctx& ctx, int64_t id, int64_t site_id, Then<app::PictureDetail> done) const;
  Result<List<model::PictureChapter>> PictureChapterList(const Ctx& ctx, int64_t picture_id,
                                                         int32_t limit, int32_t offset) const;
  Result<model::PictureChapter> GetPictureChapter(const Ctx& ctx,
                                                  const repo::app::GetPictureChapterCmd& c) const;
  Result<app::ArticleRecommendView> ArticleRecommend(const Ctx& ctx, int64_t site_id,
                                                     int32_t hot_limit, int32_t latest_limit,
                                                     int32_t free_limit,
                                                     int32_t category_limit) const;
  Result<app::ContentFilterView> ArticleFilter(const Ctx& ctx, int64_t site_id) const;
  Error ArticleList(const Ctx& ctx, const repo::app::ContentListCmd& c,
                    Out<model::Article>& out) const;
  void GetArticle(const Ctx& ctx, int64_t id, int64_t site_id, Then<app::ArticleDetail> done) const;
  Result<List<model::ArticleChapter>> ArticleChapterList(const Ctx& ctx, int64_t article_id,
                                                         int32_t limit, int32_t offset) const;
  Result<model::ArticleChapter> GetArticleChapter(const Ctx& ctx,
                                                  const repo::app::GetArticleChapterCmd& c) const;

  // The summary of one resource of the type (1 video, 2 atlas, 3 article), naming the item's
  // episode or chapter; 404 without one.
  Result<app::ResourceBasic> GetResourceBasic(const Ctx& ctx, int64_t site_id,
                                              int64_t resource_type,
                                              const app::ResourceItem& item) const;
  // The summaries of the listed resources that exist, in the read's order; the last item naming
  // an id decides its episode or chapter.
  Result<std::vector<app::ResourceBasic>> ResourceBasicList(
      const Ctx& ctx, int64_t site_id, int64_t resource_type,
      const std::vector<app::ResourceItem>& items) const;

  // ---- steps the views are built from ----
  // The lists of the routes above, held whole.
  Result<List<model::Person>> ActorList(const Ctx& ctx, const repo::app::ActorListCmd& c) const;
  Result<List<model::Video>> VideoList(const Ctx& ctx, const repo::app::VideoListCmd& c) const;
  Result<List<model::Picture>> PictureList(const Ctx& ctx,
                                           const repo::app::ContentListCmd& c) const;
  Result<List<model::Article>> ArticleList(const Ctx& ctx,
                                           const repo::app::ContentListCmd& c) const;
  // The resource's popularity record as stored (the reply applies its compensation).
  Result<model::Extra> getExtra(const Ctx& ctx, int64_t res_id, int32_t module) const;
  // One view of the resource, counted in a transaction of its own; done runs once it committed.
  void countView(const Ctx& ctx, int64_t res_id, int32_t module, int64_t role_id,
                 Then<void> done) const;
  Result<app::Tagged<model::Video>> getVideo(const Ctx& ctx, const repo::app::GetVideoCmd& c) const;
  Result<app::Tagged<model::Picture>> getPicture(const Ctx& ctx,
                                                 const repo::app::GetPictureCmd& c) const;
  Result<app::Tagged<model::Article>> getArticle(const Ctx& ctx,
                                                 const repo::app::GetArticleCmd& c) const;
  // Nothing when the site has no such option list.
  Result<std::optional<model::VideoOption>> getVideoOption(const Ctx& ctx, int64_t site_id,
                                                           const std::string& key) const;
  Result<List<model::Album>> albumList(const Ctx& ctx, const repo::app::AlbumListCmd& c) const;
  Result<List<model::Types>> typesList(const Ctx& ctx, const repo::app::TypesListCmd& c) const;
  // The filter box of a module: its main categories, its sub-categories and its types.
  Result<app::ContentFilterView> contentFilter(const Ctx& ctx, int32_t module,
                                               int64_t site_id) const;

 private:
  // A count of any kind: the route's or a view's.
  void count(const Ctx& ctx, const repo::app::CreateOrUpdatePopCmd& c, Then<void> done) const;
  // Counts one view of the resource, then answers detail with the resource's popularity record
  // read after the count, so that the record holds this view. Detail is one of the detail views.
  template <class Detail>
  void countThenAnswer(const Ctx& ctx, int64_t res_id, int32_t module, Detail detail,
                       Then<Detail> done) const;
  // A person's videos grouped by category (see ActorWithVideo), without the count.
  Result<std::vector<app::CategGroup>> personVideos(const Ctx& ctx,
                                                    const PersonVideosQuery& q) const;

  const std::shared_ptr<const repo::AppRepo> app_;
};

}  // namespace lr::biz
