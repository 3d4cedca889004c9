/*
 * Answers the album routes by translating between the API messages and the taxonomy use case.
 * Converters from the taxonomy namespace turn a request into a query, an edit or an id list, and
 * the use case does the work. The two reads check the result before they unpack it into a reply,
 * while the writes wrap the returned error in Done. The use case pointer is the only state, so
 * calls can come in any order.
 */
#include "internal/service/picture_album_service.h"

#include <utility>

#include "internal/service/taxonomy_services.h"

namespace lr::service {

// The pointer arrives by value and is moved into the member, which avoids a second reference count
// change.
PictureAlbumServiceService::PictureAlbumServiceService(
    std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
    : taxonomy_(std::move(taxonomy)) {}

// The albums may be dereferenced only after the ok check; a failure leaves through TakeError, so
// no partial reply is built. The callback writes the picture count because the shared AlbumsOf
// template leaves the name of that field, here album_picture_count, to its caller.
Result<picture_album_api::ListAlbumRes> PictureAlbumServiceService::ListAlbum(
    const Ctx& ctx, const picture_album_api::ListAlbumReq& req) const {
  auto albums = taxonomy_->ListAlbum(ctx, taxonomy::AlbumQueryOf(req));
  if (!albums.ok()) return albums.TakeError();
  return taxonomy::AlbumsOf<picture_album_api::ListAlbumRes>(
      *albums, [](auto* album, int64_t n) { album->set_album_picture_count(n); });
}

Result<taxonomy::CommonRes> PictureAlbumServiceService::AddAlbum(
    const Ctx& ctx, const picture_album_api::AddAlbumReq& req) const {
  return Done(taxonomy_->AddAlbum(ctx, taxonomy::AlbumEditOf(req)));
}

// Uses the same AlbumEditOf converter as AddAlbum, so a change to that converter affects both
// operations.
Result<taxonomy::CommonRes> PictureAlbumServiceService::UpdateAlbum(
    const Ctx& ctx, const picture_album_api::UpdateAlbumReq& req) const {
  return Done(taxonomy_->UpdateAlbum(ctx, taxonomy::AlbumEditOf(req)));
}

Result<taxonomy::CommonRes> PictureAlbumServiceService::DelAlbum(
    const Ctx& ctx, const picture_album_api::DelAlbumReq& req) const {
  return Done(taxonomy_->DelAlbum(ctx, taxonomy::IdsOf(req.album_id())));
}

Result<picture_album_api::AlbumGetPictureRes> PictureAlbumServiceService::AlbumGetPicture(
    const Ctx& ctx, const picture_album_api::AlbumGetPictureReq& req) const {
  // The filters travel in one aggregate whose names are neutral: the picture id goes in as
  // member_id, because the use case speaks of members rather than pictures.
  auto members = taxonomy_->AlbumMembers(
      ctx, {.album_id = req.album_id(), .member_id = req.picture_id(), .keyword = req.keyword()});
  if (!members.ok()) return members.TakeError();
  picture_album_api::AlbumGetPictureRes res;
  // Members keep the order in which the use case returned them, and an empty result gives a reply
  // without pictures, not an error.
  for (const auto& m : *members) {
    auto* v = res.add_pictures();
    v->set_picture_id(m.res_id);
    v->set_picture_name(m.name);
    v->set_picture_price(m.price);
    v->set_picture_price_type(m.price_type);
    v->set_picture_popularity(m.popularity);
    v->set_picture_order(m.res_order);
  }
  return res;
}

// IdsOf turns the picture_id field into the list of resources to link, so one request can name
// several pictures for the one album.
Result<taxonomy::CommonRes> PictureAlbumServiceService::AddPicture(
    const Ctx& ctx, const picture_album_api::AddAlbumPictureReq& req) const {
  return Done(taxonomy_->AlbumAddMembers(
      ctx, {.album_id = req.album_id(), .res_ids = taxonomy::IdsOf(req.picture_id())}));
}

Result<taxonomy::CommonRes> PictureAlbumServiceService::DelPicture(
    const Ctx& ctx, const picture_album_api::DelAlbumPictureReq& req) const {
  return Done(taxonomy_->AlbumDelMembers(
      ctx, {.album_id = req.album_id(), .res_ids = taxonomy::IdsOf(req.picture_id())}));
}

// Changes the order value of a single link, identified by album and picture together; unlike
// AddPicture and DelPicture it takes one picture and no list.
Result<taxonomy::CommonRes> PictureAlbumServiceService::UpdateAlbumPictureOrder(
    const Ctx& ctx, const picture_album_api::UpdateAlbumPictureOrderReq& req) const {
  return Done(taxonomy_->UpdateAlbumMemberOrder(
      ctx,
      {.album_id = req.album_id(), .res_id = req.picture_id(), .res_order = req.picture_order()}));
}

}  // namespace lr::service
