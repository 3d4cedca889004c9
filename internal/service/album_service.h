// The album service of a content module: each route's request becomes the taxonomy use case's
// command, and its answer the reply. The member operations carry the module's word in their
// names and fields (AddVideo and video_id, AddPicture and picture_id ...): Api names the
// messages and the contract's operations, reads a request's member ids and writes a member.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_usecase.h"
#include "internal/service/taxonomy_messages.h"

namespace lr::service {

template <class Api>
class AlbumService final {
  using CommonRes = taxonomy::CommonRes;

 public:
  explicit AlbumService(std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
      : taxonomy_(std::move(taxonomy)) {}

  Result<typename Api::ListAlbumRes> ListAlbum(const Ctx& ctx,
                                               const typename Api::ListAlbumReq& req) const {
    auto albums = taxonomy_->ListAlbum(ctx, taxonomy::AlbumQueryOf(req));
    if (!albums.ok()) return albums.TakeError();
    return taxonomy::AlbumsOf<typename Api::ListAlbumRes>(
        *albums, [](auto* album, int64_t n) { Api::SetCount(album, n); });
  }
  Result<CommonRes> AddAlbum(const Ctx& ctx, const typename Api::AddAlbumReq& req) const {
    return Done(taxonomy_->AddAlbum(ctx, taxonomy::AlbumEditOf(req)));
  }
  Result<CommonRes> UpdateAlbum(const Ctx& ctx, const typename Api::UpdateAlbumReq& req) const {
    return Done(taxonomy_->UpdateAlbum(ctx, taxonomy::AlbumEditOf(req)));
  }
  Result<CommonRes> DelAlbum(const Ctx& ctx, const typename Api::DelAlbumReq& req) const {
    return Done(taxonomy_->DelAlbum(ctx, taxonomy::IdsOf(req.album_id())));
  }
  // The album's members, newest link first; the member id is decimal text, empty for all.
  Result<typename Api::MembersRes> Members(const Ctx& ctx,
                                           const typename Api::MembersReq& req) const {
    auto members = taxonomy_->AlbumMembers(
        ctx,
        {.album_id = req.album_id(), .member_id = Api::MemberId(req), .keyword = req.keyword()});
    if (!members.ok()) return members.TakeError();
    typename Api::MembersRes res;
    for (const auto& m : *members) Api::AddMember(&res, m);
    return res;
  }
  Result<CommonRes> AddMembers(const Ctx& ctx, const typename Api::AddMembersReq& req) const {
    return Done(taxonomy_->AlbumAddMembers(
        ctx, {.album_id = req.album_id(), .res_ids = taxonomy::IdsOf(Api::MemberId(req))}));
  }
  Result<CommonRes> DelMembers(const Ctx& ctx, const typename Api::DelMembersReq& req) const {
    return Done(taxonomy_->AlbumDelMembers(
        ctx, {.album_id = req.album_id(), .res_ids = taxonomy::IdsOf(Api::MemberId(req))}));
  }
  Result<CommonRes> MemberOrder(const Ctx& ctx, const typename Api::MemberOrderReq& req) const {
    return Done(taxonomy_->UpdateAlbumMemberOrder(ctx, {.album_id = req.album_id(),
                                                        .res_id = Api::MemberId(req),
                                                        .res_order = Api::MemberOrder(req)}));
  }

 private:
  const std::shared_ptr<const biz::TaxonomyUseCase> taxonomy_;
};

}  // namespace lr::service
