#include "internal/biz/collect_put_rules.h"

#include "common/pbutil/plain_json.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::biz {
namespace {

constexpr int32_t kCollectVideoConf = 7;
constexpr int32_t kCollectPersonConf = 10;

using VideoSet = ::api::duvevi_vovi::v1::system::CollectVideoSet;
using PersonSet = ::api::duvevi_vovi::v1::system::CollectPersonSet;

static_assert(kVideoRuleCategory == VideoSet::category && kVideoRuleActors == VideoSet::actors &&
              kVideoRuleDirectors == VideoSet::directors && kVideoRuleYear == VideoSet::year &&
              kVideoRuleArea == VideoSet::area && kVideoRuleLanguage == VideoSet::language);
static_assert(kPersonRuleCategory == PersonSet::category && kPersonRuleGender == PersonSet::gender);

}  // namespace

std::vector<int32_t> VideoPutInRules(const Ctx& ctx, const repo::SystemConfigRepo* system) {
  if (system == nullptr) return {0, 2, 3};
  auto row = system->GetSystemConf(ctx, {.id = 0, .config_type = kCollectVideoConf});
  if (!row.ok()) return {0, 2, 3};
  VideoSet set;
  auto read = pbutil::DecodePlain(row->value, &set);
  if (!read.ok()) return {};
  return {set.put_rule().begin(), set.put_rule().end()};
}

PersonSetting PersonConf(const Ctx& ctx, const repo::SystemConfigRepo* system) {
  PersonSetting out;
  if (system == nullptr) return out;
  // Outside any transaction the request holds.
  const Ctx own = Ctx::Background().WithTrace(ctx.trace_id(), ctx.span_id());
  auto row = system->GetSystemConf(own, {.id = 0, .config_type = kCollectPersonConf});
  if (!row.ok()) return out;
  PersonSet set;
  if (!pbutil::DecodePlain(row->value, &set).ok()) return out;
  out.put_rule.assign(set.put_rule().begin(), set.put_rule().end());
  out.sync_cover = set.sync_cover();
  return out;
}

}  // namespace lr::biz
