/*
 * Runs three independent listings one after another, each narrowed to items in use, and reduces
 * their rows to the short entries the platform needs. The ok() test around each step lets a failed
 * listing be skipped while the later ones still run.
 */
#include "internal/biz/common_usecase.h"

#include <utility>

#include "internal/constant/types.h"

namespace lr::biz {

CommonUseCase::CommonUseCase(std::shared_ptr<const repo::SiteRepo> site_rep,
                             std::shared_ptr<const repo::TemplateRepo> temp_rep,
                             std::shared_ptr<const repo::AdvertisingRepo> adv_rep)
    : site_rep_(std::move(site_rep)),
      temp_rep_(std::move(temp_rep)),
      adv_rep_(std::move(adv_rep)) {}

CustomContent CommonUseCase::GetCustomContent(const Ctx& ctx) const {
  CustomContent content;
  repo::GetSiteCmd site_cmd;
  site_cmd.site_status = constant::kStatusEnabled;
  if (auto sites = site_rep_->GetAllSiteList(ctx, site_cmd); sites.ok()) {
    // The listing is a local that ends with this if, so its names can be moved out instead of
    // copied.
    for (auto& s : *sites) content.sites.push_back({.id = s.id, .name = std::move(s.site_name)});
  }
  repo::GetTemplateCmd temp_cmd;
  temp_cmd.status = repo::kTemplateInUse;
  temp_cmd.publish_status = repo::kTemplatePublished;
  if (auto temps = temp_rep_->ListTemplate(ctx, temp_cmd); temps.ok()) {
    for (auto& t : temps->templates) {
      // The cover path is built from the style alone: style "blue" gives
      // "resource/images/blue.png".
      content.templates.push_back(
          {.id = t.id, .name = std::move(t.name), .cover = "resource/images/" + t.style + ".png"});
    }
  }
  repo::GetAdvertisingLibraryCmd adv_cmd;
  adv_cmd.status = constant::kStatusEnabled;
  if (auto libs = adv_rep_->ListAdvertisingLibrary(ctx, adv_cmd); libs.ok()) {
    for (auto& l : libs->libraries) {
      content.advertisers.push_back({.id = l.id, .name = std::move(l.name)});
    }
  }
  return content;
}

}  // namespace lr::biz
