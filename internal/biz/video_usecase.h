// The video use case: one instance, made at start-up, behind the video services (catalogue,
// taxonomy, persons and roles). Its operations take the request messages and answer the reply
// messages; every row they hand to a shared repository carries module 1. The operations live in
// one source file per group (video_categ_usecase.cpp, video_type_usecase.cpp, ...).
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/categ_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"
#include "internal/repo/video_repo.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/categ.pb.h"
#include "lumenreel/v1/content/video/type.pb.h"

namespace lr::biz {

namespace common_api = ::api::duvevi_vovi::v1::common;
namespace categ_api = ::api::duvevi_vovi::v1::content::video::categ;
namespace type_api = ::api::duvevi_vovi::v1::content::video::type;

// What the use case works with, taken once at start-up; each group of operations adds the
// repositories it needs here.
struct VideoUsecaseDeps {
  std::shared_ptr<const repo::VideoRepo> video_repo;
  std::shared_ptr<const repo::CategRepo> categ_repo;
  std::shared_ptr<const repo::TypesRepo> type_repo;
  std::shared_ptr<const repo::Transactor> data;  // ExecTx
};

class VideoUsecase final {
 public:
  explicit VideoUsecase(VideoUsecaseDeps deps);

  // ---- categories and sub-categories
  // The tree with video counts; keyword keeps the rows whose name holds it, each matching
  // sub-category with its category.
  Result<categ_api::ListCategRes> ListCateg(const Ctx& ctx,
                                            const categ_api::ListCategReq& req) const;
  // Every top-level category of the site, whatever its status.
  Result<categ_api::ListAllCategRes> ListAllCateg(const Ctx& ctx,
                                                  const categ_api::ListAllCategReq& req) const;
  Result<common_api::CommonRes> AddCateg(const Ctx& ctx, const categ_api::AddCategReq& req) const;
  Result<common_api::CommonRes> UpdateCateg(const Ctx& ctx,
                                            const categ_api::UpdateCategReq& req) const;
  // In one transaction: the sub-categories of the list, then its categories with their types.
  // Ids that name no live row are skipped.
  Result<common_api::CommonRes> DelCateg(const Ctx& ctx, const categ_api::DelCategReq& req) const;
  // One sub-category per comma-separated piece, each added on its own.
  Result<common_api::CommonRes> AddSubcateg(const Ctx& ctx,
                                            const categ_api::AddSubcategReq& req) const;
  Result<common_api::CommonRes> UpdateSubcateg(const Ctx& ctx,
                                               const categ_api::UpdateSubcategReq& req) const;
  // In one transaction: the marked deletes, then the sub-category and category updates. Names,
  // orders and statuses only; no types are deleted.
  Result<common_api::CommonRes> BatchUpdateCateg(const Ctx& ctx,
                                                 const categ_api::BatchUpdateCategReq& req) const;

  // ---- types
  // Types grouped by category (ascending id), each with the count of its enabled videos.
  Result<type_api::ListTypeRes> ListType(const Ctx& ctx, const type_api::ListTypeReq& req) const;
  // The enabled types of one category.
  Result<type_api::ListTypeByCategRes> ListTypeByCateg(
      const Ctx& ctx, const type_api::ListTypeByCategReq& req) const;
  // One type per comma-separated piece, each added on its own.
  Result<common_api::CommonRes> AddType(const Ctx& ctx, const type_api::AddTypeReq& req) const;
  // Name and status; the position stays.
  Result<common_api::CommonRes> UpdateType(const Ctx& ctx,
                                           const type_api::UpdateTypeReq& req) const;
  Result<common_api::CommonRes> DelType(const Ctx& ctx, const type_api::DelTypeReq& req) const;
  // In one transaction: the marked deletes, then every other item's name, position and status.
  Result<common_api::CommonRes> BatchUpdateType(const Ctx& ctx,
                                                const type_api::BatchUpdateTypeReq& req) const;

 private:
  const std::shared_ptr<const repo::VideoRepo> video_repo_;
  const std::shared_ptr<const repo::CategRepo> categ_repo_;
  const std::shared_ptr<const repo::TypesRepo> type_repo_;
  const std::shared_ptr<const repo::Transactor> data_;
};

}  // namespace lr::biz
