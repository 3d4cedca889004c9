// The rules that the chaptered content kinds (atlases, articles) share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/system_config_repo.h"

namespace lr::biz {

// Which criteria the duplicate rule adds to the site and the exact name.
struct DuplicateCriteria {
  bool category = false;
  bool author = false;
};

// Reads the module's collection settings (kind 8 atlases, 9 articles) outside any transaction
// (a fresh context); a failed read, a missing setting and an unreadable value add no criterion.
DuplicateCriteria ReadDuplicateCriteria(const repo::SystemConfigRepo& settings,
                                        int32_t settings_kind);

// "金币数不能为0" unless the price type is free (1) or the price above 0.
Error CheckCoins(int32_t price_type, int64_t price);

// The text split at every sep, no trimming; empty pieces stay (an empty text is one piece).
std::vector<std::string> SplitEvery(const std::string& text, char sep);

// The stored star: 0 to 5 times ten in single precision, truncated; "无效的星级" otherwise.
Result<int32_t> StoredStar(float star);

}  // namespace lr::biz
