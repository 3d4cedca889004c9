// The duplicate rules of the video and person collection settings, as the catalogue forms apply
// them.
#pragma once

#include <cstdint>
#include <vector>

#include "common/base/ctx.h"
#include "internal/repo/system_config_repo.h"

namespace lr::biz {

// What a new video is compared on, besides its name and site.
inline constexpr int32_t kVideoRuleCategory = 1;
inline constexpr int32_t kVideoRuleActors = 2;
inline constexpr int32_t kVideoRuleDirectors = 3;
inline constexpr int32_t kVideoRuleYear = 4;
inline constexpr int32_t kVideoRuleArea = 5;
inline constexpr int32_t kVideoRuleLanguage = 6;
// What a person is compared on, besides its name and site.
inline constexpr int32_t kPersonRuleCategory = 1;
inline constexpr int32_t kPersonRuleGender = 2;

// The rules of setting kind 7: [0, 2, 3] without a repository or a readable row, the stored list
// otherwise (empty for a document that is not JSON).
std::vector<int32_t> VideoPutInRules(const Ctx& ctx, const repo::SystemConfigRepo* system);

// The person collection setting of kind 10; empty without a readable row.
struct PersonSetting {
  std::vector<int32_t> put_rule;
  int32_t sync_cover = 0;
};
PersonSetting PersonConf(const Ctx& ctx, const repo::SystemConfigRepo* system);

}  // namespace lr::biz
