/*
 * Stores templates in SQL, with deletion in two stages. DeleteTemplate only changes the status to
 * the recycle bin, BatchRecoverTemplate changes it back to in use, and the two recycle deletes
 * issue the actual delete. Recovering and deleting act on the ids they are given whatever their
 * status, so choosing rows that are in the bin is up to the caller. Every method takes its handle
 * from the context, and a failure is logged as a warning and returned.
 */
#include "internal/data/sql_template_repo.h"

#include <string>
#include <utility>

#include "common/log/log.h"
#include "internal/data/query/query.h"

namespace lr::data {
namespace {

class SqlTemplateRepo final : public repo::TemplateRepo {
 public:
  explicit SqlTemplateRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error CreateTemplate(const Ctx& ctx, const model::Template& row) const override {
    auto q = Root(ctx);
    model::Template copy = row;
    return Logged(ctx, q.Template.WithContext(ctx).Create(&copy));
  }

  Error UpdateTemplate(const Ctx& ctx, const model::Template& row) const override {
    auto q = Root(ctx);
    // Updates gets a copy, so nothing it may set on the row reaches the caller.
    model::Template copy = row;
    return Logged(ctx,
                  q.Template.WithContext(ctx).Where(q.Template.ID.Eq(row.id)).Updates(&copy).error);
  }

  // Writes just the columns named in the map. A value of 0 is entered like any other, so
  // {kVideoSiteId: 0} sets that column to 0, whereas updating from a row takes only its non-zero
  // fields.
  Error UpdateTemplateByMap(const Ctx& ctx, int64_t id,
                            const std::map<repo::TemplateColumn, int64_t>& values) const override {
    auto q = Root(ctx);
    std::map<std::string, db::Value> sets;
    for (const auto& [column, value] : values) {
      // The column name is copied into a string because the map owns its keys.
      sets.emplace(std::string(ColumnOf(q.Template, column).ColumnName()), value);
    }
    return Logged(ctx, q.Template.WithContext(ctx).Where(q.Template.ID.Eq(id)).Updates(sets).error);
  }

  Error DeleteTemplate(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    // The row stays in the table, so GetTemplate still finds it afterwards.
    return Logged(ctx, q.Template.WithContext(ctx)
                           .Where(q.Template.ID.Eq(id))
                           .Update(q.Template.Status, repo::kTemplateInRecycleBin)
                           .error);
  }

  Result<model::Template> GetTemplate(const Ctx& ctx,
                                      const repo::GetTemplateCmd& cmd) const override {
    auto q = Root(ctx);
    auto rows = q.Template.WithContext(ctx);
    if (cmd.id != 0) rows = rows.Where(q.Template.ID.Eq(cmd.id));
    // The name must match in full here, while ListTemplate accepts it anywhere in the stored name.
    if (!cmd.name.empty()) rows = rows.Where(q.Template.Name.Eq(cmd.name));
    auto row = rows.First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  Result<repo::TemplateList> ListTemplate(const Ctx& ctx,
                                          const repo::GetTemplateCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& t = q.Template;
    auto rows = t.WithContext(ctx);
    if (cmd.id != 0) rows = rows.Where(t.ID.Eq(cmd.id));
    if (!cmd.name.empty()) rows = rows.Where(t.Name.Like("%" + cmd.name + "%"));
    // Both bounds are inclusive and apply to the update time: 100 and 200 keep rows updated at
    // exactly 100 or 200. A bound of 0 leaves that side open.
    if (cmd.start_time != 0) rows = rows.Where(t.UpdatedAt.Gte(cmd.start_time));
    if (cmd.end_time != 0) rows = rows.Where(t.UpdatedAt.Lte(cmd.end_time));
    // With status 0, templates in the recycle bin are listed too; a caller that wants only those
    // in use has to say so.
    if (cmd.status != 0) rows = rows.Where(t.Status.Eq(cmd.status));
    // The publish status picks the sort as well as the filter: published templates come by publish
    // time, the others by update time, newest first in each case.
    if (cmd.publish_status == repo::kTemplatePublished) {
      rows = rows.Where(t.PublishStatus.Eq(repo::kTemplatePublished)).Order(t.PublishTime.Desc());
    } else if (cmd.publish_status == repo::kTemplateUnpublished) {
      // Rows holding 0 count as unpublished too.
      rows = rows.Where(t.PublishStatus.Neq(repo::kTemplatePublished)).Order(t.UpdatedAt.Desc());
    } else {
      rows = rows.Order(t.UpdatedAt.Desc());
    }
    if (cmd.create_admin_id != 0) rows = rows.Where(t.CreateAdminId.Eq(cmd.create_admin_id));
    // The limit is passed on as given, with no default page size, so the caller has to set it.
    auto page = rows.FindByPage(cmd.offset, cmd.limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::TemplateList{std::move(page.result), page.count};
  }

  Error BatchRecoverTemplate(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    auto q = Root(ctx);
    // Only the status is set, so a recovered template keeps the publish status it had.
    return Logged(ctx, q.Template.WithContext(ctx)
                           .Where(q.Template.ID.In(ids))
                           .Update(q.Template.Status, repo::kTemplateInUse)
                           .error);
  }

  Error DeleteRecycleTemplate(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    return Logged(ctx, q.Template.WithContext(ctx).Where(q.Template.ID.Eq(id)).Delete().error);
  }

  Error BatchRecycleDeleteTemplate(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    auto q = Root(ctx);
    return Logged(ctx, q.Template.WithContext(ctx).Where(q.Template.ID.In(ids)).Delete().error);
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // The result refers into t, so the query that owns t must outlive its use; UpdateTemplateByMap
  // keeps q alive for that.
  static const query::Column<int64_t>& ColumnOf(const query::TemplateDesc& t,
                                                repo::TemplateColumn column) {
    // There is no default case, so compilers that check enum switches can point out a new column
    // that is not handled. The last column breaks out to the return below, which gives the
    // function a value on every path.
    switch (column) {
      case repo::TemplateColumn::kVideoSiteId:
        return t.VideoSiteId;
      case repo::TemplateColumn::kArticleSiteId:
        return t.ArticleSiteId;
      case repo::TemplateColumn::kPictureSiteId:
        return t.PictureSiteId;
      case repo::TemplateColumn::kAdvLibId:
        break;
    }
    return t.AdvLibId;
  }

  static Error Logged(const Ctx& ctx, Error err) {
    if (err) lr::log::Warn(ctx, "err", err);
    return err;
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::TemplateRepo> NewTemplateRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlTemplateRepo>(std::move(data));
}

}  // namespace lr::data
