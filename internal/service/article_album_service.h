// The article album service: each route's request becomes the taxonomy use case's
// command, and its answer the reply. The member list is served under the atlas album prefix.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/article/album.pb.h"

namespace lr::service {

namespace article_album_api = ::api::duvevi_vovi::v1::content::article::album;
namespace common_api = ::api::duvevi_vovi::v1::common;

class ArticleAlbumServiceService final {
 public:
  explicit ArticleAlbumServiceService(std::shared_ptr<const biz::TaxonomyUseCase> taxonomy);

  Result<article_album_api::ListAlbumRes> ListAlbum(
      const Ctx& ctx, const article_album_api::ListAlbumReq& req) const;
  Result<common_api::CommonRes> AddAlbum(const Ctx& ctx,
                                         const article_album_api::AddAlbumReq& req) const;
  Result<common_api::CommonRes> UpdateAlbum(const Ctx& ctx,
                                            const article_album_api::UpdateAlbumReq& req) const;
  Result<common_api::CommonRes> DelAlbum(const Ctx& ctx,
                                         const article_album_api::DelAlbumReq& req) const;
  // The album's members, newest link first; the article id is decimal text, empty for all.
  Result<article_album_api::AlbumGetArticleRes> AlbumGetArticle(
      const Ctx& ctx, const article_album_api::AlbumGetArticleReq& req) const;
  Result<common_api::CommonRes> AddArticle(const Ctx& ctx,
                                           const article_album_api::AddAlbumArticleReq& req) const;
  Result<common_api::CommonRes> DelArticle(const Ctx& ctx,
                                           const article_album_api::DelAlbumArticleReq& req) const;
  Result<common_api::CommonRes> UpdateAlbumArticleOrder(
      const Ctx& ctx, const article_album_api::UpdateAlbumArticleOrderReq& req) const;

 private:
  const std::shared_ptr<const biz::TaxonomyUseCase> taxonomy_;
};

}  // namespace lr::service
