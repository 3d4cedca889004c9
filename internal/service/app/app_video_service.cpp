// The video routes: recommendation, navigation, list, search, filter box and detail.
#include <utility>

#include "internal/service/app/app_service.h"
#include "internal/service/app/convert.h"
#include "internal/service/app/reply_list.h"
#include "internal/service/app/view_reply.h"

namespace lr::service {

// Fills the reply in two ways: the latest and hot lists are written by the use case through the
// sinks passed to it, while the category and album groups come back in the view and are converted
// here afterwards.
Result<app_api::VideoRecommendRes> AppService::VideoRecommendApp(
    const Ctx& ctx, const app_api::VideoRecommendReq& req) const {
  app_api::VideoRecommendRes res;
  // Both sinks refer to the same res but write to different sub-messages of it. Calling
  // mutable_latest_list() and mutable_hot_list() also marks those sub-messages as present, so they
  // exist in the reply even when no row is found.
  auto latest = ReplyListOf<model::Video>(ctx, res, res.mutable_latest_list());
  auto hot = ReplyListOf<model::Video>(ctx, res, res.mutable_hot_list());
  auto view = uc_->VideoRecommend(ctx,
                                  {.site_id = req.site_id(),
                                   .latest_limit = req.latest_limit(),
                                   .hot_limit = req.hot_limit(),
                                   .category_limit = req.category_limit(),
                                   .category_video_limit = req.category_video_limit(),
                                   .album_limit = req.album_limit(),
                                   .album_video_limit = req.album_video_limit()},
                                  latest, hot);
  // Returning here drops res together with whatever the sinks have already put into it.
  if (!view.ok()) return view.TakeError();
  res.mutable_category_list()->Reserve(static_cast<int>(view->categories.size()));
  for (biz::app::CategVideos& group : view->categories) {
    auto* now = res.add_category_list();
    appconv::Fill(group.categ, now->mutable_category());
    // FillList also sets the total of the inner list, so each group carries its own rows and its
    // own total.
    appconv::FillList(std::move(group.videos), now->mutable_list());
  }
  res.mutable_album_list()->Reserve(static_cast<int>(view->albums.size()));
  for (biz::app::AlbumVideos& group : view->albums) {
    auto* now = res.add_album_list();
    appconv::Fill(group.album, now->mutable_album());
    appconv::FillList(std::move(group.videos), now->mutable_list());
  }
  return res;
}

Result<app_api::VideoNavigationRes> AppService::VideoNavigationApp(
    const Ctx& ctx, const app_api::VideoNavigationReq& req) const {
  auto view = uc_->VideoNavigation(ctx, req.site_id());
  if (!view.ok()) return view.TakeError();
  app_api::VideoNavigationRes res;
  // Categories and albums are filled from const references, so their texts are copied; the moves
  // only spare a copy of the row lists.
  appconv::FillList(std::move(view->categories), res.mutable_category_list());
  appconv::FillList(std::move(view->albums), res.mutable_album_list());
  return res;
}

// Filters go to the use case exactly as received, zeros and empty strings included, so what an
// unset filter means is decided there. The rows arrive through the sink, and the return value only
// reports failure.
Result<app_api::VideoList> AppService::VideoListApp(const Ctx& ctx,
                                                    const app_api::VideoListReq& req) const {
  app_api::VideoList res;
  auto out = ReplyListOf<model::Video>(ctx, res, &res);
  Error err = uc_->VideoList(ctx,
                             {.limit = req.limit(),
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
                              .price_type = req.price_type()},
                             out);
  if (err) return err;
  return res;
}

Result<app_api::SearchRes> AppService::SearchApp(const Ctx& ctx,
                                                 const app_api::SearchReq& req) const {
  // Paging, sort and order of the request are not applied.
  app_api::SearchRes res;
  // Each sink writes to its own list but is given the whole res, because a streamed list is begun
  // with the enclosing reply as well as the list itself.
  auto videos = ReplyListOf<model::Video>(ctx, res, res.mutable_video_list());
  auto persons = ReplyListOf<model::Person>(ctx, res, res.mutable_actor_list());
  if (Error e = uc_->Search(ctx, req.site_id(), req.keyword(), videos, persons)) return e;
  return res;
}

bool AppService::SearchIsSmall(const Ctx& ctx, const app_api::SearchReq& req) const {
  // The last argument is one past the threshold, so a count that stops there still tells the cases
  // apart: 500 rows answer true, 501 answer false.
  auto rows = uc_->SearchRows(ctx, req.site_id(), req.keyword(), kSmallReplyRows + 1);
  // ok() has to come first, since the count may be read only when there is one.
  return rows.ok() && *rows <= kSmallReplyRows;
}

Result<app_api::VideoFilterRes> AppService::VideoFilterApp(
    const Ctx& ctx, const app_api::VideoFilterReq& req) const {
  auto view = uc_->VideoFilter(ctx, req.site_id(), req.category_id());
  if (!view.ok()) return view.TakeError();
  app_api::VideoFilterRes res;
  appconv::FillList(std::move(view->areas), res.mutable_area_list());
  appconv::FillList(std::move(view->sub_categories), res.mutable_sub_category_list());
  appconv::FillList(std::move(view->types), res.mutable_types_list());
  // A site without such an option list answers null there.
  if (view->year.has_value()) appconv::Fill(*view->year, res.mutable_year());
  // The test must come before mutable_lang(), because that call alone would make the field
  // present. Year and lang are checked separately, so one can be sent without the other.
  if (view->lang.has_value()) appconv::Fill(*view->lang, res.mutable_lang());
  return res;
}

// The request's limit becomes like_limit, so it applies to the list of similar videos and not to
// the video itself. The lambda converts the finished detail, and done travels with it inside the
// ViewReply.
void AppService::GetVideoApp(const Ctx& ctx, const app_api::GetVideoReq& req,
                             Then<app_api::GetVideoRes> done) const {
  uc_->GetVideo(ctx, {.id = req.id(), .site_id = req.site_id(), .like_limit = req.limit()},
                ViewReply<app_api::GetVideoRes, biz::app::VideoDetail>(
                    std::move(done), [](biz::app::VideoDetail&& d, app_api::GetVideoRes* res) {
                      appconv::Fill(std::move(d.video), res->mutable_video());
                      appconv::FillList(std::move(d.like), res->mutable_like_list());
                      // Filled without a condition, unlike the optional year and lang of the
                      // filter reply. Compensation is applied inside this Fill, so the counters
                      // sent may differ from those in the row.
                      appconv::Fill(d.extra, res->mutable_extra());
                    }));
}

}  // namespace lr::service
