// Browsing a source's seed site: its categories (with the source's bindings, or grouped for
// choosing one) and one page of its films with what the site already holds.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/collect_usecase.h"
#include "internal/util/collectjson/collect_lists.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr const char* kNoSource = "采集资源点不存在";
constexpr const char* kKindsUnreadable = "获取采集资源点分类绑定数据解析失败";

// Bindings that do not decode are logged and count as none, so browsing goes on without them.
// Kinds are treated more strictly: the callers end the request when those do not decode.
std::vector<collectjson::CategoryBind> Binds(const Ctx& ctx, const model::Collect& row) {
  auto binds = collectjson::DecodeBinds(row.category_bind);
  if (!binds.ok()) {
    log::Warn(ctx, "err", binds.error());
    return {};
  }
  return std::move(*binds);
}

void LogStatus(const Ctx& ctx, long status) {
  log::Warn(ctx, "msg", "请求返回状态码：" + std::to_string(status));
}

// What a step answers when the overview's reply fails; the transport's failure is answered alike.
struct OverviewAnswers {
  // The answers are passed in because the callers differ: a bad status is a SystemErr for
  // GetSourceCategory but a RequestParamErr for GetSeedCategory.
  Error status;
  Error unreadable;
  Error undecodable;
};

// Logs a failed overview and gives the step's answer; none for a good one.
Error OverviewFailure(const Ctx& ctx, const SeedOverview& overview, const OverviewAnswers& a) {
  // An outcome without a case here would leave the switch and be answered as success, so a new one
  // needs its own case.
  switch (overview.outcome) {
    case SeedOverview::Outcome::kRefused:
      // The refusal's own error goes to the caller unchanged, where a transport failure is
      // replaced by the general kSeedFailed text.
      return overview.error;
    case SeedOverview::Outcome::kTransport:
      log::Warn(ctx, "err", overview.error);
      return xerror::SystemErr.ErrWithMsg(kSeedFailed);
    case SeedOverview::Outcome::kStatus:
      LogStatus(ctx, overview.status);
      return a.status;
    case SeedOverview::Outcome::kUnreadable:
      log::Warn(ctx, "err", overview.error);
      return a.unreadable;
    case SeedOverview::Outcome::kUndecodable:
      log::Warn(ctx, "err", overview.error);
      return a.undecodable;
    case SeedOverview::Outcome::kOk:
      break;
  }
  // An empty Error tests false, which lets the callers' if (Error failed = ...) fall through to
  // the reply.
  return {};
}

}  // namespace

const SeedSiteLimits& CollectUseCase::SeedLimits() const {
  // The function returns a reference, so the fallback has to outlive the call; a local static is
  // built once, on first use, and stays.
  static const SeedSiteLimits kDefault;
  return deps_.harvester != nullptr ? deps_.harvester->SeedLimits() : kDefault;
}

// Works in two modes. With a collect_id, the stored row replaces the address, key and kinds of the
// query and supplies the bindings. With collect_id 0 the query's own values are used and there are
// no bindings, so no stored source is needed.
Result<SeedCategoryBinds> CollectUseCase::GetSourceCategory(
    const Ctx& ctx, const SourceCategoryQuery& query) const {
  std::string addr = query.addr;
  std::string key = query.key;
  std::vector<int32_t> kinds = query.file_type_list;
  std::vector<collectjson::CategoryBind> binds;
  if (query.collect_id != 0) {
    auto row = deps_.collect_repo->GetCollect(ctx, {.id = query.collect_id});
    if (!row.ok()) return xerror::ResourceNotFound.ErrWithMsg(kNoSource);
    auto stored = collectjson::DecodeInts(row->video_resource_type);
    // Only text that does not decode stops here. An empty list of kinds still goes on to the
    // request, while GetSeedFilmSource refuses it.
    if (!stored.ok()) {
      log::Warn(ctx, "err", stored.error());
      return xerror::SystemErr.ErrWithMsg(kKindsUnreadable);
    }
    addr = row->collect_addr;
    key = row->seed_key;
    kinds = std::move(*stored);
    binds = Binds(ctx, *row);
  }
  const CategoryBindMap map(binds);
  // Failures come back inside the overview rather than as a Result, so its reply may be read only
  // after OverviewFailure has returned none.
  const SeedOverview overview =
      FetchSeedOverview(ctx, SeedUrl::Make(addr, kSeedOverviewPath, kinds, key), SeedLimits());
  if (Error failed = OverviewFailure(
          ctx, overview,
          {.status = xerror::SystemErr.ErrWithMsg("获取种源数据失败，请检查采集地址是否正确"),
           .unreadable = xerror::SystemErr.ErrWithMsg("解析数据失败"),
           .undecodable = xerror::SystemErr.ErrWithMsg("解析数据失败")})) {
    return failed;
  }
  SeedCategoryBinds out;
  // Each reply entry gives one row, in reply order and without merging: a category with three
  // sub-categories appears three times, each time with the same site category.
  for (const auto& e : overview.reply.film_overview_list) {
    CategoryBind& b = out.emplace_back();
    b.origin_category = e.film_category;
    b.origin_sub_category = e.film_sub_category;
    b.site_category_id = map.Category(e.film_category);
    b.site_category = map.CategoryName(e.film_category);
    // The lookup takes both names, so a sub-category is resolved within its category and not by
    // its own name alone.
    b.site_sub_category_id = map.SubCategory(e.film_category, e.film_sub_category);
    b.site_sub_category = map.SubCategoryName(e.film_category, e.film_sub_category);
    b.num = static_cast<int32_t>(DecimalOrZero(e.film_count));
  }
  return out;
}

