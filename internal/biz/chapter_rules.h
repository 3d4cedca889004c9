// The rules that the chaptered content kinds (atlases, articles) share, over a small description
// of the module: its number, its settings kind and its texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/system_config_repo.h"

namespace lr::biz {

struct ContentModule {
  int32_t module = 0;
  int32_t settings_kind = 0;        // the collection settings that hold the duplicate rule
  const char* exists = "";          // a duplicate by the duplicate rule
  const char* update_missing = "";  // the atlas or an album of an update's album links is gone
};

// Which criteria the duplicate rule adds to the site and the exact name.
struct DuplicateCriteria {
  bool category = false;
  bool author = false;
};

// Reads the module's collection settings outside any transaction (a fresh context); a failed
// read, a missing setting and an unreadable value add no criterion.
DuplicateCriteria ReadDuplicateCriteria(const repo::SystemConfigRepo& settings,
                                        const ContentModule& m);

// "金币数不能为0" unless the price type is free (1) or the price above 0.
Error CheckCoins(int32_t price_type, int64_t price);

// The text split at every sep, no trimming; empty pieces stay (an empty text is one piece).
std::vector<std::string> SplitEvery(const std::string& text, char sep);

// The stored star: 0 to 5 times ten in single precision, truncated; "无效的星级" otherwise.
Result<int32_t> StoredStar(float star);

}  // namespace lr::biz
