// The video use case's album and album member operations.
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/biz/album_price.h"
#include "internal/biz/common_reply.h"
#include "internal/biz/position_list.h"
#include "internal/biz/video_usecase.h"
#include "internal/constant/types.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr char kAlbumNameTaken[] = "专辑名称已存在";
constexpr char kBadVideoId[] = "无效的影片ID";

// Fills the fields that adding and updating have in common; a template because the two request
// types share only their accessor names. The callers add the rest: AddAlbum the site, UpdateAlbum
// the identifier and the order. Positions and prices are stored in encoded form, which ListAlbum
// turns back with AppendPositions and DecodeAlbumPrice.
template <class Req>
model::Album VideoAlbum(const Req& req) {
  model::Album row;
  row.module = constant::kModuleVideo;
  row.name = req.album_name();
  row.status = req.album_status();
  row.position = PositionMask(req.album_position());
  row.price = EncodeAlbumPrice(req.album_price());
  row.price_type = req.album_price_type();
  return row;
}

// The whole text as a decimal 64-bit integer, signed or not; empty text is 0.
Result<int64_t> VideoIdOf(const std::string& text) {
  if (text.empty()) return int64_t{0};
  const char* begin = text.data();
  const char* const stop = text.data() + text.size();
  // std::from_chars accepts a minus but no plus, so a leading plus is skipped by hand. "+42" gives
  // 42, while "+" alone and "+-42" keep their plus and are refused below.
  if (*begin == '+' && text.size() > 1 && begin[1] != '-') ++begin;
  int64_t id = 0;
  auto [end, ec] = std::from_chars(begin, stop, id);
  // Parsing stops at the first character that is not a digit, so the end has to be compared as
  // well: "12ab" would otherwise pass as 12. Leading spaces and values beyond 64 bits, such as
  // 9223372036854775808, are refused too.
  if (ec != std::errc() || end != stop) {
    return xerror::RequestParamErr.ErrWithMsg(kBadVideoId);
  }
  return id;
}

// Copies the request's identifiers into the vector the repository takes, in the same order and
// with duplicates kept. An empty field gives an empty vector.
std::vector<int64_t> Ids(const google::protobuf::RepeatedField<int64_t>& ids) {
  return {ids.begin(), ids.end()};
}

}  // namespace

// The albums come from one query, and each of them needs two more for its member count and
// popularity, so the cost grows with the length of the list. The first failure ends the call with
// that error, and the entries built so far are discarded.
Result<album_api::ListAlbumRes> VideoUsecase::ListAlbum(const Ctx& ctx,
                                                        const album_api::ListAlbumReq& req) const {
  auto albums = album_repo_->GetAlbumList(ctx, {.album_status = req.album_status(),
                                                .album_id = req.album_id(),
                                                .album_keyword = req.album_keyword(),
                                                .site_id = req.site_id(),
                                                .module = constant::kModuleVideo});
  if (!albums.ok()) return albums.TakeError();
  album_api::ListAlbumRes res;
  for (const auto& row : *albums) {
    auto count = album_repo_->GetAlbumResCount(ctx, row.id);
    if (!count.ok()) return count.TakeError();
    auto popularity = album_repo_->GetAlbumPopularity(ctx, row.id);
    if (!popularity.ok()) return popularity.TakeError();
    // A stored price that cannot be decoded fails the whole list, not just its own album.
    auto prices = DecodeAlbumPrice(row.price);
    if (!prices.ok()) return prices.TakeError();
    album_api::Album* a = res.add_albums();
    a->set_album_id(row.id);
    a->set_album_name(row.name);
    a->set_album_order(row.order);
    a->set_album_video_count(*count);
    a->set_album_popularity(*popularity);
    a->set_created_at(row.created_at);
    a->set_album_status(row.status);
    a->set_album_price_type(row.price_type);
    // Expands the stored mask into the repeated field, the reverse of PositionMask in VideoAlbum.
    AppendPositions(row.position, a->mutable_album_position());
    *a->mutable_album_price() = std::move(*prices);
  }
  return res;
}

