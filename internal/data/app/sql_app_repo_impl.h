// SqlAppRepo, the one implementation of repo::AppRepo. Its operations live in one file per area:
// taxonomy_queries.cpp, advertising_queries.cpp, video_queries.cpp, video_groups.cpp,
// content_queries.cpp, person_queries.cpp and popularity.cpp. It holds only the data-layer root.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>

#include "internal/data/app/count_queue.h"
#include "internal/data/data.h"
#include "internal/data/query/query.h"
#include "internal/repo/app/app_repo.h"

namespace lr::data::frontend {

namespace cmd = repo::app;

class SqlAppRepo final : public repo::AppRepo {
 public:
  SqlAppRepo(std::shared_ptr<const Data> data, std::function<int64_t()> draw_id);

  Result<cmd::List<model::PersonCateg>> ActorCategoryList(
      const Ctx& ctx, const cmd::ActorCategoryListCmd& c) const override;
  Result<cmd::List<model::Person>> ActorList(const Ctx& ctx,
                                             const cmd::ActorListCmd& c) const override;
  Result<int64_t> EachActor(const Ctx& ctx, const cmd::ActorListCmd& c,
                            const cmd::RowSink<model::Person>& each) const override;
  Result<int64_t> CountActors(const Ctx& ctx, const cmd::ActorListCmd& c,
                              int64_t at_most) const override;
  Result<cmd::List<model::Advertising>> AdvertisingList(
      const Ctx& ctx, const cmd::AdvertisingListCmd& c) const override;
  Result<cmd::List<model::Album>> AlbumList(const Ctx& ctx,
                                            const cmd::AlbumListCmd& c) const override;
  Result<cmd::List<model::VideoArea>> AreaList(const Ctx& ctx,
                                               const cmd::AreaListCmd& c) const override;
  Result<cmd::List<model::ArticleChapter>> ArticleChapterList(
      const Ctx& ctx, const cmd::ArticleChapterListCmd& c) const override;
  Result<cmd::List<model::Article>> ArticleList(const Ctx& ctx,
                                                const cmd::ArticleListCmd& c) const override;
  Result<cmd::List<model::Categ>> CategoryList(const Ctx& ctx,
                                               const cmd::CategoryListCmd& c) const override;
  void CreateOrUpdatePop(const Ctx& ctx, const cmd::CreateOrUpdatePopCmd& c,
                         Then<void> done) const override;
  Result<std::optional<model::VideoOption>> GetVideoOption(
      const Ctx& ctx, const cmd::GetVideoOptionCmd& c) const override;
  Result<model::Person> MustGetActor(const Ctx& ctx, const cmd::GetActorCmd& c) const override;
  Result<model::Article> MustGetArticle(const Ctx& ctx, const cmd::GetArticleCmd& c) const override;
  Result<model::ArticleChapter> MustGetArticleChapter(
      const Ctx& ctx, const cmd::GetArticleChapterCmd& c) const override;
  Result<model::Extra> MustGetExtra(const Ctx& ctx, const cmd::GetExtraCmd& c) const override;
  Result<model::Picture> MustGetPicture(const Ctx& ctx, const cmd::GetPictureCmd& c) const override;
  Result<model::PictureChapter> MustGetPictureChapter(
      const Ctx& ctx, const cmd::GetPictureChapterCmd& c) const override;
  Result<model::Template> MustGetTemplate(const Ctx& ctx,
                                          const cmd::GetTemplateAppCmd& c) const override;
  Result<model::Video> MustGetVideo(const Ctx& ctx, const cmd::GetVideoCmd& c) const override;
  Result<cmd::List<model::PictureChapter>> PictureChapterList(
      const Ctx& ctx, const cmd::PictureChapterListCmd& c) const override;
  Result<std::vector<model::PictureChapter>> PictureChapterNames(
      const Ctx& ctx, const cmd::ChapterNamesCmd& c) const override;
  Result<cmd::List<model::Picture>> PictureList(const Ctx& ctx,
                                                const cmd::PictureListCmd& c) const override;
  Result<int64_t> EachPicture(const Ctx& ctx, const cmd::PictureListCmd& c,
                              const cmd::RowSink<model::Picture>& each) const override;
  Result<int64_t> EachArticle(const Ctx& ctx, const cmd::ArticleListCmd& c,
                              const cmd::RowSink<model::Article>& each) const override;
  Result<std::vector<model::ArticleChapter>> ArticleChapterNames(
      const Ctx& ctx, const cmd::ChapterNamesCmd& c) const override;
  Result<cmd::List<model::Role>> RoleList(const Ctx& ctx, const cmd::RoleListCmd& c) const override;
  Result<cmd::List<model::TagRelation>> TagRelationList(const Ctx& ctx,
                                                        int64_t res_id) const override;
  Result<cmd::List<model::Types>> TypesList(const Ctx& ctx,
                                            const cmd::TypesListCmd& c) const override;
  Result<cmd::List<model::Video>> VideoList(const Ctx& ctx,
                                            const cmd::VideoListCmd& c) const override;
  Result<int64_t> EachVideo(const Ctx& ctx, const cmd::VideoListCmd& c,
                            const cmd::RowSink<model::Video>& each) const override;
  Result<int64_t> CountVideos(const Ctx& ctx, const cmd::VideoListCmd& c,
                              int64_t at_most) const override;
  Result<std::vector<cmd::List<model::Video>>> CategoryVideoLists(
      const Ctx& ctx, const cmd::VideoGroupsCmd& c) const override;
  Result<std::vector<cmd::List<model::Video>>> AlbumVideoLists(
      const Ctx& ctx, const cmd::VideoGroupsCmd& c) const override;
  Result<std::vector<model::VideoPerson>> VideoPersonList(
      const Ctx& ctx, const cmd::VideoPersonListCmd& c) const override;

