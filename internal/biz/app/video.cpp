// The video views: recommendation, navigation, list, search, filter box and detail.
#include <utility>

#include "common/base/count_memo.h"
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/command_rules.h"
#include "internal/biz/app/tagged.h"

namespace lr::biz {

namespace cmd = repo::app;

// MustGetVideo runs first and its result goes in unopened: WithTags tests it before it asks for
// the tag links, so a failed video read comes back as its own error and costs no second query.
Result<app::Tagged<model::Video>> AppUseCase::getVideo(const Ctx& ctx,
                                                       const cmd::GetVideoCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app::WithTags(ctx, *app_, app_->MustGetVideo(ctx, c));
}

// Both lists are handed to their outs before any group is read, so an error from a later step can
// come after rows have already gone out. The groups are collected in the view and returned only
// when each read has succeeded.
Result<app::VideoRecommendView> AppUseCase::VideoRecommend(const Ctx& ctx,
                                                           const VideoRecommendQuery& q,
                                                           Out<model::Video>& latest,
                                                           Out<model::Video>& hot) const {
  app::VideoRecommendView view;
  const int64_t site = q.site_id;
  // The latest and hot lists hold the same videos in two orders: one count gives both totals.
  const Ctx shared = SharingCounts(ctx);
  // The two commands may differ in limit and sort only. The shared count stands for both because
  // they select the same rows; a filter added to one of them would make the other's total wrong.
  const cmd::VideoListCmd latest_cmd{
      .limit = q.latest_limit, .sort = "updated_at", .site_id = site};
  const cmd::VideoListCmd hot_cmd{.limit = q.hot_limit, .sort = "popularity", .site_id = site};
  if (Error e = VideoList(shared, latest_cmd, latest)) return e;
  if (Error e = VideoList(shared, hot_cmd, hot)) return e;

  // Each group's list is the one VideoList would give it, all groups read at once.
  auto categs = CategoryList(ctx, {.limit = q.category_limit,
                                   .position = constant::kPositionHome,
                                   .module = constant::kModuleVideo,
                                   .site_id = site});
  if (!categs.ok()) return categs.TakeError();
  // The batch read does not pass through VideoList, so its command is checked here. The ids are
  // added in the order of categs->rows, which the pairing below depends on.
  cmd::VideoGroupsCmd by_categ{.limit = q.category_video_limit, .site_id = site};
  for (const model::Categ& categ : categs->rows) by_categ.ids.push_back(categ.id);
  if (Error e = app::Checked(app::Check(by_categ))) return e;
  auto categ_videos = app_->CategoryVideoLists(ctx, by_categ);
  if (!categ_videos.ok()) return categ_videos.TakeError();
  view.categories.reserve(categs->rows.size());
  // Pairs by position: CategoryVideoLists must give one list for each id, in the order of ids.
  // With ids 7 and 4, list 0 belongs to category 7 and list 1 to category 4.
  for (size_t i = 0; i < categs->rows.size(); ++i) {
    view.categories.push_back(
        {.categ = std::move(categs->rows[i]), .videos = std::move((*categ_videos)[i])});
  }

  auto albums = albumList(ctx, {.limit = q.album_limit,
                                .position = constant::kPositionHome,
                                .module = constant::kModuleVideo,
                                .site_id = site});
  if (!albums.ok()) return albums.TakeError();
  // Albums follow the categories' steps: ids in row order, a check of the batch command, then
  // pairing by index.
  cmd::VideoGroupsCmd by_album{.limit = q.album_video_limit, .site_id = site};
  for (const model::Album& album : albums->rows) by_album.ids.push_back(album.id);
  if (Error e = app::Checked(app::Check(by_album))) return e;
  auto album_videos = app_->AlbumVideoLists(ctx, by_album);
  if (!album_videos.ok()) return album_videos.TakeError();
  view.albums.reserve(albums->rows.size());
  for (size_t i = 0; i < albums->rows.size(); ++i) {
    view.albums.push_back(
        {.album = std::move(albums->rows[i]), .videos = std::move((*album_videos)[i])});
  }
  return view;
}

// Asks for the top position where the home view asks for the home one, and sets no limit, so the
// commands' defaults apply. A failed category read ends the call before the albums are read.
Result<app::VideoNavigationView> AppUseCase::VideoNavigation(const Ctx& ctx,
                                                             int64_t site_id) const {
  app::VideoNavigationView view;
  auto categs = CategoryList(
      ctx,
      {.position = constant::kPositionTop, .module = constant::kModuleVideo, .site_id = site_id});
  if (!categs.ok()) return categs.TakeError();
  view.categories = std::move(*categs);
  auto albums = albumList(
      ctx,
      {.position = constant::kPositionTop, .module = constant::kModuleVideo, .site_id = site_id});
  if (!albums.ok()) return albums.TakeError();
  view.albums = std::move(*albums);
  return view;
}

// A refused command never touches out. Limit 20, or limit 0 with order "random", goes through Put
// as a whole list; limit 0 with any other order goes through Read.
Error AppUseCase::VideoList(const Ctx& ctx, const cmd::VideoListCmd& c,
                            Out<model::Video>& out) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  // A page or a draw is short; any other list runs from its offset to the end of the table.
  if (c.limit != 0 || c.order == "random") return out.Put(app_->VideoList(ctx, c));
  // Read is given both ways to get the same rows: the whole list from VideoList, or one row at a
  // time from EachVideo. Both callables hold c and ctx by reference, so they must not be kept
  // after this call.
  return out.Read([&] { return app_->VideoList(ctx, c); },
                  [&](const auto& each) { return app_->EachVideo(ctx, c, each); });
}

