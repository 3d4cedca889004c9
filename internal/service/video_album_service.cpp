/*
 * Answers the video album requests by way of the shared taxonomy use case. The mappers in the
 * taxonomy namespace build the album queries, edits and id lists, while the member operations fill
 * their commands here, since their fields carry the word video. Reads return the use case's error
 * before building a reply; writes pass their outcome through Done. Nothing is kept between calls
 * but the use case pointer.
 */
#include "internal/service/video_album_service.h"

#include <utility>

#include "internal/service/taxonomy_services.h"

namespace lr::service {

// The pointer is used unchecked by every operation, so it must not be null.
VideoAlbumServiceService::VideoAlbumServiceService(
    std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
    : taxonomy_(std::move(taxonomy)) {}

Result<video_album_api::ListAlbumRes> VideoAlbumServiceService::ListAlbum(
    const Ctx& ctx, const video_album_api::ListAlbumReq& req) const {
  auto albums = taxonomy_->ListAlbum(ctx, taxonomy::AlbumQueryOf(req));
  if (!albums.ok()) return albums.TakeError();
  // The lambda supplies the one field name that AlbumsOf cannot know, as the count's setter
  // carries the module's word.
  return taxonomy::AlbumsOf<video_album_api::ListAlbumRes>(
      *albums, [](auto* album, int64_t n) { album->set_album_video_count(n); });
}

Result<taxonomy::CommonRes> VideoAlbumServiceService::AddAlbum(
    const Ctx& ctx, const video_album_api::AddAlbumReq& req) const {
  return Done(taxonomy_->AddAlbum(ctx, taxonomy::AlbumEditOf(req)));
}

Result<taxonomy::CommonRes> VideoAlbumServiceService::UpdateAlbum(
    const Ctx& ctx, const video_album_api::UpdateAlbumReq& req) const {
  // The same mapper as for AddAlbum; the album's id and order are read where the message has
  // album_id.
  return Done(taxonomy_->UpdateAlbum(ctx, taxonomy::AlbumEditOf(req)));
}

Result<taxonomy::CommonRes> VideoAlbumServiceService::DelAlbum(
    const Ctx& ctx, const video_album_api::DelAlbumReq& req) const {
  // album_id is a repeated field here, so one request can delete several albums.
  return Done(taxonomy_->DelAlbum(ctx, taxonomy::IdsOf(req.album_id())));
}

// The use case speaks of members and res_id; this is where they become videos. An album without
// matches gives an empty reply, not an error.
Result<video_album_api::AlbumGetVideoRes> VideoAlbumServiceService::AlbumGetVideo(
    const Ctx& ctx, const video_album_api::AlbumGetVideoReq& req) const {
  auto members = taxonomy_->AlbumMembers(
      ctx, {.album_id = req.album_id(), .member_id = req.video_id(), .keyword = req.keyword()});
  if (!members.ok()) return members.TakeError();
  video_album_api::AlbumGetVideoRes res;
  for (const auto& m : *members) {
    auto* v = res.add_videos();
    v->set_video_id(m.res_id);
    v->set_video_name(m.name);
    v->set_video_price(m.price);
    v->set_video_price_type(m.price_type);
    v->set_video_popularity(m.popularity);
    v->set_video_order(m.res_order);
  }
  return res;
}

// Takes several videos for one album. The ids are copied as sent, so duplicates reach the use
// case.
Result<taxonomy::CommonRes> VideoAlbumServiceService::AddVideo(
    const Ctx& ctx, const video_album_api::AddAlbumVideoReq& req) const {
  return Done(taxonomy_->AlbumAddMembers(
      ctx, {.album_id = req.album_id(), .res_ids = taxonomy::IdsOf(req.video_id())}));
}

Result<taxonomy::CommonRes> VideoAlbumServiceService::DelVideo(
    const Ctx& ctx, const video_album_api::DelAlbumVideoReq& req) const {
  return Done(taxonomy_->AlbumDelMembers(
      ctx, {.album_id = req.album_id(), .res_ids = taxonomy::IdsOf(req.video_id())}));
}

// Sets the order of a single video in a single album; placing several videos takes one call for
// each.
Result<taxonomy::CommonRes> VideoAlbumServiceService::UpdateAlbumVideoOrder(
    const Ctx& ctx, const video_album_api::UpdateAlbumVideoOrderReq& req) const {
  return Done(taxonomy_->UpdateAlbumMemberOrder(
      ctx, {.album_id = req.album_id(), .res_id = req.video_id(), .res_order = req.video_order()}));
}

}  // namespace lr::service
