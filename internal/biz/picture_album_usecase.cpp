// The atlas use case's album and album member operations.
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/biz/album_price.h"
#include "internal/biz/common_reply.h"
#include "internal/biz/picture_usecase.h"
#include "internal/constant/types.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr char kAlbumNameTaken[] = "专辑名称已存在";
constexpr char kBadPictureId[] = "无效的图集ID";

// Atlas albums carry no display position: it stays 0.
template <class Req>
model::Album PictureAlbumRow(const Req& req) {
  // Holds only what the add and the update share: AddAlbum() then sets site_id, and UpdateAlbum()
  // sets id and order.
  model::Album row;
  row.module = constant::kModulePicture;
  row.name = req.album_name();
  row.status = req.album_status();
  // The stored form is the one DecodeAlbumPrice() reads back in ListAlbum(), so the two must
  // change together.
  row.price = EncodeAlbumPrice(req.album_price());
  row.price_type = req.album_price_type();
  return row;
}

// The whole text as a decimal 64-bit integer, signed or not; empty text is 0.
Result<int64_t> PictureIdOf(const std::string& text) {
  // Handled first because from_chars reports an error on empty text.
  if (text.empty()) return int64_t{0};
  const char* begin = text.data();
  const char* const stop = text.data() + text.size();
  // from_chars accepts a "-" but no "+", so one leading "+" is stepped over: "+12" gives 12. A
  // lone "+" and "+-5" keep theirs and so fail below.
  if (*begin == '+' && text.size() > 1 && begin[1] != '-') ++begin;
  int64_t id = 0;
  auto [end, ec] = std::from_chars(begin, stop, id);
  // ec reports text that starts with no number and values outside the 64-bit range; end != stop
  // reports leftovers, as with "12a", where parsing ends at the "a".
  if (ec != std::errc() || end != stop) {
    return xerror::RequestParamErr.ErrWithMsg(kBadPictureId);
  }
  return id;
}

std::vector<int64_t> Ids(const google::protobuf::RepeatedField<int64_t>& ids) {
  return {ids.begin(), ids.end()};
}

}  // namespace

// Reads the albums, then the member count and popularity of each one separately, so ten albums
// take 21 repository calls. The first failure ends the request, and no partial list is returned.
Result<picture_album_api::ListAlbumRes> PictureUsecase::ListAlbum(
    const Ctx& ctx, const picture_album_api::ListAlbumReq& req) const {
  auto albums = album_repo_->GetAlbumList(ctx, {.album_status = req.album_status(),
                                                .album_id = req.album_id(),
                                                .album_keyword = req.album_keyword(),
                                                .site_id = req.site_id(),
                                                .module = constant::kModulePicture});
  if (!albums.ok()) return albums.TakeError();
  picture_album_api::ListAlbumRes res;
  for (const auto& row : *albums) {
    auto count = album_repo_->GetAlbumResCount(ctx, row.id);
    if (!count.ok()) return count.TakeError();
    auto popularity = album_repo_->GetAlbumPopularity(ctx, row.id);
    if (!popularity.ok()) return popularity.TakeError();
    // One stored price that cannot be decoded fails the whole list, not just its own album.
    auto prices = DecodeAlbumPrice(row.price);
    if (!prices.ok()) return prices.TakeError();
    picture_album_api::Album* a = res.add_albums();
    a->set_album_id(row.id);
    a->set_album_name(row.name);
    a->set_album_order(row.order);
    a->set_album_picture_count(*count);
    a->set_album_popularity(*popularity);
    a->set_created_at(row.created_at);
    a->set_album_status(row.status);
    a->set_album_price_type(row.price_type);
    *a->mutable_album_price() = std::move(*prices);
  }
  return res;
}

Result<common_api::CommonRes> PictureUsecase::AddAlbum(
    const Ctx& ctx, const picture_album_api::AddAlbumReq& req) const {
  model::Album row = PictureAlbumRow(req);
  row.site_id = req.site_id();
  // Only a refusal by the unique index becomes the message about the taken name; other failures
  // pass through ClashAs() as they are.
  return Done(ClashAs(album_repo_->AddAlbum(ctx, row), kAlbumNameTaken));
}

Result<common_api::CommonRes> PictureUsecase::UpdateAlbum(
    const Ctx& ctx, const picture_album_api::UpdateAlbumReq& req) const {
  model::Album row = PictureAlbumRow(req);
  // The id picks the album to change. Unlike AddAlbum(), this sets no site_id on the row.
  row.id = req.album_id();
  row.order = req.album_order();
  return Done(ClashAs(album_repo_->UpdateAlbum(ctx, row), kAlbumNameTaken));
}

Result<common_api::CommonRes> PictureUsecase::DelAlbum(
    const Ctx& ctx, const picture_album_api::DelAlbumReq& req) const {
  return Done(album_repo_->DeleteAlbum(ctx, Ids(req.album_id())));
}

Result<picture_album_api::AlbumGetPictureRes> PictureUsecase::AlbumGetPicture(
    const Ctx& ctx, const picture_album_api::AlbumGetPictureReq& req) const {
  // The id comes as text and is parsed before the repository is asked, so a malformed one ends the
  // request without a read. Empty text goes on as 0.
  auto picture_id = PictureIdOf(req.picture_id());
  if (!picture_id.ok()) return picture_id.TakeError();
  // The member rows come from picture_repo_, while the methods that change membership go through
  // album_repo_, which knows pictures only as res_ids.
  auto members = picture_repo_->GetPictureByAlbum(
      ctx, {.album_id = req.album_id(), .picture_id = *picture_id, .keyword = req.keyword()});
  if (!members.ok()) return members.TakeError();
  picture_album_api::AlbumGetPictureRes res;
  for (const auto& m : *members) {
    picture_album_api::AlbumPicture* v = res.add_pictures();
    v->set_picture_id(m.res_id);
    v->set_picture_name(m.name);
    v->set_picture_price(m.price);
    v->set_picture_price_type(m.price_type);
    v->set_picture_popularity(m.popularity);
    v->set_picture_order(m.res_order);
  }
  return res;
}

Result<common_api::CommonRes> PictureUsecase::AlbumAddPicture(
    const Ctx& ctx, const picture_album_api::AddAlbumPictureReq& req) const {
  // picture_id is a repeated field despite its singular name; all its ids go to the repository in
  // one call.
  return Done(album_repo_->AlbumAddRes(
      ctx, {.album_id = req.album_id(), .res_ids = Ids(req.picture_id())}));
}

Result<common_api::CommonRes> PictureUsecase::AlbumDelPicture(
    const Ctx& ctx, const picture_album_api::DelAlbumPictureReq& req) const {
  return Done(album_repo_->AlbumDelRes(
      ctx, {.album_id = req.album_id(), .res_ids = Ids(req.picture_id())}));
}

Result<common_api::CommonRes> PictureUsecase::UpdateAlbumPictureOrder(
    const Ctx& ctx, const picture_album_api::UpdateAlbumPictureOrderReq& req) const {
  // Sets the position of one picture within one album; AlbumGetPicture() gives res_order back as
  // picture_order.
  return Done(album_repo_->UpdateAlbumResOrder(
      ctx,
      {.album_id = req.album_id(), .res_id = req.picture_id(), .res_order = req.picture_order()}));
}

}  // namespace lr::biz
