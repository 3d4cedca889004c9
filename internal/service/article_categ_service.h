// The article category service: each route's request becomes the taxonomy use case's
// command, and its answer the reply.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/article/categ.pb.h"

namespace lr::service {

namespace article_categ_api = ::api::duvevi_vovi::v1::content::article::categ;
namespace common_api = ::api::duvevi_vovi::v1::common;

// The handlers are const and the object holds nothing but the use case pointer, so no state passes
// from one request to the next through this class.
class ArticleCategServiceService final {
 public:
  explicit ArticleCategServiceService(std::shared_ptr<const biz::TaxonomyUseCase> taxonomy);

  // Answers with a category tree whose nodes can carry an article count.
  Result<article_categ_api::ListCategRes> ListCateg(
      const Ctx& ctx, const article_categ_api::ListCategReq& req) const;
  // Unlike ListCateg, this reads only the site id and supplies no setter for article counts.
  Result<article_categ_api::ListAllCategRes> ListAllCateg(
      const Ctx& ctx, const article_categ_api::ListAllCategReq& req) const;
  Result<common_api::CommonRes> AddCateg(const Ctx& ctx,
                                         const article_categ_api::AddCategReq& req) const;
  Result<common_api::CommonRes> UpdateCateg(const Ctx& ctx,
                                            const article_categ_api::UpdateCategReq& req) const;
  Result<common_api::CommonRes> DelCateg(const Ctx& ctx,
                                         const article_categ_api::DelCategReq& req) const;
  Result<common_api::CommonRes> AddSubcateg(const Ctx& ctx,
                                            const article_categ_api::AddSubcategReq& req) const;
  Result<common_api::CommonRes> UpdateSubcateg(
      const Ctx& ctx, const article_categ_api::UpdateSubcategReq& req) const;
  // The batch succeeds or fails with one result; the reply has no outcome for each entry.
  Result<common_api::CommonRes> BatchUpdateCateg(
      const Ctx& ctx, const article_categ_api::BatchUpdateCategReq& req) const;

 private:
  // Shared ownership keeps the use case alive as long as the service. It must not be null, because
  // the handlers dereference it without a test.
  const std::shared_ptr<const biz::TaxonomyUseCase> taxonomy_;
};

}  // namespace lr::service
