// The front-end repository: the reads behind the public API and its one write, the popularity
// count. The commands come checked: their rules are the front-end use case's
// (internal/biz/app/command_rules.cpp), applied before it asks. Every operation reads visible
// rows of one site through the transaction the context carries or the main handle, and answers
// a failed read with InternalServerErr after a warning line, never with the database's text.
// The MustGet reads answer a missing row with 404 "RESOURCE_NOT_FOUND" and their own message,
// unlogged.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/advertising.h"
#include "internal/model/album.h"
#include "internal/model/article.h"
#include "internal/model/article_chapter.h"
#include "internal/model/categ.h"
#include "internal/model/extra.h"
#include "internal/model/person.h"
#include "internal/model/person_categ.h"
#include "internal/model/picture.h"
#include "internal/model/picture_chapter.h"
#include "internal/model/role.h"
#include "internal/model/tag_relation.h"
#include "internal/model/template.h"
#include "internal/model/types.h"
#include "internal/model/video.h"
#include "internal/model/video_area.h"
#include "internal/model/video_option.h"
#include "internal/model/video_person.h"
#include "internal/repo/app/advertising_cmds.h"
#include "internal/repo/app/content_cmds.h"
#include "internal/repo/app/list.h"
#include "internal/repo/app/person_cmds.h"
#include "internal/repo/app/popularity_cmds.h"
#include "internal/repo/app/taxonomy_cmds.h"
#include "internal/repo/app/video_cmds.h"

namespace lr::repo {

// Lists sort by the command's sort column ("f_" + sort, from the table's own columns), the
// default one when sort is empty, ascending only for order "asc"; limit 0 reads every row from
// offset on. A page with rows but fewer than a positive limit totals offset + rows uncounted.
class AppRepo {
 public:
  virtual ~AppRepo() = default;

