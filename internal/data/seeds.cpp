/*
 * Brings tables up to date on one leased connection, and fills in the rows a fresh database needs
 * through the query layer. InitDBData expects the main tables to exist already, while BackDBInit
 * makes its own before it reads them. Existing rows are recognised by name, or for the positions
 * by a count, and are left as they are. A failed insert ends the step, and rows inserted before it
 * stay, so the next start carries on from there.
 */
#include "internal/data/seeds.h"

#include <set>
#include <string>
#include <vector>

#include "common/encrypt/digest.h"
#include "common/log/log.h"
#include "internal/constant/types.h"
#include "internal/data/migrate/keyword_index.h"
#include "internal/data/migrate/migrate.h"
#include "internal/data/query/query.h"
#include "internal/model/table_list.h"
#include "internal/util/id/drawn_ids.h"

namespace lr::data {
namespace {

struct Position {
  int64_t id;
  const char* name;
};

// The ids are fixed here instead of drawn, so a position has the same id in every database seeded
// from this list.
constexpr Position kPositions[] = {
    {1001, "推荐"},     {1002, "热门"},     {1003, "最新"},     {1004, "顶部分类"},
    {1005, "顶部专辑"}, {1006, "播放页"},   {1007, "影人详情"}, {1008, "图集首页"},
    {1009, "图集分类"}, {1010, "图集列表"}, {1011, "文章首页"}, {1012, "文章分类"},
    {1013, "文章详情"}, {1014, "影人页"},
};

constexpr std::string_view kSuperAdminName = "admin";
constexpr std::string_view kSuperAdminRole = "超级管理员";
constexpr std::string_view kTokenTable = "t_token";

}  // namespace

Error MigrateTables(db::Handle& handle, std::span<const model::TableInfo* const> tables) {
  // The lease has to outlive the migration, which works on the connection it holds.
  auto lease = handle.Acquire(Ctx::Background());
  if (!lease.ok()) return lease.TakeError();
  return migrate::Migrate(**lease, handle.dialect(), tables);
}

Error EnsureKeywordIndex(db::Handle& handle) {
  auto lease = handle.Acquire(Ctx::Background());
  if (!lease.ok()) return lease.TakeError();
  return migrate::EnsureKeywordDocs(**lease, handle.dialect(), model::TableList());
}

Error InitDBData(db::Handle& db, std::string_view admin_password) {
  const Ctx ctx = Ctx::Background();
  const query::Query q = query::Use(db);

  auto admin = q.Admin.WithContext(ctx)
                   .Select(q.Admin.ID)
                   .Where(q.Admin.Username.Eq(std::string(kSuperAdminName)))
                   .First();
  if (!admin.ok()) {
    // Only record-not-found means the account is missing. Any other failure stops here, since
    // inserting after it could meet an account that the read merely failed to see.
    if (!query::IsRecordNotFound(admin.error())) {
      lr::log::Warn(ctx, "err", admin.error());
      return admin.TakeError();
    }
    model::Admin row;
    row.username = kSuperAdminName;
    row.password = encrypt::Md5Encrypt(admin_password);
    row.role = kSuperAdminRole;
    row.status = constant::kStatusEnabled;
    // The creation and update times are stamped by the insert.
    Error e = util::WithDrawnIds([&](const auto& draw) {
      // The id is drawn inside the callback, so if the callback runs again it tries a fresh id
      // instead of the one just refused.
      row.id = draw();
      return q.Admin.WithContext(ctx).Create(&row);
    });
    if (e) {
      lr::log::Warn(ctx, "err", e);
      return e;
    }
  }

  auto live_positions = q.AdvPosition.WithContext(ctx).Count();
  // A failed count counts as none.
  if (!live_positions.ok() || *live_positions == 0) {
    std::vector<model::AdvPosition> rows;
    rows.reserve(std::size(kPositions));
    for (const Position& p : kPositions) rows.push_back({.id = p.id, .name = p.name});
    // One statement: all fourteen positions or none.
    if (Error e = q.AdvPosition.WithContext(ctx).Create(std::span<model::AdvPosition>(rows))) {
      lr::log::Warn(ctx, "err", e);
      return e;
    }
  }
  return {};
}

Error BackDBInit(db::Handle& back_db) {
  const Ctx ctx = Ctx::Background();
  if (Error e = MigrateTables(back_db, model::BackupTableList())) {
    lr::log::Warn(ctx, "err", e);
    return e;
  }
  const query::Query q = query::Use(back_db);
  std::vector<std::string> listed;
  if (Error e = q.BackTable.WithContext(ctx).Pluck(q.BackTable.TablesName, &listed)) {
    lr::log::Warn(ctx, "err", e);
    return e;
  }
  // The transparent comparison lets contains take a table name without building a std::string for
  // it.
  std::set<std::string, std::less<>> names(listed.begin(), listed.end());
  for (const model::Models& table : model::ModelsList()) {
    if (table.TableName() == kTokenTable || names.contains(table.TableName())) continue;
    model::BackTable row;
    row.tables_name = table.TableName();
    row.table_desc = table.TableComment();
    // The creation time is stamped by the insert; nothing is backed up yet.
    Error e = util::WithDrawnIds([&](const auto& draw) {
      row.id = draw();
      return q.BackTable.WithContext(ctx).Create(&row);
    });
    if (e) return e;
    // Noting the name at once keeps a table that the list held twice from being registered twice.
    names.insert(std::string(table.TableName()));
  }
  return {};
}

}  // namespace lr::data