// Returns the list held whole whatever its limit, for callers such as GetVideo that need the rows
// as a value.
Result<app::List<model::Video>> AppUseCase::VideoList(const Ctx& ctx,
                                                      const cmd::VideoListCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->VideoList(ctx, c);
}

Error AppUseCase::Search(const Ctx& ctx, int64_t site_id, const std::string& keyword,
                         Out<model::Video>& videos, Out<model::Person>& persons) const {
  // No paging, sort or order: both lists are complete. They are read in the reply's order, so
  // that both can go out as they are read.
  if (Error e = VideoList(ctx, {.keyword = keyword, .site_id = site_id}, videos)) return e;
  // Reached only when the videos succeeded. Keyword and site must stay the filters SearchRows
  // counts with, or its number would not describe these lists.
  return ActorList(ctx, {.keyword = keyword, .site_id = site_id}, persons);
}

// Counts what Search would list, with at_most as a shared budget. For at_most 1000 and 400 videos,
// the persons are counted with 600 left; at 1000 videos they are not counted at all.
Result<int64_t> AppUseCase::SearchRows(const Ctx& ctx, int64_t site_id, const std::string& keyword,
                                       int64_t at_most) const {
  const cmd::VideoListCmd videos{.keyword = keyword, .site_id = site_id};
  const cmd::ActorListCmd persons{.keyword = keyword, .site_id = site_id};
  // Both commands are checked before either count, so a refusal costs no query.
  if (Error e = app::Checked(app::Check(videos))) return e;
  if (Error e = app::Checked(app::Check(persons))) return e;
  auto video_rows = app_->CountVideos(ctx, videos, at_most);
  // One return serves two cases: a failed count goes up as its error, and a count that has used up
  // the budget is already the answer.
  if (!video_rows.ok() || *video_rows >= at_most) return video_rows;
  // The remaining budget is at least 1 here, since the line above returned otherwise.
  auto person_rows = app_->CountActors(ctx, persons, at_most - *video_rows);
  if (!person_rows.ok()) return person_rows;
  return *video_rows + *person_rows;
}

Result<app::VideoFilterView> AppUseCase::VideoFilter(const Ctx& ctx, int64_t site_id,
                                                     int64_t category_id) const {
  app::VideoFilterView view;
  const cmd::AreaListCmd areas_cmd{.site_id = site_id};
  if (Error e = app::Checked(app::Check(areas_cmd))) return e;
  auto areas = app_->AreaList(ctx, areas_cmd);
  if (!areas.ok()) return areas.TakeError();
  view.areas = std::move(*areas);
  // The same category_id plays two parts: it is the parent of the sub-categories here and the
  // category of the types below. Areas and options depend on the site alone.
  auto subs = CategoryList(
      ctx, {.module = constant::kModuleVideo, .site_id = site_id, .parent_id = category_id});
  if (!subs.ok()) return subs.TakeError();
  view.sub_categories = std::move(*subs);
  auto types = typesList(
      ctx, {.module = constant::kModuleVideo, .category_id = category_id, .site_id = site_id});
  if (!types.ok()) return types.TakeError();
  view.types = std::move(*types);
  // ok() speaks of the read, not of the option: an absent option passes as an empty optional and
  // leaves the field empty.
  auto year = getVideoOption(ctx, site_id, "year");
  if (!year.ok()) return year.TakeError();
  view.year = std::move(*year);
  auto lang = getVideoOption(ctx, site_id, "lang");
  if (!lang.ok()) return lang.TakeError();
  view.lang = std::move(*lang);
  return view;
}

// The answer goes through done, not a return value: either failure calls it at once and returns,
// and success moves it into countThenAnswer.
void AppUseCase::GetVideo(const Ctx& ctx, const VideoDetailQuery& q,
                          Then<app::VideoDetail> done) const {
  // Must come before the like list, which takes its category from this row.
  auto video = getVideo(ctx, {.id = q.id, .site_id = q.site_id});
  if (!video.ok()) return done(video.TakeError());
  // The video itself never stands in its like list.
  auto like = VideoList(ctx, {.limit = q.like_limit,
                              .order = "random",
                              .category_id = video->row.categ_id,
                              .site_id = q.site_id,
                              .no_id = q.id});
  if (!like.ok()) return done(like.TakeError());
  // Copied out first because the video is moved within the call's arguments, whose evaluation
  // order is not fixed.
  const int64_t id = video->row.id;
  countThenAnswer(ctx, id, constant::kModuleVideo,
                  app::VideoDetail{.video = std::move(*video), .like = std::move(*like)},
                  std::move(done));
}

}  // namespace lr::biz
