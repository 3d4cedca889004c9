// The video views: recommendation, navigation, list, search, filter box and detail.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/convert.h"

namespace lr::biz {

namespace cmd = repo::app;

Result<app_api::VideoList> AppUseCase::videoList(const Ctx& ctx, const cmd::VideoListCmd& c) const {
  auto list = app_->VideoList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::VideoList>(std::move(*list));
}

Error AppUseCase::streamVideos(const Ctx& ctx, const cmd::VideoListCmd& c, ReplyStream& out,
                               const google::protobuf::Message& reply,
                               app_api::VideoList* list) const {
  if (Error e = out.BeginList(reply, *list, app_api::VideoList::kListFieldNumber)) return e;
  app_api::Video msg;
  auto total = app_->EachVideo(ctx, c, [&](model::Video&& row) {
    msg.Clear();
    appconv::Fill(std::move(row), &msg);
    return out.Add(msg);
  });
  if (!total.ok()) return total.TakeError();
  list->set_total(*total);
  return Error();
}

Result<app_api::Video> AppUseCase::getVideo(const Ctx& ctx, const cmd::GetVideoCmd& c) const {
  auto row = app_->MustGetVideo(ctx, c);
  if (!row.ok()) return row.TakeError();
  auto tags = app_->TagRelationList(ctx, row->id);
  if (!tags.ok()) return tags.TakeError();
  app_api::Video msg;
  appconv::Fill(std::move(*row), &msg);
  msg.set_tags(appconv::JoinTags(tags->rows));
  return msg;
}

Result<app_api::VideoRecommendRes> AppUseCase::VideoRecommend(
    const Ctx& ctx, const app_api::VideoRecommendReq& req) const {
  app_api::VideoRecommendRes res;
  const int64_t site = req.site_id();
  // The latest and hottest lists without a limit hold every video: written out as they are
  // read. The groups' lists are built whole.
  ReplyStream* out = ReplyStreamOf(ctx);
  const cmd::VideoListCmd latest_cmd{
      .limit = req.latest_limit(), .sort = "updated_at", .site_id = site};
  if (out != nullptr && latest_cmd.limit == 0) {
    if (Error e = streamVideos(ctx, latest_cmd, *out, res, res.mutable_latest_list())) return e;
  } else {
    auto latest = videoList(ctx, latest_cmd);
    if (!latest.ok()) return latest.TakeError();
    *res.mutable_latest_list() = std::move(*latest);
  }
  const cmd::VideoListCmd hot_cmd{.limit = req.hot_limit(), .sort = "popularity", .site_id = site};
  if (out != nullptr && hot_cmd.limit == 0) {
    if (Error e = streamVideos(ctx, hot_cmd, *out, res, res.mutable_hot_list())) return e;
  } else if (hot_cmd.limit > 0) {
    // The same videos as the latest list in another order: its total is the latest list's.
    auto hot = app_->VideoRows(ctx, hot_cmd);
    if (!hot.ok()) return hot.TakeError();
    auto* list = res.mutable_hot_list();
    for (model::Video& row : *hot) appconv::Fill(std::move(row), list->add_list());
    list->set_total(res.latest_list().total());
  } else {
    auto hot = videoList(ctx, hot_cmd);
    if (!hot.ok()) return hot.TakeError();
    *res.mutable_hot_list() = std::move(*hot);
  }

  // Each group's list is the one videoList would give it, all groups read at once.
  auto categs = categoryList(
      ctx, {.limit = req.category_limit(), .position = 2, .module = 1, .site_id = site});
  if (!categs.ok()) return categs.TakeError();
  cmd::VideoGroupsCmd by_categ{.limit = req.category_video_limit(), .site_id = site};
  for (const app_api::Categ& categ : categs->list()) by_categ.ids.push_back(categ.id());
  auto categ_videos = app_->CategoryVideoLists(ctx, by_categ);
  if (!categ_videos.ok()) return categ_videos.TakeError();
  for (int i = 0; i < categs->list_size(); ++i) {
    auto* now = res.add_category_list();
    *now->mutable_category() = std::move(*categs->mutable_list(i));
    *now->mutable_list() = appconv::ListOf<app_api::VideoList>(std::move((*categ_videos)[i]));
  }

  auto albums =
      albumList(ctx, {.limit = req.album_limit(), .position = 2, .module = 1, .site_id = site});
  if (!albums.ok()) return albums.TakeError();
  cmd::VideoGroupsCmd by_album{.limit = req.album_video_limit(), .site_id = site};
  for (const app_api::Album& album : albums->list()) by_album.ids.push_back(album.id());
  auto album_videos = app_->AlbumVideoLists(ctx, by_album);
  if (!album_videos.ok()) return album_videos.TakeError();
  for (int i = 0; i < albums->list_size(); ++i) {
    auto* now = res.add_album_list();
    *now->mutable_album() = std::move(*albums->mutable_list(i));
    *now->mutable_list() = appconv::ListOf<app_api::VideoList>(std::move((*album_videos)[i]));
  }
  return res;
}

Result<app_api::VideoNavigationRes> AppUseCase::VideoNavigation(
    const Ctx& ctx, const app_api::VideoNavigationReq& req) const {
  app_api::VideoNavigationRes res;
  auto categs = categoryList(ctx, {.position = 1, .module = 1, .site_id = req.site_id()});
  if (!categs.ok()) return categs.TakeError();
  *res.mutable_category_list() = std::move(*categs);
  auto albums = albumList(ctx, {.position = 1, .module = 1, .site_id = req.site_id()});
  if (!albums.ok()) return albums.TakeError();
  *res.mutable_album_list() = std::move(*albums);
  return res;
}

Result<app_api::VideoList> AppUseCase::VideoList(const Ctx& ctx,
                                                 const app_api::VideoListReq& req) const {
  const cmd::VideoListCmd c{.limit = req.limit(),
                            .offset = req.offset(),
                            .sort = req.sort(),
                            .order = req.order(),
                            .category_id = req.category_id(),
                            .sub_category_id = req.subcateg_id(),
                            .area_id = req.area_id(),
                            .year = req.year(),
                            .lang = req.lang(),
                            .person_id = req.person_id(),
                            .keyword = req.keyword(),
                            .site_id = req.site_id(),
                            .types = req.types(),
                            .album_id = req.album_id(),
                            .price_type = req.price_type()};
  // Every row from the offset on is written out as it is read; a draw stays short.
  ReplyStream* out = ReplyStreamOf(ctx);
  if (out == nullptr || c.limit != 0 || c.order == "random") return videoList(ctx, c);
  app_api::VideoList res;
  if (Error e = streamVideos(ctx, c, *out, res, &res)) return e;
  return res;
}

Result<app_api::SearchRes> AppUseCase::Search(const Ctx& ctx, const app_api::SearchReq& req) const {
  // Paging, sort and order of the request are not applied: both lists are complete.
  app_api::SearchRes res;
  const cmd::ActorListCmd persons_cmd{.keyword = req.keyword(), .site_id = req.site_id()};
  const cmd::VideoListCmd c{.keyword = req.keyword(), .site_id = req.site_id()};
  if (ReplyStream* out = ReplyStreamOf(ctx)) {
    // Both lists written out in the reply's order: the videos, then the persons.
    if (Error e = streamVideos(ctx, c, *out, res, res.mutable_video_list())) return e;
    if (Error e = streamActors(ctx, persons_cmd, *out, res, res.mutable_actor_list())) return e;
    return res;
  }
  auto persons = actorList(ctx, persons_cmd);
  if (!persons.ok()) return persons.TakeError();
  *res.mutable_actor_list() = std::move(*persons);
  auto videos = videoList(ctx, c);
  if (!videos.ok()) return videos.TakeError();
  *res.mutable_video_list() = std::move(*videos);
  return res;
}

Result<app_api::VideoFilterRes> AppUseCase::VideoFilter(const Ctx& ctx,
                                                        const app_api::VideoFilterReq& req) const {
  app_api::VideoFilterRes res;
  const int64_t site = req.site_id();
  auto areas = areaList(ctx, site);
  if (!areas.ok()) return areas.TakeError();
  *res.mutable_area_list() = std::move(*areas);
  auto subs = categoryList(ctx, {.module = 1, .site_id = site, .parent_id = req.category_id()});
  if (!subs.ok()) return subs.TakeError();
  *res.mutable_sub_category_list() = std::move(*subs);
  auto types = typesList(ctx, {.module = 1, .category_id = req.category_id(), .site_id = site});
  if (!types.ok()) return types.TakeError();
  *res.mutable_types_list() = std::move(*types);
  // A site without such an option list answers null there.
  auto year = getVideoOption(ctx, site, "year");
  if (!year.ok()) return year.TakeError();
  if (year->has_value()) *res.mutable_year() = std::move(**year);
  auto lang = getVideoOption(ctx, site, "lang");
  if (!lang.ok()) return lang.TakeError();
  if (lang->has_value()) *res.mutable_lang() = std::move(**lang);
  return res;
}

Result<app_api::GetVideoRes> AppUseCase::GetVideo(const Ctx& ctx,
                                                  const app_api::GetVideoReq& req) const {
  app_api::GetVideoRes res;
  auto video = getVideo(ctx, {.id = req.id(), .site_id = req.site_id()});
  if (!video.ok()) return video.TakeError();
  // The video itself never stands in its like list.
  auto like = videoList(ctx, {.limit = req.limit(),
                              .order = "random",
                              .category_id = video->categ_id(),
                              .site_id = req.site_id(),
                              .no_id = req.id()});
  if (!like.ok()) return like.TakeError();
  if (Error err = countView(ctx, video->id(), cmd::kPopVideo)) return err;
  auto extra = getExtra(ctx, video->id(), cmd::kPopVideo);
  if (!extra.ok()) return extra.TakeError();
  *res.mutable_video() = std::move(*video);
  *res.mutable_like_list() = std::move(*like);
  *res.mutable_extra() = std::move(*extra);
  return res;
}

}  // namespace lr::biz
