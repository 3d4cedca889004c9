// The lists from which the platform configures an app: enabled sites, published page templates
// and enabled advertising libraries.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "internal/repo/advertising_repo.h"
#include "internal/repo/site_repo.h"
#include "internal/repo/template_repo.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::biz {

namespace common_api = ::api::duvevi_vovi::v1::common;

class CommonUseCase final {
 public:
  CommonUseCase(std::shared_ptr<const repo::SiteRepo> site_rep,
                std::shared_ptr<const repo::TemplateRepo> temp_rep,
                std::shared_ptr<const repo::AdvertisingRepo> adv_rep);

  // Never fails: a listing that fails (the repository has logged it) leaves its list empty.
  common_api::GetCustomContentRes GetCustomContent(const Ctx& ctx) const;

 private:
  std::shared_ptr<const repo::SiteRepo> site_rep_;
  std::shared_ptr<const repo::TemplateRepo> temp_rep_;
  std::shared_ptr<const repo::AdvertisingRepo> adv_rep_;
};

}  // namespace lr::biz
