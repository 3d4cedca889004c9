// The type service of a content module: each route's request becomes the taxonomy use case's
// command, and its answer the reply. Api names the module's messages and sets a type's item
// count, the one field whose name carries the module's word.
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
class TypeService final {
  using CommonRes = taxonomy::CommonRes;

 public:
  explicit TypeService(std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
      : taxonomy_(std::move(taxonomy)) {}

  Result<typename Api::ListTypeRes> ListType(const Ctx& ctx,
                                             const typename Api::ListTypeReq& req) const {
    auto groups = taxonomy_->ListType(ctx, taxonomy::TypeQueryOf(req));
    if (!groups.ok()) return groups.TakeError();
    return taxonomy::TypeGroupsOf<typename Api::ListTypeRes>(
        *groups, [](auto* type, int64_t n) { Api::SetCount(type, n); });
  }
  Result<typename Api::ListTypeByCategRes> ListTypeByCateg(
      const Ctx& ctx, const typename Api::ListTypeByCategReq& req) const {
    auto types = taxonomy_->ListTypeByCateg(ctx, req.categ_id());
    if (!types.ok()) return types.TakeError();
    return taxonomy::TypesOfCategOf<typename Api::ListTypeByCategRes>(*types);
  }
  Result<CommonRes> AddType(const Ctx& ctx, const typename Api::AddTypeReq& req) const {
    return Done(taxonomy_->AddType(ctx, taxonomy::AddTypeOf(req)));
  }
  Result<CommonRes> UpdateType(const Ctx& ctx, const typename Api::UpdateTypeReq& req) const {
    return Done(taxonomy_->UpdateType(ctx, taxonomy::UpdateTypeOf(req)));
  }
  Result<CommonRes> DelType(const Ctx& ctx, const typename Api::DelTypeReq& req) const {
    return Done(taxonomy_->DelType(ctx, taxonomy::IdsOf(req.type_id())));
  }
  Result<CommonRes> BatchUpdateType(const Ctx& ctx,
                                    const typename Api::BatchUpdateTypeReq& req) const {
    return Done(taxonomy_->BatchUpdateType(ctx, taxonomy::TypeBatchOf(req)));
  }

 private:
  const std::shared_ptr<const biz::TaxonomyUseCase> taxonomy_;
};

}  // namespace lr::service
