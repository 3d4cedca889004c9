// The category, type and album handlers that the atlas and article services share: each route's
// request goes to the use case's operation of the same name, whose reply and failure come back
// unchanged. U is the module's use case; the module's service classes derive from these.
#pragma once

#include <memory>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service {

template <class U>
class CategService {
  using M = typename U::Traits;
  using CommonRes = ::api::duvevi_vovi::v1::common::CommonRes;

 public:
  explicit CategService(std::shared_ptr<const U> use) : use_(std::move(use)) {}

  Result<typename M::ListCategRes> ListCateg(const Ctx& ctx,
                                             const typename M::ListCategReq& req) const {
    return use_->ListCateg(ctx, req);
  }
  Result<typename M::ListAllCategRes> ListAllCateg(const Ctx& ctx,
                                                   const typename M::ListAllCategReq& req) const {
    return use_->ListAllCateg(ctx, req);
  }
  Result<CommonRes> AddCateg(const Ctx& ctx, const typename M::AddCategReq& req) const {
    return use_->AddCateg(ctx, req);
  }
  Result<CommonRes> UpdateCateg(const Ctx& ctx, const typename M::UpdateCategReq& req) const {
    return use_->UpdateCateg(ctx, req);
  }
  Result<CommonRes> DelCateg(const Ctx& ctx, const typename M::DelCategReq& req) const {
    return use_->DelCateg(ctx, req);
  }
  Result<CommonRes> AddSubcateg(const Ctx& ctx, const typename M::AddSubcategReq& req) const {
    return use_->AddSubcateg(ctx, req);
  }
  Result<CommonRes> UpdateSubcateg(const Ctx& ctx, const typename M::UpdateSubcategReq& req) const {
    return use_->UpdateSubcateg(ctx, req);
  }
  Result<CommonRes> BatchUpdateCateg(const Ctx& ctx,
                                     const typename M::BatchUpdateCategReq& req) const {
    return use_->BatchUpdateCateg(ctx, req);
  }

 private:
  const std::shared_ptr<const U> use_;
};

template <class U>
class TypeService {
  using M = typename U::Traits;
  using CommonRes = ::api::duvevi_vovi::v1::common::CommonRes;

 public:
  explicit TypeService(std::shared_ptr<const U> use) : use_(std::move(use)) {}

  Result<typename M::ListTypeRes> ListType(const Ctx& ctx,
                                           const typename M::ListTypeReq& req) const {
    return use_->ListType(ctx, req);
  }
  Result<typename M::ListTypeByCategRes> ListTypeByCateg(
      const Ctx& ctx, const typename M::ListTypeByCategReq& req) const {
    return use_->ListTypeByCateg(ctx, req);
  }
  Result<CommonRes> AddType(const Ctx& ctx, const typename M::AddTypeReq& req) const {
    return use_->AddType(ctx, req);
  }
  Result<CommonRes> UpdateType(const Ctx& ctx, const typename M::UpdateTypeReq& req) const {
    return use_->UpdateType(ctx, req);
  }
  Result<CommonRes> DelType(const Ctx& ctx, const typename M::DelTypeReq& req) const {
    return use_->DelType(ctx, req);
  }
  Result<CommonRes> BatchUpdateType(const Ctx& ctx,
                                    const typename M::BatchUpdateTypeReq& req) const {
    return use_->BatchUpdateType(ctx, req);
  }

 private:
  const std::shared_ptr<const U> use_;
};

// The album routes the modules name alike; the member routes, named for the module's items,
// are the derived class's.
template <class U>
class AlbumService {
  using M = typename U::Traits;
  using CommonRes = ::api::duvevi_vovi::v1::common::CommonRes;

 public:
  explicit AlbumService(std::shared_ptr<const U> use) : use_(std::move(use)) {}

  Result<typename M::ListAlbumRes> ListAlbum(const Ctx& ctx,
                                             const typename M::ListAlbumReq& req) const {
    return use_->ListAlbum(ctx, req);
  }
  Result<CommonRes> AddAlbum(const Ctx& ctx, const typename M::AddAlbumReq& req) const {
    return use_->AddAlbum(ctx, req);
  }
  Result<CommonRes> UpdateAlbum(const Ctx& ctx, const typename M::UpdateAlbumReq& req) const {
    return use_->UpdateAlbum(ctx, req);
  }
  // Straight to the album repository the use case holds, with the same effect.
  Result<CommonRes> DelAlbum(const Ctx& ctx, const typename M::DelAlbumReq& req) const {
    if (Error e =
            use_->album_repo().DeleteAlbum(ctx, {req.album_id().begin(), req.album_id().end()}))
      return e;
    return CommonRes{};
  }

 protected:
  const std::shared_ptr<const U> use_;
};

}  // namespace lr::service
