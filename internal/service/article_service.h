// The article service: each route's request becomes the query, form or id list of the chaptered
// use case made for articles, and its answer the reply; failures come back unchanged.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/chaptered_usecase.h"
#include "internal/service/chaptered_steps.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/article/article.pb.h"

namespace lr::service {

namespace article_api = ::api::duvevi_vovi::v1::content::article;
namespace common_api = ::api::duvevi_vovi::v1::common;

class ArticleSrvService final {
 public:
  explicit ArticleSrvService(std::shared_ptr<const biz::ChapteredUseCase> p_use);

  Result<article_api::ArticleListRes> ArticleList(const Ctx& ctx,
                                                  const article_api::ArticleListReq& req) const;
  Result<article_api::ArticleDetailRes> ArticleDetail(
      const Ctx& ctx, const article_api::ArticleDetailReq& req) const;
  Result<common_api::CommonRes> AddArticle(const Ctx& ctx,
                                           const article_api::AddArticleReq& req) const;
  Result<common_api::CommonRes> UpdateArticle(const Ctx& ctx,
                                              const article_api::UpdateArticleReq& req) const;
  Result<common_api::CommonRes> DelArticle(const Ctx& ctx,
                                           const article_api::DelArticleReq& req) const;

 private:
  const ChapteredSteps steps_;
};

}  // namespace lr::service
