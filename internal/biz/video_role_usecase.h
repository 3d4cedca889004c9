// The role use case: every companion row of a role (popularity record, tag links, keyword rows)
// carries module 5.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/video_role_types.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/keyword_repo.h"
#include "internal/repo/role_repo.h"
#include "internal/repo/tag_repo.h"
#include "internal/repo/transactor.h"

namespace lr::biz {

class VideoRoleUseCase final {
 public:
  VideoRoleUseCase(std::shared_ptr<const repo::RoleRepo> role_repo,
                   std::shared_ptr<const repo::TagRepo> tag_repo,
                   std::shared_ptr<const repo::ExtraRepo> extra_repo,
                   std::shared_ptr<const repo::KeywordRepo> keyword_repo,
                   std::shared_ptr<const repo::Transactor> data);

  // The role with its tags and popularity figures over the day, week and month.
  Result<RoleView> RoleDetail(const Ctx& ctx, int64_t role_id) const;
  // In one transaction: checks in the order duplicate, star, video, person; then the row, its
  // popularity record, tag links and keyword rows.
  Error AddRole(const Ctx& ctx, const RoleForm& form) const;
  // In one transaction; an unknown role fails at the tag step and stores nothing.
  Error UpdateRole(const Ctx& ctx, const RoleForm& form) const;
  // The shared role repository (the list and delete routes call it directly).
  const repo::RoleRepo& RoleStore() const { return *role_repo_; }

 private:
  const std::shared_ptr<const repo::RoleRepo> role_repo_;
  const std::shared_ptr<const repo::TagRepo> tag_repo_;
  const std::shared_ptr<const repo::ExtraRepo> extra_repo_;
  const std::shared_ptr<const repo::KeywordRepo> keyword_repo_;
  const std::shared_ptr<const repo::Transactor> data_;
};

}  // namespace lr::biz