Result<std::vector<SeedCategoryGroup>> CollectUseCase::GetSeedCategory(const Ctx& ctx,
                                                                       int64_t collect_id) const {
  auto row = deps_.collect_repo->GetCollect(ctx, {.id = collect_id});
  if (!row.ok()) return xerror::ResourceNotFound.ErrWithMsg(kNoSource);
  auto kinds = collectjson::DecodeInts(row->video_resource_type);
  if (!kinds.ok()) {
    log::Warn(ctx, "err", kinds.error());
    return xerror::SystemErr.ErrWithMsg(kKindsUnreadable);
  }
  const SeedOverview overview = FetchSeedOverview(
      ctx, SeedUrl::Make(row->collect_addr, kSeedOverviewPath, *kinds, row->seed_key),
      SeedLimits());
  if (Error failed = OverviewFailure(
          ctx, overview,
          {.status = xerror::RequestParamErr.ErrWithMsg("请求接口失败，请检查接口地址是否正确"),
           .unreadable = xerror::SystemErr.ErrWithMsg("读取数据失败"),
           .undecodable = xerror::SystemErr.ErrWithMsg("解析数据失败")})) {
    return failed;
  }
  // Categories in the order first met; their sub-categories in reply order.
  std::vector<SeedCategoryGroup> out;
  // Holds positions in out rather than pointers, because push_back may move the groups to new
  // memory.
  std::unordered_map<std::string, size_t> by_name;
  for (const auto& e : overview.reply.film_overview_list) {
    // out.size() is the index the next push_back will fill, and try_emplace keeps the old index
    // for a known name. Entries (A,x), (B,y), (A,z) store A as 0 and B as 1; the third finds A
    // again, which gives A with x and z, then B with y.
    auto [at, added] = by_name.try_emplace(e.film_category, out.size());
    if (added) out.push_back({.category = e.film_category, .sub_categories = {}});
    out[at->second].sub_categories.push_back(e.film_sub_category);
  }
  return out;
}

Result<SeedFilmPage> CollectUseCase::GetSeedFilmSource(const Ctx& ctx,
                                                       const SeedFilmQuery& query) const {
  auto row = deps_.collect_repo->GetCollect(ctx, {.id = query.collect_id});
  if (!row.ok()) return xerror::ResourceNotFound.ErrWithMsg(kNoSource);
  auto kinds = collectjson::DecodeInts(row->video_resource_type);
  if (!kinds.ok() || kinds->empty()) {
    return xerror::RequestParamErr.ErrWithMsg("采集视频资源类型不正确，请检查采集配置");
  }
  SeedUrl url = SeedUrl::Make(row->collect_addr, kSeedCollectingPath, *kinds, row->seed_key);
  // An empty filter adds no parameter at all, so it does not narrow the list.
  if (!query.category.empty()) url.Add("film_category", query.category);
  if (!query.sub_category.empty()) url.Add("film_sub_category", query.sub_category);
  if (!query.video_name.empty()) url.Add("search_keyword", query.video_name);
  // These are the order keys CollectConfirm uses too, so the operator browses in the order in
  // which a harvest requests the films.
  url.AddRaw("order", "update_time").AddRaw("sort", "desc");
  auto page = CollectFilmList(ctx, url, query.offset, query.limit, SeedLimits());
  if (!page.ok()) {
    // Logged first, since TakeError below may leave the page without its error.
    log::Warn(ctx, "err", page.error());
    if (IsRefusedSeedAddress(page.error())) return page.TakeError();
    return xerror::SystemErr.ErrWithMsg(kSeedFailed);
  }
  const CategoryBindMap map(Binds(ctx, *row));
  SeedFilmPage out;
  // This is the seed site's count for the whole query, not the length of this page; CollectConfirm
  // reads the same field from a request for one film.
  out.total = page->total;
  for (const auto& f : page->file_list) {
    SeedFilmView& s = out.list.emplace_back();
    s.film_id = f.file_id;
    s.name = f.film_name;
    s.category = f.film_category;
    s.sub_category = f.film_sub_category;
    s.update_time = f.film_update_time;
    const int64_t categ = map.Category(f.film_category);
    const int64_t sub = map.SubCategory(f.film_category, f.film_sub_category);
    // One bound level is enough: category id 5 with sub-category id 0 counts as bound.
    s.is_bind_category = categ != 0 || sub != 0;
    repo::GetVideoInfoCmd cmd;
    cmd.name = f.film_name;
    cmd.categ_id = categ;
    cmd.subcateg_id = sub;
    cmd.site_id = row->site_id;
    // Asked once per film, with the site's bound ids rather than the seed site's category names,
    // so a page of 20 films makes 20 repository calls.
    s.is_collect = deps_.video_repo->VideoIsExist(ctx, cmd);
  }
  return out;
}

}  // namespace lr::biz
