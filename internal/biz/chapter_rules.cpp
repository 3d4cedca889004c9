/*
 * Holds the checks and conversions that a chaptered form passes through: duplicate settings,
 * coins, text splitting and the star.
 */
#include "internal/biz/chapter_rules.h"

#include "internal/biz/settings/doc_decoder.h"
#include "internal/biz/settings/setting_docs.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

DuplicateCriteria ReadDuplicateCriteria(const repo::SystemConfigRepo& settings,
                                        int32_t settings_kind) {
  DuplicateCriteria out;
  auto row = settings.GetSystemConf(Ctx::Background(), {.config_type = settings_kind});
  if (!row.ok()) return out;
  // The rule lists of the kinds share their numbering: 1 category, 2 author.
  settings::CollectContentSetting doc;
  (void)settings::DecodeDoc(row->value, settings::kCollectAtlasDoc, &doc);  // what was read applies
  // Other rule numbers are ignored, and repeats change nothing.
  for (int32_t rule : doc.put_rule) {
    if (rule == 1) out.category = true;
    if (rule == 2) out.author = true;
  }
  return out;
}

Error CheckCoins(int32_t price_type, int64_t price) {
  if (price_type != 1 && price == 0) return xerror::RequestParamErr.ErrWithMsg("金币数不能为0");
  return Error();
}

std::vector<std::string> SplitEvery(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  // The extra round at i == size() pushes the last piece, so "a,,b" gives "a", "" and "b".
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == sep) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

Result<int32_t> StoredStar(float star) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(star >= 0.0f && star <= 5.0f)) return xerror::RequestParamErr.ErrWithMsg("无效的星级");
  // A star of 4.5 is stored as 45.
  return static_cast<int32_t>(star * 10.0f);
}

}  // namespace lr::biz
