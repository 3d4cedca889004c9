/*
 * Turns album requests into taxonomy use case calls and the answers into protobuf replies. The
 * handlers that read test the result first, return its error as it stands, and only then build a
 * reply; the handlers that write pass the use case's result through Done. The use case knows
 * members as generic resources, so this is where article ids and orders are mapped to and from
 * them.
 */
#include "internal/service/article_album_service.h"

#include <utility>

#include "internal/service/taxonomy_services.h"

namespace lr::service {

ArticleAlbumServiceService::ArticleAlbumServiceService(
    std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
    : taxonomy_(std::move(taxonomy)) {}

Result<article_album_api::ListAlbumRes> ArticleAlbumServiceService::ListAlbum(
    const Ctx& ctx, const article_album_api::ListAlbumReq& req) const {
  auto albums = taxonomy_->ListAlbum(ctx, taxonomy::AlbumQueryOf(req));
  if (!albums.ok()) return albums.TakeError();
  // The converter is generic over the reply type; the lambda supplies the setter whose name is
  // particular to articles.
  return taxonomy::AlbumsOf<article_album_api::ListAlbumRes>(
      *albums, [](auto* album, int64_t n) { album->set_album_article_count(n); });
}

Result<taxonomy::CommonRes> ArticleAlbumServiceService::AddAlbum(
    const Ctx& ctx, const article_album_api::AddAlbumReq& req) const {
  return Done(taxonomy_->AddAlbum(ctx, taxonomy::AlbumEditOf(req)));
}

Result<taxonomy::CommonRes> ArticleAlbumServiceService::UpdateAlbum(
    const Ctx& ctx, const article_album_api::UpdateAlbumReq& req) const {
  return Done(taxonomy_->UpdateAlbum(ctx, taxonomy::AlbumEditOf(req)));
}

Result<taxonomy::CommonRes> ArticleAlbumServiceService::DelAlbum(
    const Ctx& ctx, const article_album_api::DelAlbumReq& req) const {
  return Done(taxonomy_->DelAlbum(ctx, taxonomy::IdsOf(req.album_id())));
}

Result<article_album_api::AlbumGetArticleRes> ArticleAlbumServiceService::AlbumGetArticle(
    const Ctx& ctx, const article_album_api::AlbumGetArticleReq& req) const {
  // The article id goes on as the request carries it, with no parsing or check here.
  auto members = taxonomy_->AlbumMembers(
      ctx, {.album_id = req.album_id(), .member_id = req.article_id(), .keyword = req.keyword()});
  if (!members.ok()) return members.TakeError();
  article_album_api::AlbumGetArticleRes res;
  // Rows keep the order the use case gave them, and an empty result makes a reply without
  // articles, not an error.
  for (const auto& m : *members) {
    auto* v = res.add_articles();
    v->set_article_id(m.res_id);
    v->set_article_name(m.name);
    v->set_article_price(m.price);
    v->set_article_price_type(m.price_type);
    v->set_article_popularity(m.popularity);
    v->set_article_order(m.res_order);
  }
  return res;
}

Result<taxonomy::CommonRes> ArticleAlbumServiceService::AddArticle(
    const Ctx& ctx, const article_album_api::AddAlbumArticleReq& req) const {
  // The album is a single one, while IdsOf makes a list of the articles to link.
  return Done(taxonomy_->AlbumAddMembers(
      ctx, {.album_id = req.album_id(), .res_ids = taxonomy::IdsOf(req.article_id())}));
}

Result<taxonomy::CommonRes> ArticleAlbumServiceService::DelArticle(
    const Ctx& ctx, const article_album_api::DelAlbumArticleReq& req) const {
  return Done(taxonomy_->AlbumDelMembers(
      ctx, {.album_id = req.album_id(), .res_ids = taxonomy::IdsOf(req.article_id())}));
}

Result<taxonomy::CommonRes> ArticleAlbumServiceService::UpdateAlbumArticleOrder(
    const Ctx& ctx, const article_album_api::UpdateAlbumArticleOrderReq& req) const {
  // Names one article and its new order; the command says nothing about the album's other members.
  return Done(taxonomy_->UpdateAlbumMemberOrder(
      ctx,
      {.album_id = req.album_id(), .res_id = req.article_id(), .res_order = req.article_order()}));
}

}  // namespace lr::service
