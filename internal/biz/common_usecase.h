// The lists from which the platform configures an app: enabled sites, published page templates
// and enabled advertising libraries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "internal/repo/advertising_repo.h"
#include "internal/repo/site_repo.h"
#include "internal/repo/template_repo.h"

namespace lr::biz {

// One entry of the lists; only templates carry a cover.
struct CustomItem {
  int64_t id = 0;
  std::string name{};
  std::string cover{};
};

struct CustomContent {
  std::vector<CustomItem> sites;
  std::vector<CustomItem> templates;
  std::vector<CustomItem> advertisers;
};

class CommonUseCase final {
 public:
  CommonUseCase(std::shared_ptr<const repo::SiteRepo> site_rep,
                std::shared_ptr<const repo::TemplateRepo> temp_rep,
                std::shared_ptr<const repo::AdvertisingRepo> adv_rep);

  // Never fails: a listing that fails (the repository has logged it) leaves its list empty.
  CustomContent GetCustomContent(const Ctx& ctx) const;

 private:
  std::shared_ptr<const repo::SiteRepo> site_rep_;
  std::shared_ptr<const repo::TemplateRepo> temp_rep_;
  std::shared_ptr<const repo::AdvertisingRepo> adv_rep_;
};

}  // namespace lr::biz
