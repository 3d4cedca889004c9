// The person category use case: each write runs in the repository's own transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/video_person_types.h"
#include "internal/repo/person_repo.h"

namespace lr::biz {

class VideoPersonCategUseCase final {
 public:
  explicit VideoPersonCategUseCase(std::shared_ptr<const repo::PersonRepo> person_repo);

  // Every matching category; each with its persons of the asked site when count is true.
  Result<std::vector<CountedPersonCateg>> ListPersonCateg(const Ctx& ctx,
                                                          const repo::GetPersonCategCmd& cmd,
                                                          bool count) const;
  // At the end of the site's list (name, status and site as given); a name the site holds is
  // "分类名称已存在".
  Error AddPersonCateg(const Ctx& ctx, model::PersonCateg row) const;
  // A positive order moves the category; otherwise a rename and status change.
  Error UpdatePersonCateg(const Ctx& ctx, const model::PersonCateg& row) const;

 private:
  const std::shared_ptr<const repo::PersonRepo> person_repo_;
};

}  // namespace lr::biz
