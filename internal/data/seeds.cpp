#include "internal/data/seeds.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "common/encrypt/digest.h"
#include "common/log/log.h"
#include "internal/data/gen/model/table_list.h"
#include "internal/data/migrate/migrate.h"
#include "internal/util/id/id10.h"

namespace lr::data {
namespace {

constexpr std::string_view kFirstLiveAdminByName =
    "SELECT f_id FROM t_admin WHERE f_username = ? AND f_deleted_at = 0 ORDER BY f_id LIMIT 1";

constexpr std::string_view kInsertAdmin =
    "INSERT INTO t_admin (f_id, f_username, f_password, f_role, f_last_ip, f_last_addr, "
    "f_status, f_remark, f_last_login_time, f_created_at, f_updated_at, f_deleted_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr std::string_view kCountLivePositions =
    "SELECT COUNT(*) FROM t_adv_position WHERE f_deleted_at = 0";

// The fourteen positions go in one statement: all of them or none.
constexpr std::string_view kInsertPositions =
    "INSERT INTO t_adv_position (f_id, f_name, f_created_at, f_updated_at, f_deleted_at) VALUES "
    "(?, ?, ?, ?, ?), (?, ?, ?, ?, ?), (?, ?, ?, ?, ?), (?, ?, ?, ?, ?), (?, ?, ?, ?, ?), "
    "(?, ?, ?, ?, ?), (?, ?, ?, ?, ?), (?, ?, ?, ?, ?), (?, ?, ?, ?, ?), (?, ?, ?, ?, ?), "
    "(?, ?, ?, ?, ?), (?, ?, ?, ?, ?), (?, ?, ?, ?, ?), (?, ?, ?, ?, ?)";

constexpr std::string_view kBackTableNames = "SELECT f_tables_name FROM t_back_table";

constexpr std::string_view kInsertBackTable =
    "INSERT INTO t_back_table (f_id, f_tables_name, f_table_desc, f_back_time, f_created_at) "
    "VALUES (?, ?, ?, ?, ?)";

struct Position {
  int64_t id;
  const char* name;
};

constexpr Position kPositions[] = {
    {1001, "推荐"},     {1002, "热门"},     {1003, "最新"},     {1004, "顶部分类"},
    {1005, "顶部专辑"}, {1006, "播放页"},   {1007, "影人详情"}, {1008, "图集首页"},
    {1009, "图集分类"}, {1010, "图集列表"}, {1011, "文章首页"}, {1012, "文章分类"},
    {1013, "文章详情"}, {1014, "影人页"},
};

constexpr std::string_view kSuperAdminName = "admin";
constexpr std::string_view kSuperAdminRole = "超级管理员";
constexpr std::string_view kTokenTable = "t_token";

// A drawn identifier can meet an existing row's key; a few fresh draws settle it.
constexpr int kIdDraws = 5;

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Runs an insert whose first value is a drawn identifier, drawing again on a key clash.
Error InsertWithDrawnId(db::Handle& db, const Ctx& ctx, std::string_view sql,
                        std::vector<db::Value> args) {
  Error last;
  for (int attempt = 0; attempt < kIdDraws; ++attempt) {
    args[0] = util::GenerateId10();
    auto r = db.Exec(ctx, sql, args);
    if (r.ok()) return {};
    last = r.TakeError();
    if (last.category() != ErrCategory::kUniqueViolation) break;
  }
  return last;
}

}  // namespace

Error MigrateTables(db::Handle& handle, std::span<const model::TableInfo* const> tables) {
  auto lease = handle.Acquire(Ctx::Background());
  if (!lease.ok()) return lease.TakeError();
  return migrate::Migrate(**lease, handle.dialect(), tables);
}

Error InitDBData(db::Handle& db, std::string_view admin_password) {
  const Ctx ctx = Ctx::Background();

  auto admin = db.QueryRow(ctx, kFirstLiveAdminByName, {db::Value(std::string(kSuperAdminName))});
  if (!admin.ok()) {
    if (admin.error().category() != ErrCategory::kNotFound) {
      lr::log::Warn(ctx, "err", admin.error());
      return admin.TakeError();
    }
    const int64_t now = UnixNow();
    std::vector<db::Value> args = {
        int64_t{0},
        std::string(kSuperAdminName),
        encrypt::Md5Encrypt(admin_password),
        std::string(kSuperAdminRole),
        std::string(),  // f_last_ip
        std::string(),  // f_last_addr
        int64_t{1},     // f_status
        std::string(),  // f_remark
        int64_t{0},     // f_last_login_time
        now,
        now,
        int64_t{0},  // f_deleted_at
    };
    if (Error e = InsertWithDrawnId(db, ctx, kInsertAdmin, std::move(args))) {
      lr::log::Warn(ctx, "err", e);
      return e;
    }
  }

  int64_t live_positions = 0;  // a failed count counts as none
  if (auto count = db.Query(ctx, kCountLivePositions, {});
      count.ok() && !count->rows.empty() && !count->rows[0].empty()) {
    if (const auto* n = std::get_if<int64_t>(&count->rows[0][0])) live_positions = *n;
  }
  if (live_positions == 0) {
    const int64_t now = UnixNow();
    std::vector<db::Value> args;
    args.reserve(std::size(kPositions) * 5);
    for (const Position& p : kPositions) {
      args.emplace_back(p.id);
      args.emplace_back(std::string(p.name));
      args.emplace_back(now);
      args.emplace_back(now);
      args.emplace_back(int64_t{0});
    }
    auto r = db.Exec(ctx, kInsertPositions, args);
    if (!r.ok()) {
      lr::log::Warn(ctx, "err", r.error());
      return r.TakeError();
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
  auto listed = back_db.Query(ctx, kBackTableNames, {});
  if (!listed.ok()) {
    lr::log::Warn(ctx, "err", listed.error());
    return listed.TakeError();
  }
  std::set<std::string, std::less<>> names;
  for (const auto& row : listed->rows) {
    if (!row.empty()) {
      if (const auto* s = std::get_if<std::string>(&row[0])) names.insert(*s);
    }
  }
  for (const model::Models& table : model::ModelsList()) {
    if (table.TableName() == kTokenTable || names.contains(table.TableName())) continue;
    std::vector<db::Value> args = {
        int64_t{0}, std::string(table.TableName()), std::string(table.TableComment()),
        int64_t{0},  // f_back_time
        UnixNow(),
    };
    if (Error e = InsertWithDrawnId(back_db, ctx, kInsertBackTable, std::move(args))) return e;
    names.insert(std::string(table.TableName()));
  }
  return {};
}

}  // namespace lr::data
