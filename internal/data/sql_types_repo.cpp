/*
 * Stores types, each of which belongs to a category, and the links from types to content items.
 * Links carry copies of the type's and the item's names, so a rename reaches both tables and a
 * delete takes the links along, each time in one transaction. EditResType replaces an item's links
 * after checking every type against the item's site and module. GetTypesMaxOrder is a free
 * function that runs on the query it is given, which lets AddType call it inside its own
 * transaction.
 */
#include "internal/data/sql_types_repo.h"

#include <optional>
#include <span>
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

// What a link copies of its item.
struct Resource {
  std::string name;
  int64_t site_id = 0;
};

class SqlTypesRepo final : public repo::TypesRepo {
 public:
  explicit SqlTypesRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error AddType(const Ctx& ctx, const model::Types& row) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      model::Types copy = row;
      // Order 0 asks for the last place in the category: a highest order of 7 gives 8, and an
      // empty category gives 1. Any other order is stored as given.
      if (copy.order == 0) {
        auto max = GetTypesMaxOrder(tx, ctx, copy);
        if (!max.ok()) return max.TakeError();
        copy.order = *max + 1;
      }
      // A parent stored as NULL reads as 0: a top-level category as well.
      auto categ = tx.Categ.WithContext(ctx).Where(tx.Categ.ID.Eq(copy.categ_id)).First();
      // A missing category is the caller's mistake and is answered below; other failures are the
      // database's and are logged and returned as they are.
      if (!categ.ok() && !repo::IsNotFound(categ.error())) {
        return Logged(ctx, categ.TakeError());
      }
      // Types hang only on top-level categories, so a category with a parent gets the same answer
      // as one that does not exist.
      if (!categ.ok() || categ->parent_id > 0) {
        return xerror::RequestParamErr.ErrWithMsg("分类不存在");
      }
      // The stored name always comes from the category row and overrides what the caller sent.
      copy.categ_name = categ->name;
      // The nested transaction lets a clash on the drawn id undo one attempt without losing the
      // outer transaction. The held check counts deleted types too, since their ids are still
      // occupied.
      return util::WithDrawnIds(
          [&](const auto& draw) {
            copy.id = draw();
            return tx.Transaction([&](const query::Query& sp) -> Error {
              return sp.Types.WithContext(ctx).Create(&copy);
            });
          },
          {.held = [&](int64_t id) {
            auto n = tx.Types.WithContext(ctx).Unscoped().Where(tx.Types.ID.Eq(id)).Count();
            return n.ok() && *n > 0;
          }});
    });
  }

  Error DeleteType(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // If deleting the types then fails, the transaction restores these links.
      if (Error e = tx.TypeRelation.WithContext(ctx)
                        .Where(tx.TypeRelation.TypeID.In(ids))
                        .Delete()
                        .error) {
        return Logged(ctx, std::move(e));
      }
      return tx.Types.WithContext(ctx).Where(tx.Types.ID.In(ids)).Delete().error;
    });
  }

  Error DeleteTypeByCategIds(const Ctx& ctx, const std::vector<int64_t>& categ_ids) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // The ids are collected first because links are matched by type id, not by category, and
      // once the types are deleted this lookup would no longer find them.
      std::vector<int64_t> type_ids;
      if (Error e = tx.Types.WithContext(ctx)
                        .Where(tx.Types.CategID.In(categ_ids))
                        .Pluck(tx.Types.ID, &type_ids)) {
        return Logged(ctx, std::move(e));
      }
      if (Error e = tx.TypeRelation.WithContext(ctx)
                        .Where(tx.TypeRelation.TypeID.In(type_ids))
                        .Delete()
                        .error) {
        return Logged(ctx, std::move(e));
      }
      return Logged(ctx,
                    tx.Types.WithContext(ctx).Where(tx.Types.CategID.In(categ_ids)).Delete().error);
    });
  }

  Error EditResType(const Ctx& ctx, const repo::EditResTypeCmd& cmd) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // Read first, so a missing item ends the edit before anything is changed.
      auto res = ReadResource(tx, ctx, cmd);
      if (!res.ok()) return res.TakeError();
      // Every check before the delete, so a refused set leaves the old links.
      std::vector<model::TypeRelation> links;
      links.reserve(cmd.type_ids.size());
      // Each type is looked up on its own, and the first one that is missing or belongs to another
      // site or module ends the edit with an error.
      for (int64_t type_id : cmd.type_ids) {
        auto type = tx.Types.WithContext(ctx).Where(tx.Types.ID.Eq(type_id)).First();
        if (!type.ok()) return type.TakeError();
        if (type->site_id != res->site_id) {
          return Error::Plain("typesAddRes err: types and resource do not belong to the same site");
        }
        if (type->module != cmd.module) {
          return Error::Plain(
              "typesAddRes err: types and resource do not belong to the same module");
        }
        model::TypeRelation link;
        link.module = cmd.module;
        link.res_id = cmd.res_id;
        link.res_name = res->name;
        link.type_id = type_id;
        // The name comes from the type row just read, so the copy in the link matches the table at
        // this moment.
        link.type_name = type->name;
        links.push_back(std::move(link));
      }
      // With fresh set, the caller states that the item has no links yet, and the delete is left
      // out.
      if (!cmd.fresh) {
        if (Error e = tx.TypeRelation.WithContext(ctx)
                          .Where(tx.TypeRelation.ResID.Eq(cmd.res_id))
                          .Delete()
                          .error) {
          return Logged(ctx, std::move(e));
        }
      }
      // An empty list of types just clears the links; Create is not called with nothing to insert.
      if (links.empty()) return {};
      return tx.TypeRelation.WithContext(ctx).Create(std::span<model::TypeRelation>(links));
    });
  }

  Result<std::vector<model::TypeRelation>> GetResType(const Ctx& ctx,
                                                      int64_t res_id) const override {
    auto q = Root(ctx);
    // The error goes back without being logged here, as in the other two reads below.
    return q.TypeRelation.WithContext(ctx).Where(q.TypeRelation.ResID.Eq(res_id)).Find();
  }

  Result<model::Types> GetType(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    return q.Types.WithContext(ctx).Where(q.Types.ID.Eq(id)).First();
  }

  Result<std::vector<model::Types>> GetTypeList(const Ctx& ctx,
                                                const repo::GetTypeCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& t = q.Types;
    auto rows = t.WithContext(ctx);
    if (cmd.categ_id > 0) rows = rows.Where(t.CategID.Eq(cmd.categ_id));
    if (!cmd.keyword.empty()) {
      const std::string pattern = "%" + cmd.keyword + "%";
      // The inner query puts the two name conditions in one group. Keyword "a" with site 3 means
      // (name or category name contains "a") and site 3; without the group, a match on the
      // category name would get past the site filter.
      rows =
          rows.Where(t.WithContext(ctx).Where(t.Name.Like(pattern)).Or(t.CategName.Like(pattern)));
    }
    if (cmd.site_id > 0) rows = rows.Where(t.SiteID.Eq(cmd.site_id));
    if (cmd.module > 0) rows = rows.Where(t.Module.Eq(cmd.module));
    if (cmd.type_status > 0) rows = rows.Where(t.Status.Eq(cmd.type_status));
    // Types are grouped by category and sorted by their order in it; of two with the same order,
    // the one updated last comes first.
    return rows.Order(t.CategID, t.Order, t.UpdatedAt.Desc()).Find();
  }

  // An order in the row is ignored here; UpdateTypeAll is the variant that writes it.
  Error UpdateType(const Ctx& ctx, const model::Types& row) const override {
    return Update(ctx, row, false);
  }

  Error UpdateTypeAll(const Ctx& ctx, const model::Types& row) const override {
    return Update(ctx, row, true);
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // The item's name and site from its module's table; an unknown module gives site 0 and no
  // name. A missing item is the record-not-found failure.
  static Result<Resource> ReadResource(const query::Query& tx, const Ctx& ctx,
                                       const repo::EditResTypeCmd& cmd) {
    // The lambda names its return type because its two returns, an error and a Resource, would
    // otherwise deduce to different types.
    auto read = WithContentTable(tx, cmd.module, [&](const auto& t) -> Result<Resource> {
      auto item = t.WithContext(ctx).Where(t.ID.Eq(cmd.res_id)).First();
      if (!item.ok()) return item.TakeError();
      return Resource{item->name, item->site_id};
    });
    // An unknown module is not refused here. Its site 0 then meets the site check in EditResType,
    // where a type of site 3, for instance, is turned down.
    if (!read) return Resource{};
    return std::move(*read);
  }

  // The links take the name whatever it is; the type then takes the row's non-zero fields, the
  // position only when with_order is set.
  Error Update(const Ctx& ctx, const model::Types& row, bool with_order) const {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // Callers have to pass the name even when it does not change, because it is written to the
      // links as it stands.
      if (Error e = tx.TypeRelation.WithContext(ctx)
                        .Where(tx.TypeRelation.TypeID.Eq(row.id))
                        .Update(tx.TypeRelation.TypeName, row.name)
                        .error) {
        return Logged(ctx, std::move(e));
      }
      model::Types copy = row;
      auto type = tx.Types.WithContext(ctx).Where(tx.Types.ID.Eq(row.id));
      // Omit keeps the position out of the update even when the row holds a non-zero order.
      if (!with_order) type = type.Omit(tx.Types.Order);
      return type.Updates(&copy).error;
    });
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::TypesRepo> NewTypesRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlTypesRepo>(std::move(data));
}

// Only the category id of the row is used. MAX over a category without types is NULL, which leaves
// the optional empty and gives 0, so the first type added gets order 1. A failure is returned
// without being logged.
Result<int64_t> GetTypesMaxOrder(const query::Query& q, const Ctx& ctx, const model::Types& row) {
  std::optional<int64_t> max;
  if (Error e = q.Types.WithContext(ctx)
                    .Where(q.Types.CategID.Eq(row.categ_id))
                    .Select(q.Types.Order.Max())
                    .Row()
                    .Scan(&max)) {
    return e;
  }
  return max.value_or(0);
}

}  // namespace lr::data
