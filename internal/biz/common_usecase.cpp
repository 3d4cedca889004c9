#include "internal/biz/common_usecase.h"

#include <utility>

namespace lr::biz {

CommonUseCase::CommonUseCase(std::shared_ptr<const repo::SiteRepo> site_rep,
                             std::shared_ptr<const repo::TemplateRepo> temp_rep,
                             std::shared_ptr<const repo::AdvertisingRepo> adv_rep)
    : site_rep_(std::move(site_rep)),
      temp_rep_(std::move(temp_rep)),
      adv_rep_(std::move(adv_rep)) {}

common_api::GetCustomContentRes CommonUseCase::GetCustomContent(const Ctx& ctx) const {
  common_api::GetCustomContentRes res;
  repo::GetSiteCmd site_cmd;
  site_cmd.site_status = 1;
  if (auto sites = site_rep_->GetAllSiteList(ctx, site_cmd); sites.ok()) {
    for (const auto& s : *sites) {
      auto* out = res.add_sites();
      out->set_id(s.id);
      out->set_name(s.site_name);
    }
  }
  repo::GetTemplateCmd temp_cmd;
  temp_cmd.status = 1;
  temp_cmd.publish_status = 2;
  if (auto temps = temp_rep_->ListTemplate(ctx, temp_cmd); temps.ok()) {
    for (const auto& t : temps->templates) {
      auto* out = res.add_templates();
      out->set_id(t.id);
      out->set_name(t.name);
      out->set_cover("resource/images/" + t.style + ".png");
    }
  }
  repo::GetAdvertisingLibraryCmd adv_cmd;
  adv_cmd.status = 1;
  if (auto libs = adv_rep_->ListAdvertisingLibrary(ctx, adv_cmd); libs.ok()) {
    for (const auto& l : libs->libraries) {
      auto* out = res.add_advertisers();
      out->set_id(l.id);
      out->set_name(l.name);
    }
  }
  return res;
}

}  // namespace lr::biz