 private:
  // A fresh root over the transaction the context carries, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // ActorList's read; with each, the rows go there and the list holds none.
  Result<cmd::List<model::Person>> actorList(const Ctx& ctx, const cmd::ActorListCmd& c,
                                             const cmd::RowSink<model::Person>* each) const;
  // The persons ActorList's filter matches but for its keyword and listed ids, unsorted: its
  // read and its count share it.
  static query::PersonDo actorMatches(const Ctx& ctx, const query::Query& q,
                                      const cmd::ActorListCmd& c);
  // VideoList's read; with each, the rows go there and the list holds none.
  Result<cmd::List<model::Video>> videoList(const Ctx& ctx, const cmd::VideoListCmd& c,
                                            const cmd::RowSink<model::Video>* each) const;
  // The rows VideoList's filter matches, unsorted, with the joins it made.
  struct VideoMatches {
    query::VideoDo rows;
    bool joined = false;           // a link table is joined: select the video's columns to read
    bool links_lead = false;       // a person's or an album's few links lead the read
    bool from_candidates = false;  // the keyword's candidates, as listed ids, lead the read
  };
  // A keyword's candidates lead when there are no more than keyword_bound (keyword_plan.h).
  static Result<VideoMatches> videoMatches(const Ctx& ctx, const query::Query& q,
                                           const cmd::VideoListCmd& c, int64_t keyword_bound);

  // One count as its transaction applies it: the resources and, for a person, the role
  // (popularity.cpp). c's list is already without repeats; v is its popularity value.
  Error applyCount(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c, int64_t v) const;
  // The steps of one count, each on the open transaction (popularity.cpp). v is the count's
  // popularity value; a command without an identifier or list changes nothing.
  Error doChangePop(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c, int64_t v) const;
  Error popUpdateModule(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c, int64_t v) const;
  Error popUpdatePopDay(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c, int64_t v) const;
  Error popUpdateExtra(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c, int64_t v) const;
  // The read-then-insert-or-update both popularity tables share (popularity.cpp).
  template <class Table>
  Error raiseOrCreate(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c, const Table& table) const;
  // One batch of queued counts in one transaction: those that can share statements together,
  // the others each in a savepoint of its own.
  Error runCounts(std::span<CountQueue::Job* const> jobs) const;

  const std::shared_ptr<const Data> data_;
  const std::function<int64_t()> draw_id_;  // keys of new popularity rows
  // Counts that arrive together share a transaction, on every engine.
  const std::unique_ptr<CountQueue> counts_;
};

}  // namespace lr::data::frontend
