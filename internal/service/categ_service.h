// The category service of a content module: each route's request becomes the taxonomy use
// case's command, and its answer the reply. The three modules' messages name their fields alike
// but for the item count; Api names the module's messages and sets that count.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_usecase.h"
#include "internal/service/taxonomy_messages.h"

namespace lr::service {

// Api is a compile-time policy: it supplies the request and reply types and a static
// SetCount(node, n) taking an int64_t count. The handlers read request fields by name, so a module
// whose message lacks such a field fails to compile when that handler is instantiated, not at run
// time.
template <class Api>
class CategService final {
  using CommonRes = taxonomy::CommonRes;

 public:
  // Takes the pointer by value and moves it in, so a caller that moves its own pointer causes no
  // extra reference count change. It must not be null.
  explicit CategService(std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
      : taxonomy_(std::move(taxonomy)) {}

  Result<typename Api::ListCategRes> ListCateg(const Ctx& ctx,
                                               const typename Api::ListCategReq& req) const {
    auto tree = taxonomy_->ListCateg(ctx, taxonomy::CategQueryOf(req));
    if (!tree.ok()) return tree.TakeError();
    // The lambda bridges the generic tree builder and the module: the builder hands over a node
    // and its count, and Api decides which field receives it.
    return taxonomy::CategTreeOf<typename Api::ListCategRes>(
        *tree, [](auto* node, int64_t n) { Api::SetCount(node, n); });
  }
  Result<typename Api::ListAllCategRes> ListAllCateg(
      const Ctx& ctx, const typename Api::ListAllCategReq& req) const {
    // The site id is the only filter, and no count setter is passed because this list is built
    // without one.
    auto rows = taxonomy_->ListAllCateg(ctx, req.site_id());
    if (!rows.ok()) return rows.TakeError();
    return taxonomy::AllCategsOf<typename Api::ListAllCategRes>(*rows);
  }
  Result<CommonRes> AddCateg(const Ctx& ctx, const typename Api::AddCategReq& req) const {
    return Done(taxonomy_->AddCateg(ctx, taxonomy::AddCategOf(req)));
  }
  Result<CommonRes> UpdateCateg(const Ctx& ctx, const typename Api::UpdateCategReq& req) const {
    return Done(taxonomy_->UpdateCateg(ctx, taxonomy::UpdateCategOf(req)));
  }
  Result<CommonRes> DelCateg(const Ctx& ctx, const typename Api::DelCategReq& req) const {
    // The use case takes a list of ids, which IdsOf makes from categ_id.
    return Done(taxonomy_->DelCateg(ctx, taxonomy::IdsOf(req.categ_id())));
  }
  Result<CommonRes> AddSubcateg(const Ctx& ctx, const typename Api::AddSubcategReq& req) const {
    return Done(taxonomy_->AddSubcateg(ctx, taxonomy::AddSubcategOf(req)));
  }
  Result<CommonRes> UpdateSubcateg(const Ctx& ctx,
                                   const typename Api::UpdateSubcategReq& req) const {
    return Done(taxonomy_->UpdateSubcateg(ctx, taxonomy::UpdateSubcategOf(req)));
  }
  Result<CommonRes> BatchUpdateCateg(const Ctx& ctx,
                                     const typename Api::BatchUpdateCategReq& req) const {
    // One command carries all the entries, and the caller gets one result for the batch.
    return Done(taxonomy_->BatchUpdateCateg(ctx, taxonomy::CategBatchOf(req)));
  }

 private:
  // Shared with whoever else holds the use case, and const so that handlers cannot replace it or
  // call its non-const methods.
  const std::shared_ptr<const biz::TaxonomyUseCase> taxonomy_;
};

}  // namespace lr::service
