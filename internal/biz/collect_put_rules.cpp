/*
 * Reads the stored video and person collection settings through the system config repository and
 * hands each to its caller as plain values. Both functions take the same path: without a
 * repository or a readable row they stop early with a fallback, and otherwise they decode the
 * row's value into a local setting. They share no state, so each call reads the repository again.
 */
#include "internal/biz/collect_put_rules.h"

#include "internal/biz/settings/doc_decoder.h"
#include "internal/biz/settings/setting_docs.h"
#include "internal/biz/settings/setting_kinds.h"

namespace lr::biz {
namespace {

// These readers take a key in any letter case, as the general JSON reading does.
constexpr auto kAnyCase = settings::KeyCase::kAny;

}  // namespace

std::vector<int32_t> VideoPutInRules(const Ctx& ctx, const repo::SystemConfigRepo* system) {
  if (system == nullptr) return {0, 2, 3};
  auto row = system->GetSystemConf(ctx, {.id = 0, .config_type = settings::kCollectVideoConf});
  if (!row.ok()) return {0, 2, 3};
  settings::CollectVideoSetting set;
  if (settings::DecodeDoc(row->value, settings::kCollectVideoDoc, &set, kAnyCase)) return {};
  return set.put_rule;
}

PersonSetting PersonConf(const Ctx& ctx, const repo::SystemConfigRepo* system) {
  PersonSetting out;
  if (system == nullptr) return out;
  // Outside any transaction the request holds.
  const Ctx own = Ctx::Background().WithTrace(ctx.trace_id(), ctx.span_id());
  auto row = system->GetSystemConf(own, {.id = 0, .config_type = settings::kCollectPersonConf});
  if (!row.ok()) return out;
  settings::CollectPersonSetting set;
  // Fields reach out only after a full decode, so a document that fails midway gives no rules and
  // sync_cover 0, just like a missing row.
  if (settings::DecodeDoc(row->value, settings::kCollectPersonDoc, &set, kAnyCase)) return out;
  out.put_rule = std::move(set.put_rule);
  out.sync_cover = set.sync_cover;
  return out;
}

}  // namespace lr::biz
