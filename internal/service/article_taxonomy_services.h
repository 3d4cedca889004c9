// The article module's category, type and album services: the shared services over the
// article messages, under the names the module gives them.
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/service/album_service.h"
#include "internal/service/categ_service.h"
#include "internal/service/type_service.h"
#include "lumenreel/v1/content/article/album.pb.h"
#include "lumenreel/v1/content/article/categ.pb.h"
#include "lumenreel/v1/content/article/type.pb.h"

namespace lr::service {

namespace article_categ_api = ::api::duvevi_vovi::v1::content::article::categ;
namespace article_type_api = ::api::duvevi_vovi::v1::content::article::type;
namespace article_album_api = ::api::duvevi_vovi::v1::content::article::album;

struct ArticleCategApi {
  using ListCategReq = article_categ_api::ListCategReq;
  using ListCategRes = article_categ_api::ListCategRes;
  using ListAllCategReq = article_categ_api::ListAllCategReq;
  using ListAllCategRes = article_categ_api::ListAllCategRes;
  using AddCategReq = article_categ_api::AddCategReq;
  using UpdateCategReq = article_categ_api::UpdateCategReq;
  using DelCategReq = article_categ_api::DelCategReq;
  using AddSubcategReq = article_categ_api::AddSubcategReq;
  using UpdateSubcategReq = article_categ_api::UpdateSubcategReq;
  using BatchUpdateCategReq = article_categ_api::BatchUpdateCategReq;
  static void SetCount(auto* node, int64_t n) { node->set_article_count(n); }
};

struct ArticleTypeApi {
  using ListTypeReq = article_type_api::ListTypeReq;
  using ListTypeRes = article_type_api::ListTypeRes;
  using ListTypeByCategReq = article_type_api::ListTypeByCategReq;
  using ListTypeByCategRes = article_type_api::ListTypeByCategRes;
  using AddTypeReq = article_type_api::AddTypeReq;
  using UpdateTypeReq = article_type_api::UpdateTypeReq;
  using DelTypeReq = article_type_api::DelTypeReq;
  using BatchUpdateTypeReq = article_type_api::BatchUpdateTypeReq;
  static void SetCount(auto* type, int64_t n) { type->set_type_article_count(n); }
};

struct ArticleAlbumApi {
  using ListAlbumReq = article_album_api::ListAlbumReq;
  using ListAlbumRes = article_album_api::ListAlbumRes;
  using AddAlbumReq = article_album_api::AddAlbumReq;
  using UpdateAlbumReq = article_album_api::UpdateAlbumReq;
  using DelAlbumReq = article_album_api::DelAlbumReq;
  using MembersReq = article_album_api::AlbumGetArticleReq;
  using MembersRes = article_album_api::AlbumGetArticleRes;
  using AddMembersReq = article_album_api::AddAlbumArticleReq;
  using DelMembersReq = article_album_api::DelAlbumArticleReq;
  using MemberOrderReq = article_album_api::UpdateAlbumArticleOrderReq;
  // The contract's names of the member operations.
  static constexpr std::string_view kMembers = "AlbumGetArticle";
  static constexpr std::string_view kAddMembers = "AddArticle";
  static constexpr std::string_view kDelMembers = "DelArticle";
  static constexpr std::string_view kMemberOrder = "UpdateAlbumArticleOrder";
  static void SetCount(auto* album, int64_t n) { album->set_album_article_count(n); }
  static decltype(auto) MemberId(const auto& req) { return req.article_id(); }
  static auto MemberOrder(const MemberOrderReq& req) { return req.article_order(); }
  static void AddMember(MembersRes* res, const auto& m) {
    auto* v = res->add_articles();
    v->set_article_id(m.res_id);
    v->set_article_name(m.name);
    v->set_article_price(m.price);
    v->set_article_price_type(m.price_type);
    v->set_article_popularity(m.popularity);
    v->set_article_order(m.res_order);
  }
};

using ArticleCategServiceService = CategService<ArticleCategApi>;
using ArticleTypeServiceService = TypeService<ArticleTypeApi>;
using ArticleAlbumServiceService = AlbumService<ArticleAlbumApi>;

extern template class CategService<ArticleCategApi>;
extern template class TypeService<ArticleTypeApi>;
extern template class AlbumService<ArticleAlbumApi>;

}  // namespace lr::service
