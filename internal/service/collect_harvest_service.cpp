// The seed-site browsing and harvest routes of the collection service.
#include <utility>

#include "internal/service/collect_mapping.h"
#include "internal/service/collect_service.h"

namespace lr::service {
namespace {

// Serves both CollectConfirm and CollectBySeedSourceId, which take the same request type. The
// command does not record which route it came from; only the use case method called with it tells
// the two apart.
biz::HarvestCmd Harvest(const collect_api::CollectConfirmReq& req) {
  biz::HarvestCmd cmd;
  cmd.collect_id = req.collect_id();
  cmd.distribute_type = req.distribute_type();
  cmd.collect_scope = req.collect_scope();
  cmd.price_set = req.price_set();
  // The repeated fields are copied, so the command owns its lists and does not depend on the
  // request's lifetime; an empty field gives an empty list.
  cmd.coin_set.assign(req.coin_set().begin(), req.coin_set().end());
  cmd.time_type = req.time_type();
  cmd.film_id.assign(req.film_id().begin(), req.film_id().end());
  return cmd;
}

}  // namespace

Result<collect_api::SeedCategoryRes> CollectSrvService::GetSourceCategory(
    const Ctx& ctx, const collect_api::SeedCategoryReq& req) const {
  biz::SourceCategoryQuery query;
  query.addr = req.addr();
  query.key = req.key();
  query.file_type_list.assign(req.file_type_list().begin(), req.file_type_list().end());
  query.collect_id = req.collect_id();
  auto binds = use_case_->GetSourceCategory(ctx, query);
  if (!binds.ok()) return binds.TakeError();
  collect_api::SeedCategoryRes res;
  // The bindings are moved out because the local result is not read again, and add_list() appends,
  // so the reply keeps the use case's order.
  for (auto& b : *binds) FillBind(std::move(b), res.add_list());
  return res;
}

Result<collect_api::GetSeedCategoryRes> CollectSrvService::GetSeedCategory(
    const Ctx& ctx, const collect_api::GetSeedCategoryReq& req) const {
  auto groups = use_case_->GetSeedCategory(ctx, req.collect_id());
  if (!groups.ok()) return groups.TakeError();
  collect_api::GetSeedCategoryRes res;
  // Each group becomes one entry with its sub-categories nested under it. Two groups with three
  // and zero sub-categories give two entries, the second with no children, so a group without
  // sub-categories still shows.
  for (biz::SeedCategoryGroup& g : *groups) {
    collect_api::SeedCategory* group = res.add_list();
    group->set_category(std::move(g.category));
    for (std::string& sub : g.sub_categories)
      group->add_sub_category()->set_category(std::move(sub));
  }
  return res;
}

Result<collect_api::SeedSourceListRes> CollectSrvService::GetSeedSourceList(
    const Ctx& ctx, const collect_api::SeedSourceListReq& req) const {
  auto page = use_case_->GetSeedFilmSource(ctx, {.collect_id = req.collect_id(),
                                                 .category = req.category(),
                                                 .sub_category = req.sub_category(),
                                                 .video_name = req.video_name(),
                                                 .offset = req.offset(),
                                                 .limit = req.limit()});
  if (!page.ok()) return page.TakeError();
  collect_api::SeedSourceListRes res;
  // Taken from the page, not counted from the rows, so a page of 20 films can report a total of
  // 300.
  res.set_total(static_cast<int32_t>(page->total));
  for (biz::SeedFilmView& f : page->list) {
    collect_api::SeedSource* s = res.add_list();
    s->set_film_id(std::move(f.film_id));
    s->set_name(std::move(f.name));
    s->set_category(std::move(f.category));
    s->set_sub_category(std::move(f.sub_category));
    s->set_update_time(std::move(f.update_time));
    s->set_is_bind_category(f.is_bind_category);
    s->set_is_collect(f.is_collect);
  }
  return res;
}

Result<collect_api::ResponseNull> CollectSrvService::CollectConfirm(
    const Ctx& ctx, const collect_api::CollectConfirmReq& req) const {
  return Null(use_case_->CollectConfirm(ctx, Harvest(req)));
}

Result<collect_api::ResponseNull> CollectSrvService::CollectBySeedSourceId(
    const Ctx& ctx, const collect_api::CollectConfirmReq& req) const {
  return Null(use_case_->CollectFilmBySeedIds(ctx, Harvest(req)));
}

// Returns nothing itself: the reply goes to done when the use case calls back. The callback owns
// done and captures neither ctx nor req, so it does not need them to be alive when it runs. Each
// of its three paths calls done once and then ends.
void CollectSrvService::CollectProgress(const Ctx& ctx, const collect_api::CollectProgressReq& req,
                                        Then<collect_api::CollectProgressRes> done) const {
  use_case_->CollectProgress(
      ctx, req.id(),
      [done = std::move(done)](Result<std::optional<repo::HarvestProgress>> progress) {
        if (!progress.ok()) return done(progress.TakeError());
        collect_api::CollectProgressRes res;
        // No recorded progress is a normal answer, not a failure: the untouched reply reads as
        // running false with all its numbers 0.
        if (!progress->has_value()) return done(std::move(res));
        // The first star opens the Result and the second the optional, so this is valid only after
        // both checks above.
        const repo::HarvestProgress& p = **progress;
        // Running is derived from the mere presence of a progress record; page and film counts do
        // not influence it, so a record at page 5 of 5 still reports true.
        res.set_running(true);
        res.set_page(static_cast<int32_t>(p.page));
        res.set_page_total(static_cast<int32_t>(p.page_total));
        res.set_film(static_cast<int32_t>(p.film));
        res.set_film_total(static_cast<int32_t>(p.film_total));
        res.set_start_time(p.start_time);
        done(std::move(res));
      });
}

}  // namespace lr::service