Result<common_api::CommonRes> VideoUsecase::AddAlbum(const Ctx& ctx,
                                                     const album_api::AddAlbumReq& req) const {
  model::Album row = VideoAlbum(req);
  // The site is set only on creation. UpdateAlbum leaves this field of its row at the default.
  row.site_id = req.site_id();
  // ClashAs sees the repository's error first, with the text meant for a name already in use, and
  // Done builds the common reply from the result. The order matters, because Done no longer
  // returns a plain error that could be reworded.
  return Done(ClashAs(album_repo_->AddAlbum(ctx, row), kAlbumNameTaken));
}

Result<common_api::CommonRes> VideoUsecase::UpdateAlbum(
    const Ctx& ctx, const album_api::UpdateAlbumReq& req) const {
  model::Album row = VideoAlbum(req);
  row.id = req.album_id();
  row.order = req.album_order();
  return Done(ClashAs(album_repo_->UpdateAlbum(ctx, row), kAlbumNameTaken));
}

Result<common_api::CommonRes> VideoUsecase::DelAlbum(const Ctx& ctx,
                                                     const album_api::DelAlbumReq& req) const {
  // The request field is named in the singular but holds a list, so one call can delete several
  // albums.
  return Done(album_repo_->DeleteAlbum(ctx, Ids(req.album_id())));
}

Result<album_api::AlbumGetVideoRes> VideoUsecase::AlbumGetVideo(
    const Ctx& ctx, const album_api::AlbumGetVideoReq& req) const {
  // The identifier arrives as text and is parsed before the query, so malformed input is refused
  // without touching the database. A blank field reaches the repository as 0.
  auto video_id = VideoIdOf(req.video_id());
  if (!video_id.ok()) return video_id.TakeError();
  auto members = video_repo_->GetVideoByAlbum(
      ctx, {.album_id = req.album_id(), .video_id = *video_id, .keyword = req.keyword()});
  if (!members.ok()) return members.TakeError();
  album_api::AlbumGetVideoRes res;
  for (const auto& m : *members) {
    album_api::AlbumVideo* v = res.add_videos();
    // Album members are stored under a general resource identifier, which is the video's
    // identifier in this use case. The order set below is the video's place within the album.
    v->set_video_id(m.res_id);
    v->set_video_name(m.name);
    v->set_video_price(m.price);
    v->set_video_price_type(m.price_type);
    v->set_video_popularity(m.popularity);
    v->set_video_order(m.res_order);
  }
  return res;
}

Result<common_api::CommonRes> VideoUsecase::AlbumAddVideo(
    const Ctx& ctx, const album_api::AddAlbumVideoReq& req) const {
  // All identifiers go to the repository in one call. No name is written here, so the error goes
  // to Done without passing through ClashAs.
  return Done(
      album_repo_->AlbumAddRes(ctx, {.album_id = req.album_id(), .res_ids = Ids(req.video_id())}));
}

Result<common_api::CommonRes> VideoUsecase::AlbumDelVideo(
    const Ctx& ctx, const album_api::DelAlbumVideoReq& req) const {
  return Done(
      album_repo_->AlbumDelRes(ctx, {.album_id = req.album_id(), .res_ids = Ids(req.video_id())}));
}

Result<common_api::CommonRes> VideoUsecase::UpdateAlbumVideoOrder(
    const Ctx& ctx, const album_api::UpdateAlbumVideoOrderReq& req) const {
  // Moves one video per call; the album and the video together select the membership whose order
  // changes.
  return Done(album_repo_->UpdateAlbumResOrder(
      ctx, {.album_id = req.album_id(), .res_id = req.video_id(), .res_order = req.video_order()}));
}

}  // namespace lr::biz
