// The person library import: the records of the library file a site lacks become its persons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "internal/global/platform_state.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/system_config_repo.h"

namespace lr::biz {

class VideoPersonImportUseCase final {
 public:
  // library: the file's path, relative to the working folder.
  VideoPersonImportUseCase(std::shared_ptr<const repo::PersonRepo> person_repo,
                           std::shared_ptr<const repo::SystemConfigRepo> system_repo,
                           std::string library = "./share/file/celebrities.json",
                           std::shared_ptr<const global::PlatformState> platform =
                               std::make_shared<global::PlatformState>());

  // Every record the site lacks, added in one batch on contexts of its own: no file 400
  // "影人库不存在", unreadable 500, a locked database 408 "正在导入中，请稍候再试".
  Error ImportPerson(const Ctx& ctx, int64_t site_id) const;

 private:
  const std::shared_ptr<const repo::PersonRepo> person_repo_;
  const std::shared_ptr<const repo::SystemConfigRepo> system_repo_;
  const std::string library_;
  const std::shared_ptr<const global::PlatformState> platform_;  // the cover service's address
};

}  // namespace lr::biz
