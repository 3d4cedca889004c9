// The Douban lookups of the video and person forms: they only read; a detail may store a cover
// file. Any gateway failure is SYSTEM_ERROR "获取资料失败，请检查接口配置".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/global/platform_state.h"
#include "internal/repo/area_repo.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/video_repo.h"

namespace lr::biz {

struct DoubanLimits;

// A film of a search, its cover under the gateway's cover address.
struct DoubanFilm {
  std::string name;
  std::string douban_id;
  std::string cover;
  std::string year;
};

// One film as a filled video form: the row's texts, the area and cover as matched and stored,
// the Douban rating as sent, persons matched in the site.
struct DoubanVideoForm {
  model::Video video;
  float score_douban = 0;
  std::vector<repo::SimplePerson> directors;
  std::vector<repo::SimplePerson> actors;
};

// A person of a search, its cover under the gateway's cover address.
struct DoubanPerson {
  std::string name;
  std::string sex;
  std::string birth;
  std::string douban_id;
  std::string cover;
};

class VideoDoubanUseCase final {
 public:
  VideoDoubanUseCase(std::shared_ptr<const repo::PersonRepo> person_repo,
                     std::shared_ptr<const repo::AreaRepo> area_repo,
                     std::shared_ptr<const repo::SystemConfigRepo> system_repo,
                     const DoubanLimits& limits,
                     std::shared_ptr<const global::PlatformState> platform =
                         std::make_shared<global::PlatformState>());

  // Films of that name.
  Result<std::vector<DoubanFilm>> VideoListByDouban(const Ctx& ctx,
                                                    const std::string& video_name) const;
  // One film with persons and area matched in the site, the cover stored locally. No film: 404
  // "影片未找到".
  Result<DoubanVideoForm> VideoDetailByDouban(const Ctx& ctx, const std::string& douban_id,
                                              int64_t site_id) const;
  // Persons of that name (at most 10 asked for).
  Result<std::vector<DoubanPerson>> PersonListByDouban(const Ctx& ctx,
                                                       const std::string& person_name) const;
  // One person as a filled person form; its picture stored locally when the gateway names one
  // or "sync_cover" is 1. No person: 404 "影人未找到".
  Result<model::Person> PersonDetailByDouban(const Ctx& ctx, const std::string& douban_id) const;

 private:
  const std::shared_ptr<const repo::PersonRepo> person_repo_;
  const std::shared_ptr<const repo::AreaRepo> area_repo_;
  const std::shared_ptr<const repo::SystemConfigRepo> system_repo_;
  const std::shared_ptr<const DoubanLimits> douban_;
  const std::shared_ptr<const global::PlatformState> platform_;  // the film-data addresses
};

}  // namespace lr::biz
