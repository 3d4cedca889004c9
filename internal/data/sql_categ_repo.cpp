/*
 * Stores a two-level tree of categories in one table, where a parent_id above 0 marks a
 * sub-category, and keeps the category names copied into other tables in step with it. Queries
 * start from Root, so they join the transaction the context carries, if there is one. Inserts go
 * through drawn ids. Deletes first probe for children and content, and renames push the new name
 * into the copies, each within a single transaction. The row's module picks the content table that
 * is counted or renamed.
 */
#include "internal/data/sql_categ_repo.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/content_table.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"

namespace lr::data {
namespace {

// Refusal texts handed to Guard: those up to the article one below serve DeleteCateg, and the ones
// after it serve DeleteSubCateg.
constexpr char kHasSubcateg[] = "删除失败，分类下有子类时不允许被删除";
constexpr char kCategHasVideo[] = "删除失败，分类下存在影片时不允许删除";
constexpr char kCategHasPicture[] = "删除失败，分类下存在图集时不允许删除";
constexpr char kCategHasArticle[] = "删除失败，分类下存在文章时不允许删除";
constexpr char kSubcategHasVideo[] = "删除失败，子类下有影片时不允许被删除";
constexpr char kSubcategHasPicture[] = "删除失败，子类下有图集时不允许被删除";
constexpr char kSubcategHasArticle[] = "删除失败，子类下有文章时不允许被删除";

// Rename and RenameSub return this when the module has no content table. It leaves their
// transaction as an error, so the update of the category's own row is undone with it.
Error InvalidModule(int32_t module) {
  return Error::Plain("updateCateg err: invalid module: " + std::to_string(module));
}

// A delete guard: refused when the probe finds a live row. A failed read comes back, logged
// when log is set.
template <class Do>
Error Guard(const Ctx& ctx, const Do& probe, const char* refusal, bool log = true) {
  auto hit = probe.Take();
  if (hit.ok()) return xerror::OperationNotSupported.ErrWithMsg(refusal);
  // Not found is the good answer here: nothing stands in the way of the delete.
  if (repo::IsNotFound(hit.error())) return {};
  return log ? Logged(ctx, hit.TakeError()) : hit.TakeError();
}

// Both levels share one row type and one table, so it is the parent_id checks in the methods, not
// the types, that tell them apart.
class SqlCategRepo final : public repo::CategRepo {
 public:
  explicit SqlCategRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error AddCateg(const Ctx& ctx, const model::Categ& row) const override {
    // Insert writes the drawn id into its argument, hence the copy; the caller does not learn the
    // new id from this call.
    model::Categ copy = row;
    return Logged(ctx, Insert(ctx, copy));
  }

  Error AddSubCateg(const Ctx& ctx, const model::Categ& row) const override {
    // Refused before any read: a sub-category must name a parent, and 0 or less would make the row
    // a top-level one.
    if (row.parent_id <= 0) {
      return Error::Plain("addSubCateg err: invalid parentID: " + std::to_string(row.parent_id));
    }
    auto q = Root(ctx);
    model::Categ copy = row;
    // Only an unset order is filled in. With siblings at 3 and 7 a new row given 0 gets 7, while a
    // row given 5 keeps 5.
    if (copy.order == 0) {
      // Shares the order of the highest sibling; a failed read leaves 0.
      auto max = GetCategMaxOrder(q, ctx, copy);
      if (max.ok()) copy.order = *max;
    }
    // A parent stored as NULL reads as 0: a top-level category as well.
    auto parent = ById(ctx, copy.parent_id);
    // A failed read is reported as such. A missing parent and a parent that is itself a
    // sub-category both become the same request error, which keeps the tree two levels deep.
    if (!parent.ok() && !repo::IsNotFound(parent.error())) return Logged(ctx, parent.TakeError());
    if (!parent.ok() || parent->parent_id > 0) {
      return xerror::RequestParamErr.ErrWithMsg("分类不存在");
    }
    // The parent decides the site, whatever the caller put in the row, so a new sub-category
    // starts out in its parent's site.
    copy.site_id = parent->site_id;
    return Logged(ctx, Insert(ctx, copy));
  }

