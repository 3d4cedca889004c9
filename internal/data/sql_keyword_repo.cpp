/*
 * Stores the keywords attached to catalogue items and looks them up from either side. A write
 * replaces an item's list inside one transaction: old rows go, the owning item is looked up, and
 * its name and site are copied into each new row. Because the site is stored on the row, the two
 * reads filter on the keyword table alone. Callers get the class through the factory at the end.
 */
#include "internal/data/sql_keyword_repo.h"

#include <string>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/data/res_owner.h"
#include "internal/xerror/xerror.h"

namespace lr::data {
namespace {

// An empty answer from the lookup becomes a plain error naming the module; otherwise its result,
// found or failed, is passed on.
Result<ResOwner> OwnerOf(const query::Query& tx, const Ctx& ctx, int32_t module, int64_t id) {
  auto owner = ResOwnerOf(tx, ctx, module, id);
  if (!owner) return Error::Plain("editKeyword err: invalid module: " + std::to_string(module));
  return std::move(*owner);
}

// Both ends count as valid, so the check relies on video and role staying the lowest and highest
// module numbers.
bool ValidModule(int32_t module) {
  return module >= constant::kModuleVideo && module <= constant::kModuleRole;
}

class SqlKeywordRepo final : public repo::KeywordRepo {
 public:
  explicit SqlKeywordRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error EditKeyword(const Ctx& ctx, const repo::EditKeywordCmd& cmd) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // A fresh item has no earlier rows by the caller's word, so the delete is skipped.
      if (!cmd.fresh) {
        auto old = tx.Keyword.WithContext(ctx).Where(tx.Keyword.ResID.Eq(cmd.res_id)).Delete();
        if (old.error) return Logged(ctx, std::move(old.error));
      }
      auto owner = OwnerOf(tx, ctx, cmd.module, cmd.res_id);
      if (!owner.ok()) {
        Error e = owner.TakeError();
        // A bad module number is the caller's mistake and goes back unlogged; with a good one, a
        // missing item becomes the 404.
        if (!ValidModule(cmd.module)) return e;
        if (query::IsRecordNotFound(e)) return xerror::ResourceNotFound.ErrWithMsg("资源不存在");
        return Logged(ctx, std::move(e));
      }
      // An empty list for an item that is not fresh just clears its keywords, but the owner must
      // still exist.
      if (cmd.keywords.empty()) return Error();
      std::vector<model::Keyword> rows;
      rows.reserve(cmd.keywords.size());
      for (const auto& word : cmd.keywords) {
        model::Keyword k;
        k.module = cmd.module;
        k.res_id = cmd.res_id;
        k.res_name = owner->name;
        k.keyword = word;
        k.site_id = owner->site_id;
        rows.push_back(std::move(k));
      }
      return Logged(ctx, tx.Keyword.WithContext(ctx).Create(std::span<model::Keyword>(rows)));
    });
  }

  Result<std::vector<model::Keyword>> GetKeywordList(
      const Ctx& ctx, const repo::GetKeywordCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& k = q.Keyword;
    auto rows = k.WithContext(ctx);
    // Zero or less in a field means no filter, so a command with all three unset returns the whole
    // table, least recently updated first.
    if (cmd.res_id > 0) rows = rows.Where(k.ResID.Eq(cmd.res_id));
    if (cmd.site_id > 0) rows = rows.Where(k.SiteID.Eq(cmd.site_id));
    if (cmd.module > 0) rows = rows.Where(k.Module.Eq(static_cast<int32_t>(cmd.module)));
    auto found = rows.Order(k.UpdatedAt.Asc()).Find();
    if (!found.ok()) return Logged(ctx, found.TakeError());
    return found;
  }

  Result<std::vector<model::Keyword>> GetResByKeyword(const Ctx& ctx,
                                                      const repo::GetResCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& k = q.Keyword;
    auto rows = k.WithContext(ctx);
    // The word must match exactly; an empty one drops the condition. No order is requested, so
    // callers must not rely on one.
    if (!cmd.keyword.empty()) rows = rows.Where(k.Keyword.Eq(cmd.keyword));
    if (cmd.site_id > 0) rows = rows.Where(k.SiteID.Eq(cmd.site_id));
    if (cmd.module > 0) rows = rows.Where(k.Module.Eq(static_cast<int32_t>(cmd.module)));
    auto found = rows.Find();
    if (!found.ok()) return Logged(ctx, found.TakeError());
    return found;
  }

 private:
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::KeywordRepo> NewKeywordRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlKeywordRepo>(std::move(data));
}

}  // namespace lr::data