  // Visible person categories of the site; default sort "order".
  virtual Result<app::List<model::PersonCateg>> ActorCategoryList(
      const Ctx& ctx, const app::ActorCategoryListCmd& cmd) const = 0;
  // Visible persons of the site; a keyword must be in the name, English name and alias alike.
  virtual Result<app::List<model::Person>> ActorList(const Ctx& ctx,
                                                     const app::ActorListCmd& cmd) const = 0;
  // ActorList's rows handed to each as they are read (see EachVideo); the list's total.
  virtual Result<int64_t> EachActor(const Ctx& ctx, const app::ActorListCmd& cmd,
                                    const app::RowSink<model::Person>& each) const = 0;
  // The persons ActorList's filter matches, counted no further than at_most: the smaller of
  // the two (paging and sort are not read).
  virtual Result<int64_t> CountActors(const Ctx& ctx, const app::ActorListCmd& cmd,
                                      int64_t at_most) const = 0;
  // Enabled advertisements of one library, optionally of one kind; default sort "order".
  virtual Result<app::List<model::Advertising>> AdvertisingList(
      const Ctx& ctx, const app::AdvertisingListCmd& cmd) const = 0;
  virtual Result<app::List<model::Album>> AlbumList(const Ctx& ctx,
                                                    const app::AlbumListCmd& cmd) const = 0;
  // Every live area of the site, unsorted and unpaged.
  virtual Result<app::List<model::VideoArea>> AreaList(const Ctx& ctx,
                                                       const app::AreaListCmd& cmd) const = 0;
  // Chapters without their text, in number order.
  virtual Result<app::List<model::ArticleChapter>> ArticleChapterList(
      const Ctx& ctx, const app::ArticleChapterListCmd& cmd) const = 0;
  // The chapters of any of the articles with any of the numbers, in id order, without their
  // text: id, article, number and name.
  virtual Result<std::vector<model::ArticleChapter>> ArticleChapterNames(
      const Ctx& ctx, const app::ChapterNamesCmd& cmd) const = 0;
  virtual Result<app::List<model::Article>> ArticleList(const Ctx& ctx,
                                                        const app::ArticleListCmd& cmd) const = 0;
  virtual Result<app::List<model::Categ>> CategoryList(const Ctx& ctx,
                                                       const app::CategoryListCmd& cmd) const = 0;
  // Raises the popularity column, the day's popularity row and the extra row of the resource
  // (or of every listed one, each once) in one transaction; with the person module and a role,
  // the role's records too. done gets the outcome once the count has committed (or failed),
  // on the thread that ended it; a count inside ctx's transaction joins it and answers before
  // the call returns.
  virtual void CreateOrUpdatePop(const Ctx& ctx, const app::CreateOrUpdatePopCmd& cmd,
                                 Then<void> done) const = 0;
  // The site's option list of that key; none is no failure.
  virtual Result<std::optional<model::VideoOption>> GetVideoOption(
      const Ctx& ctx, const app::GetVideoOptionCmd& cmd) const = 0;
  virtual Result<model::Person> MustGetActor(const Ctx& ctx, const app::GetActorCmd& cmd) const = 0;
  virtual Result<model::Article> MustGetArticle(const Ctx& ctx,
                                                const app::GetArticleCmd& cmd) const = 0;
  // The chapter of that number (the lowest id among equals), whatever its article's state.
  virtual Result<model::ArticleChapter> MustGetArticleChapter(
      const Ctx& ctx, const app::GetArticleChapterCmd& cmd) const = 0;
  // The resource's popularity record (the lowest id among several).
  virtual Result<model::Extra> MustGetExtra(const Ctx& ctx, const app::GetExtraCmd& cmd) const = 0;
  virtual Result<model::Picture> MustGetPicture(const Ctx& ctx,
                                                const app::GetPictureCmd& cmd) const = 0;
  virtual Result<model::PictureChapter> MustGetPictureChapter(
      const Ctx& ctx, const app::GetPictureChapterCmd& cmd) const = 0;
  // A live template, published or not, in the recycle bin or not.
  virtual Result<model::Template> MustGetTemplate(const Ctx& ctx,
                                                  const app::GetTemplateAppCmd& cmd) const = 0;
  virtual Result<model::Video> MustGetVideo(const Ctx& ctx, const app::GetVideoCmd& cmd) const = 0;
  virtual Result<app::List<model::PictureChapter>> PictureChapterList(
      const Ctx& ctx, const app::PictureChapterListCmd& cmd) const = 0;
  // The same for atlases: id, atlas, number and name.
  virtual Result<std::vector<model::PictureChapter>> PictureChapterNames(
      const Ctx& ctx, const app::ChapterNamesCmd& cmd) const = 0;
  virtual Result<app::List<model::Picture>> PictureList(const Ctx& ctx,
                                                        const app::PictureListCmd& cmd) const = 0;
  // PictureList's and ArticleList's rows handed to each as they are read (see EachVideo); the
  // list's total.
  virtual Result<int64_t> EachPicture(const Ctx& ctx, const app::PictureListCmd& cmd,
                                      const app::RowSink<model::Picture>& each) const = 0;
  virtual Result<int64_t> EachArticle(const Ctx& ctx, const app::ArticleListCmd& cmd,
                                      const app::RowSink<model::Article>& each) const = 0;
  // Visible roles of one video, optionally of one person; default sort "created_at".
  virtual Result<app::List<model::Role>> RoleList(const Ctx& ctx,
                                                  const app::RoleListCmd& cmd) const = 0;
  // Every tag link of the resource, of any module and site; identifier 0 reads nothing.
  virtual Result<app::List<model::TagRelation>> TagRelationList(const Ctx& ctx,
                                                                int64_t res_id) const = 0;
  virtual Result<app::List<model::Types>> TypesList(const Ctx& ctx,
                                                    const app::TypesListCmd& cmd) const = 0;
  // Joins (types, person, album) keep duplicates: a video linked twice comes, and counts, twice.
  virtual Result<app::List<model::Video>> VideoList(const Ctx& ctx,
                                                    const app::VideoListCmd& cmd) const = 0;
  // VideoList's rows handed to each as they are read, none collected (the lists without a page,
  // which may hold the whole catalogue); VideoList's total.
  virtual Result<int64_t> EachVideo(const Ctx& ctx, const app::VideoListCmd& cmd,
                                    const app::RowSink<model::Video>& each) const = 0;
  // The rows VideoList's filter matches (a join's duplicates too), counted no further than
  // at_most: the smaller of the two (paging, sort and order are not read).
  virtual Result<int64_t> CountVideos(const Ctx& ctx, const app::VideoListCmd& cmd,
                                      int64_t at_most) const = 0;
  // One list per category of the command, in its order: the rows and total VideoList answers
  // for that category, newest first, among equal creation times the higher id first. No
  // category reads nothing.
  virtual Result<std::vector<app::List<model::Video>>> CategoryVideoLists(
      const Ctx& ctx, const app::VideoGroupsCmd& cmd) const = 0;
  // The same per album of the command; a video linked twice comes, and counts, twice.
  virtual Result<std::vector<app::List<model::Video>>> AlbumVideoLists(
      const Ctx& ctx, const app::VideoGroupsCmd& cmd) const = 0;
  // The video's live person links, whatever the video's or the person's state.
  virtual Result<std::vector<model::VideoPerson>> VideoPersonList(
      const Ctx& ctx, const app::VideoPersonListCmd& cmd) const = 0;
};

}  // namespace lr::repo