  Error DeleteCateg(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    // The guards and the delete share one transaction. When several refusals apply, the order of
    // the guards decides which is shown: children first, then videos, pictures and articles.
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      if (Error e = Guard(ctx, tx.Categ.WithContext(ctx).Where(tx.Categ.ParentID.In(ids)),
                          kHasSubcateg)) {
        return e;
      }
      if (Error e = Guard(ctx, tx.Video.WithContext(ctx).Where(tx.Video.CategID.In(ids)),
                          kCategHasVideo)) {
        return e;
      }
      if (Error e = Guard(ctx, tx.Picture.WithContext(ctx).Where(tx.Picture.CategID.In(ids)),
                          kCategHasPicture, false)) {
        return e;
      }
      if (Error e = Guard(ctx, tx.Article.WithContext(ctx).Where(tx.Article.CategID.In(ids)),
                          kCategHasArticle)) {
        return e;
      }
      // The first guard has already refused if a live child was found, so the condition on the
      // parent normally adds no rows to those named by id.
      return Logged(ctx, tx.Categ.WithContext(ctx)
                             .Where(tx.Categ.ID.In(ids))
                             .Or(tx.Categ.ParentID.In(ids))
                             .Delete()
                             .error);
    });
  }

  Error DeleteSubCateg(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    // There is no level below a sub-category, so only content is probed, and through SubcategID
    // rather than CategID.
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      if (Error e = Guard(ctx, tx.Video.WithContext(ctx).Where(tx.Video.SubcategID.In(ids)),
                          kSubcategHasVideo)) {
        return e;
      }
      if (Error e = Guard(ctx, tx.Picture.WithContext(ctx).Where(tx.Picture.SubcategID.In(ids)),
                          kSubcategHasPicture)) {
        return e;
      }
      if (Error e = Guard(ctx, tx.Article.WithContext(ctx).Where(tx.Article.SubcategID.In(ids)),
                          kSubcategHasArticle)) {
        return e;
      }
      return Logged(ctx, tx.Categ.WithContext(ctx).Where(tx.Categ.ID.In(ids)).Delete().error);
    });
  }

  // The id is matched against the row's own id, not its parent column, and the level of the row
  // found is not checked.
  Result<model::Categ> GetCategByParentId(const Ctx& ctx, int64_t id) const override {
    auto row = ById(ctx, id);
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  Result<std::vector<model::Categ>> GetCategList(const Ctx& ctx,
                                                 const repo::GetCategCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& c = q.Categ;
    auto rows = c.WithContext(ctx);
    if (cmd.categ_id > 0) {
      // The either-or condition is built as a nested one so that it stays grouped. For categ_id 5
      // and status 1 the filter is (id = 5 or parent = 5) and status = 1; added flat, the later
      // conditions would bind to one arm only.
      rows = rows.Where(
          c.WithContext(ctx).Where(c.ID.Eq(cmd.categ_id)).Or(c.ParentID.Eq(cmd.categ_id)));
    }
    if (!cmd.keyword.empty()) rows = rows.Where(c.Name.Like("%" + cmd.keyword + "%"));
    if (cmd.site_id > 0) rows = rows.Where(c.SiteID.Eq(cmd.site_id));
    if (cmd.module > 0) rows = rows.Where(c.Module.Eq(cmd.module));
    if (cmd.categ_status > 0) rows = rows.Where(c.Status.Eq(cmd.categ_status));
    // Lowest order first, and among equal orders the most recently updated first.
    auto found = rows.Order(c.Order, c.UpdatedAt.Desc()).Find();
    if (!found.ok()) return Logged(ctx, found.TakeError());
    return found;
  }

  // A missing category and a module without a content table both count as 0, not as an error.
  Result<int64_t> GetCategResCount(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    auto row = q.Categ.WithContext(ctx).Where(q.Categ.ID.Eq(id)).First();
    if (!row.ok()) {
      if (repo::IsNotFound(row.error())) return int64_t{0};
      return Logged(ctx, row.TakeError());
    }
    // Content rows name both levels in separate columns, so the level picks the column: a row with
    // parent_id 0 is counted by CategID, one with parent_id 12 by SubcategID.
    const bool top = row->parent_id < 1;
    auto n = WithContentTable(q, row->module, [&](const auto& t) {
      return t.WithContext(ctx).Where(top ? t.CategID.Eq(id) : t.SubcategID.Eq(id)).Count();
    });
    // The outer value is empty when the module has no content table; the inner one holds the count
    // or the read's failure.
    if (!n) return int64_t{0};
    return std::move(*n);
  }

  // Covers both levels, as the parent is not part of the filter. It answers 1 when there are no
  // rows or the read fails, where GetCategMaxOrder gives 0 or the error.
  int64_t GetMaxOrder(const Ctx& ctx, int64_t site_id, int32_t module) const override {
    auto q = Root(ctx);
    // MAX over no rows is NULL, which the optional keeps apart from a stored 0.
    std::optional<int64_t> max;
    Error err = q.Categ.WithContext(ctx)
                    .Where(q.Categ.SiteID.Eq(site_id), q.Categ.Module.Eq(module))
                    .Select(q.Categ.Order.Max())
                    .Row()
                    .Scan(&max);
    if (err || !max) return 1;
    return *max;
  }

  Result<model::Categ> GetSubCateg(const Ctx& ctx, int64_t id) const override {
    auto row = ById(ctx, id);
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  Result<std::vector<model::Categ>> GetSubCategByCategId(const Ctx& ctx,
                                                         int64_t categ_id) const override {
    auto q = Root(ctx);
    // Highest order first, the reverse of GetCategList. The parent itself is not looked up, so an
    // unknown id gives an empty list.
    auto rows = q.Categ.WithContext(ctx)
                    .Where(q.Categ.ParentID.Eq(categ_id))
                    .Order(q.Categ.Order.Desc())
                    .Find();
    if (!rows.ok()) return Logged(ctx, rows.TakeError());
    return rows;
  }

  Result<bool> IsCateg(const Ctx& ctx, int64_t id) const override {
    auto row = ById(ctx, id);
    if (!row.ok()) return Logged(ctx, row.TakeError());
    // Only a row that was found gets a yes or no; a missing one has already returned as an error.
    return row->parent_id <= 0;
  }

  // Also writes the position, which UpdateCategAll leaves as stored.
  Error UpdateCateg(const Ctx& ctx, const model::Categ& row) const override {
    return Rename(ctx, row, true);
  }

  Error UpdateCategAll(const Ctx& ctx, const model::Categ& row) const override {
    return Rename(ctx, row, false);
  }

  // Goes through the same helper as UpdateSubCategAll, so both write the same columns.
  Error UpdateSubCateg(const Ctx& ctx, const model::Categ& row) const override {
    return RenameSub(ctx, row);
  }

  Error UpdateSubCategAll(const Ctx& ctx, const model::Categ& row) const override {
    return RenameSub(ctx, row);
  }

  // Failures come back unlogged, not found included, whereas GetSubCateg logs them.
  Result<model::Categ> GetCateg(const Ctx& ctx, int64_t id) const override { return ById(ctx, id); }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // Under a drawn id, drawn again while a row holds it.
  Error Insert(const Ctx& ctx, model::Categ& row) const {
    auto q = Root(ctx);
    // Each attempt inserts in a transaction of its own, so a failed one is undone before another
    // id is tried.
    return util::WithDrawnIds(
        [&](const auto& draw) {
          row.id = draw();
          return q.Transaction([&](const query::Query& tx) -> Error {
            return tx.Categ.WithContext(ctx).Create(&row);
          });
        },
        {.held = [&](int64_t id) {
          // Unscoped makes soft-deleted rows count too, since their ids are still taken in the
          // table. A failed count reads as not held.
          auto n = q.Categ.WithContext(ctx).Unscoped().Where(q.Categ.ID.Eq(id)).Count();
          return n.ok() && *n > 0;
        }});
  }

  // Finds a row of either level. Nothing is logged here, so each caller decides whether a missing
  // row is a failure.
  Result<model::Categ> ById(const Ctx& ctx, int64_t id) const {
    auto q = Root(ctx);
    return q.Categ.WithContext(ctx).Where(q.Categ.ID.Eq(id)).First();
  }

  // A top-level row: its own columns, then the name copies in its types and its content rows.
  // The content rows keep their update time; the types' is refreshed.
  Error Rename(const Ctx& ctx, const model::Categ& row, bool with_position) const {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      const auto& c = tx.Categ;
      model::Categ copy = row;
      auto target = c.WithContext(ctx).Where(c.ID.Eq(row.id));
      // Only the selected columns are written, so a rename cannot move a category to another site,
      // module or parent, whatever the row passed in holds.
      auto own = with_position ? target.Select(c.Name, c.Order, c.Status, c.Position, c.Cover)
                               : target.Select(c.Name, c.Order, c.Status, c.Cover);
      if (Error e = own.Updates(&copy).error) return Logged(ctx, std::move(e));
      if (Error e = tx.Types.WithContext(ctx)
                        .Where(tx.Types.CategID.Eq(row.id))
                        .Update(tx.Types.CategName, row.name)
                        .error) {
        return Logged(ctx, std::move(e));
      }
      // The module is taken from the row passed in, not from the stored one, so the caller has to
      // set it to the category's real module for the right copies to be renamed.
      auto copied = WithContentTable(tx, row.module, [&](const auto& t) {
        return t.WithContext(ctx).Where(t.CategID.Eq(row.id)).Update(t.CategName, row.name).error;
      });
      // Returned from within the transaction, so the updates made above are rolled back.
      if (!copied) return InvalidModule(row.module);
      return Logged(ctx, std::move(*copied));
    });
  }

  // A sub-category: its own columns, then the name copies in its module's content rows.
  Error RenameSub(const Ctx& ctx, const model::Categ& row) const {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      const auto& c = tx.Categ;
      model::Categ copy = row;
      // Position is written on every call and the cover not at all, unlike in Rename.
      if (Error e = c.WithContext(ctx)
                        .Where(c.ID.Eq(row.id))
                        .Select(c.Name, c.Position, c.Status, c.Order)
                        .Updates(&copy)
                        .error) {
        return Logged(ctx, std::move(e));
      }
      // Only content rows are renamed here; Types rows are left alone. As in Rename, the module
      // comes from the row passed in.
      auto copied = WithContentTable(tx, row.module, [&](const auto& t) {
        return t.WithContext(ctx)
            .Where(t.SubcategID.Eq(row.id))
            .Update(t.SubcategName, row.name)
            .error;
      });
      if (!copied) return InvalidModule(row.module);
      return Logged(ctx, std::move(*copied));
    });
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::CategRepo> NewCategRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlCategRepo>(std::move(data));
}

Result<int64_t> GetCategMaxOrder(const query::Query& q, const Ctx& ctx, const model::Categ& row) {
  const auto& c = q.Categ;
  auto rows = c.WithContext(ctx).Where(c.Module.Eq(row.module));
  // A row with parent_id 0 and site 3 is measured against the module's rows in site 3,
  // sub-categories included; one with parent_id 12 only against the children of 12.
  rows = row.parent_id <= 0 ? rows.Where(c.SiteID.Eq(row.site_id))
                            : rows.Where(c.ParentID.Eq(row.parent_id));
  std::optional<int64_t> max;
  // With no rows MAX gives NULL, the optional stays empty and the result is 0.
  if (Error e = rows.Select(c.Order.Max()).Row().Scan(&max)) return e;
  return max.value_or(0);
}

}  // namespace lr::data
