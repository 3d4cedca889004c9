/*
 * Stores sites in SQL and keeps them in one display order, with the highest order first in both
 * lists. Methods get their query handle from the context through Root, so a call made inside a
 * transaction takes part in it. Adding and moving both read the current order and then write,
 * which must happen under the lock of LockSites: Move takes that lock itself, while AddSite leaves
 * it to the caller. GetResCount stands outside the class and counts content rows of a site;
 * DeleteSite uses it to refuse a site that still has enabled content.
 */
#include "internal/data/sql_site_repo.h"

#include <string>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/content_table.h"
#include "internal/data/ordered_scope.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/data/rule_lock.h"
#include "internal/data/status_switch.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"

namespace lr::data {
namespace {

// Page size for GetSiteList when the caller gives none; GetAllSiteList does not use it.
constexpr int64_t kDefaultLimit = 500;

// The four filters both site lists share.
query::SiteDo Filtered(const query::Query& q, const Ctx& ctx, const repo::GetSiteCmd& cmd) {
  const auto& s = q.Site;
  auto rows = s.WithContext(ctx);
  // A zero or empty filter adds no condition, so status 0 with site 7 looks for site 7 in whatever
  // status it has.
  if (cmd.site_status > 0) rows = rows.Where(s.Status.Eq(cmd.site_status));
  if (!cmd.site_keyword.empty()) rows = rows.Where(s.SiteName.Like("%" + cmd.site_keyword + "%"));
  if (cmd.site_id > 0) rows = rows.Where(s.ID.Eq(cmd.site_id));
  if (cmd.site_type > 0) rows = rows.Where(s.Type.Eq(cmd.site_type));
  return rows.Order(s.Order.Desc());
}

// The scope has no filter, so sites of every type and status share a single order sequence.
OrderedScope<model::Site> AllSites(const query::Query& q, const Ctx& ctx) {
  return OrderedScope<model::Site>(q.Site.WithContext(ctx), q.Site.Order);
}

class SqlSiteRepo final : public repo::SiteRepo {
 public:
  explicit SqlSiteRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  // Writes the chosen order and id into the caller's row, which is how the caller learns them.
  Error AddSite(const Ctx& ctx, model::Site* row) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      auto next = AllSites(tx, ctx).Next();
      if (!next.ok()) return Logged(ctx, next.TakeError());
      row->order = *next;
      // Each attempt inserts in a nested transaction, so a clash on the id undoes that attempt
      // alone and the outer transaction can go on with another draw. The held check uses Unscoped
      // because a deleted site still occupies its id; a count that fails answers "not held".
      return util::WithDrawnIds(
          [&](const auto& draw) {
            row->id = draw();
            return tx.Transaction([&](const query::Query& sp) -> Error {
              return sp.Site.WithContext(ctx).Create(row);
            });
          },
          {.held = [&](int64_t id) {
            auto n = tx.Site.WithContext(ctx).Unscoped().Where(tx.Site.ID.Eq(id)).Count();
            return n.ok() && *n > 0;
          }});
    });
  }

  // A site can go only when it is disabled and none of the three modules has enabled content for
  // it. The first module with such content ends the check with the refusal message.
  Error DeleteSite(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    for (int32_t module :
         {constant::kModuleArticle, constant::kModuleVideo, constant::kModulePicture}) {
      auto online = GetResCount(q, ctx, id, module, constant::kStatusEnabled);
      if (!online.ok()) return Logged(ctx, online.TakeError());
      if (*online > 0) {
        return xerror::OperationNotSupported.ErrWithMsg("删除失败，站点内有在线内容时不允许被删除");
      }
    }
    // The status condition is part of the delete statement, so a site that is enabled after the
    // checks above is still kept.
    auto gone = q.Site.WithContext(ctx)
                    .Where(q.Site.ID.Eq(id), q.Site.Status.Eq(constant::kStatusDisabled))
                    .Delete();
    // A failed statement is a database failure, not a refusal.
    if (gone.error) return Logged(ctx, std::move(gone.error));
    // No row matched: the site is either absent or not disabled, and both get the same refusal.
    if (gone.rows_affected == 0) return xerror::OperationNotSupported.Error();
    return {};
  }

  Result<std::vector<model::Site>> GetAllSiteList(const Ctx& ctx,
                                                  const repo::GetSiteCmd& cmd) const override {
    auto rows = Filtered(Root(ctx), ctx, cmd);
    if (cmd.offset > 0) rows = rows.Offset(cmd.offset);
    // A limit of 0 or less means no limit here, unlike in GetSiteList.
    if (cmd.limit > 0) rows = rows.Limit(cmd.limit);
    auto found = rows.Find();
    if (!found.ok()) return Logged(ctx, found.TakeError());
    return found;
  }

  Result<model::Site> GetSite(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    auto row = q.Site.WithContext(ctx).Where(q.Site.ID.Eq(id)).First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  Result<int64_t> GetSiteCount(const Ctx& ctx) const override {
    auto q = Root(ctx);
    auto n = q.Site.WithContext(ctx).Count();
    if (!n.ok()) return Logged(ctx, n.TakeError());
    return n;
  }

  Result<repo::SiteList> GetSiteList(const Ctx& ctx, const repo::GetSiteCmd& cmd) const override {
    // A limit of 0 or -3 becomes 500, while 20 stays 20.
    const int64_t limit = cmd.limit < 1 ? kDefaultLimit : cmd.limit;
    auto page = Filtered(Root(ctx), ctx, cmd).FindByPage(cmd.offset, limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::SiteList{std::move(page.result), page.count};
  }

  Error UpdateSite(const Ctx& ctx, const model::Site& row) const override {
    // A positive order makes this a pure move: the other fields of the row are not written.
    // Without one, the selected columns are written and the order is left alone.
    if (row.order > 0) return Move(ctx, row.id, row.order);
    auto q = Root(ctx);
    const auto& s = q.Site;
    model::Site copy = row;
    return Logged(ctx, s.WithContext(ctx)
                           .Where(s.ID.Eq(row.id))
                           .Select(s.SiteName, s.Status, s.Introduction, s.Icon, s.IconType)
                           .Updates(&copy)
                           .error);
  }

  Error UpdateStatus(const Ctx& ctx, const repo::UpdateStatusCmd& cmd) const override {
    return SwitchStatus(Root(ctx), ctx, cmd);
  }

  // Has to run before the order is read and in the same transaction as the write, as Move does.
  Error LockSites(const Ctx& ctx) const override {
    return Logged(ctx, HoldRuleLock(ctx, Rule::kSiteLimitAndOrder));
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // A move in a transaction of its own, under the lock that adds take too. The shifted sites
  // keep their update time; the moved one's is refreshed.
  Error Move(const Ctx& ctx, int64_t id, int64_t wanted) const {
    // The lock comes before the stored order is read; otherwise another move could change that
    // order in between and the wrong sites would shift. Everything inside uses tx_ctx, since ctx
    // would lead back to a handle outside this transaction.
    return data_->ExecTx(ctx, [&](const Ctx& tx_ctx) -> Error {
      if (Error e = LockSites(tx_ctx)) return e;
      auto tx = Root(tx_ctx);
      auto moved = tx.Site.WithContext(tx_ctx).Where(tx.Site.ID.Eq(id));
      auto stored = moved.First();
      if (!stored.ok()) return Logged(tx_ctx, stored.TakeError());
      return AllSites(tx, tx_ctx)
          .Move(moved, stored->order, wanted, {.highest = true, .shift = true, .place = true});
    });
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::SiteRepo> NewSiteRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlSiteRepo>(std::move(data));
}

Result<int64_t> GetResCount(const query::Query& q, const Ctx& ctx, int64_t site_id, int32_t module,
                            int32_t status) {
  // The outer optional is empty for an unknown module, while a failed count travels inside it as
  // the Result's own error, so the two cases stay apart.
  auto n = WithContentTable(q, module, [&](const auto& t) {
    return t.WithContext(ctx).Where(t.SiteID.Eq(site_id), t.Status.Eq(status)).Count();
  });
  if (!n) return Error::Plain("getResCount err: invalid module: " + std::to_string(module));
  return std::move(*n);
}

}  // namespace lr::data
