// The article album service: each route's request goes to the article use case's album
// operation, whose reply and failure come back unchanged; the delete goes to the album
// repository. The member list is served under the atlas album prefix.
#pragma once

#include "internal/biz/article_usecase.h"
#include "internal/service/taxonomy_services.h"

namespace lr::service {

namespace article_album_api = ::api::duvevi_vovi::v1::content::article::album;
namespace common_api = ::api::duvevi_vovi::v1::common;

class ArticleAlbumServiceService final : public AlbumService<biz::ArticleUsecase> {
 public:
  using AlbumService::AlbumService;

  Result<article_album_api::AlbumGetArticleRes> AlbumGetArticle(
      const Ctx& ctx, const article_album_api::AlbumGetArticleReq& req) const {
    return use_->AlbumMembers(ctx, req);
  }
  Result<common_api::CommonRes> AddArticle(const Ctx& ctx,
                                           const article_album_api::AddAlbumArticleReq& req) const {
    return use_->AlbumAddMembers(ctx, req);
  }
  Result<common_api::CommonRes> DelArticle(const Ctx& ctx,
                                           const article_album_api::DelAlbumArticleReq& req) const {
    return use_->AlbumDelMembers(ctx, req);
  }
  Result<common_api::CommonRes> UpdateAlbumArticleOrder(
      const Ctx& ctx, const article_album_api::UpdateAlbumArticleOrderReq& req) const {
    return use_->UpdateAlbumMemberOrder(ctx, req);
  }
};

}  // namespace lr::service
