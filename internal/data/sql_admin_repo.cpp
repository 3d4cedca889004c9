/*
 * Reads and writes accounts, their tokens, their sign-in records and the first page's counts
 * through the query layer. A call takes its query root from its context, so it joins the
 * transaction the context carries and otherwise uses the main handle. The two reads made on each
 * signed-in request, TokenExist and GetAdminOne, go through caches tied to the versions of their
 * tables; the other reads go straight to the database. Tokens are hashed on the way in and on
 * lookup, so both sides must use the same digest.
 */
#include "internal/data/sql_admin_repo.h"

#include <string>
#include <utility>

#include "common/encrypt/digest.h"
#include "common/log/log.h"
#include "internal/constant/types.h"
#include "internal/data/query/query.h"
#include "internal/data/table_read_cache.h"

namespace lr::data {
namespace {

// Values kept at most: signed-in tokens, and accounts by the query that found them.
constexpr size_t kKeptTokens = 4096;
constexpr size_t kKeptAdmins = 1024;

// The account that ordinary listings never show.
constexpr char kSuperAdminName[] = "admin";
// Setting kinds the first page counts as configured: images, image domains, film data, station.
const std::vector<int32_t> kCountedConfigTypes = {constant::kImageConf, constant::kImageDomainConf,
                                                  constant::kGetMovieConf, constant::kBaseConf};

// What lasts between calls is the data root and the two caches; the rest is built afresh from each
// call's context.
class SqlAdminRepo final : public repo::AdminRepo {
 public:
  // The parameter is already moved from when the caches are built, so they take the versions from
  // data_.
  explicit SqlAdminRepo(std::shared_ptr<const Data> data)
      : data_(std::move(data)),
        tokens_(data_->MainVersions(), model::Token::kTableName, kKeptTokens),
        admins_(data_->MainVersions(), model::Admin::kTableName, kKeptAdmins) {}

  Error AddAdmin(const Ctx& ctx, const model::Admin& admin) const override {
    auto q = Root(ctx);
    // Create needs a row it can write to, so the caller's is copied; whatever the insert fills in
    // stays in the copy.
    model::Admin row = admin;
    return q.Admin.WithContext(ctx).Create(&row);
  }

  Error AddLoginRecord(const Ctx& ctx, const model::AdminLoginRecord& record) const override {
    auto q = Root(ctx);
    model::AdminLoginRecord row = record;
    return Logged(ctx, q.AdminLoginRecord.WithContext(ctx).Create(&row));
  }

  Error CreateToken(const Ctx& ctx, std::string_view token, int64_t admin_id) const override {
    auto q = Root(ctx);
    // Only the digest is stored. TokenExist compares the same SHA-256 hex, so changing one side
    // alone would make every stored token unknown.
    model::Token row{.token = encrypt::Sha256Hex(token), .admin_id = admin_id};
    return Logged(ctx, q.Token.WithContext(ctx).Create(&row));
  }

  Error DeleteAdmin(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    // Only the statement's error is looked at, so an id without an account counts as success.
    return Logged(ctx, q.Admin.WithContext(ctx).Where(q.Admin.ID.Eq(id)).Delete().error);
  }

  Error DeleteToken(const Ctx& ctx, int64_t admin_id, int64_t created_before) const override {
    auto q = Root(ctx);
    auto tokens = q.Token.WithContext(ctx);
    // One of two deletions, never both conditions together. With admin_id 7 all tokens of account
    // 7 go, whatever created_before says; with admin_id 0 and created_before 1000, the tokens of
    // every account made at 1000 or earlier go.
    tokens = admin_id > 0 ? tokens.Where(q.Token.AdminID.Eq(admin_id))
                          : tokens.Where(q.Token.CreatedAt.Lte(created_before));
    return Logged(ctx, tokens.Delete().error);
  }

  Result<repo::AdminList> GetAdminList(const Ctx& ctx,
                                       const repo::GetAdminCmd& cmd) const override {
    auto q = Root(ctx);
    auto admins = q.Admin.WithContext(ctx).Where(q.Admin.Username.Neq(kSuperAdminName));
    // The text is the LIKE pattern itself, with no wildcards added: "an" does not find "anna",
    // while "an%" does.
    if (!cmd.user_name.empty()) admins = admins.Where(q.Admin.Username.Like(cmd.user_name));
    if (!cmd.role.empty()) admins = admins.Where(q.Admin.Role.Eq(cmd.role));
    auto page = admins.Order(q.Admin.CreatedAt.Desc()).FindByPage(cmd.offset, cmd.limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::AdminList{std::move(page.result), page.count};
  }

  // Every signed-in request asks for its account: kept until the account table changes.
  Result<model::Admin> GetAdminOne(const Ctx& ctx, const repo::GetAdminCmd& cmd) const override {
    // The key must carry every field ReadAdminOne filters by, or two different queries would share
    // an entry. Ids of 0 or less set no condition there and so fold to 0: id 5 with name "ann"
    // gives "5/ann", id -3 without a name gives "0/". The id is digits only, so the first slash
    // always ends it.
    const std::string key = std::to_string(cmd.id > 0 ? cmd.id : 0) + '/' + cmd.user_name;
    return admins_.Get(
        ctx.tx() != nullptr, key, [&] { return ReadAdminOne(ctx, cmd); },
        [](const model::Admin&) { return true; });
  }

  Result<model::Admin> ReadAdminOne(const Ctx& ctx, const repo::GetAdminCmd& cmd) const {
    auto q = Root(ctx);
    auto admins = q.Admin.WithContext(ctx);
    // With both an id and a name given, the account has to match both.
    if (cmd.id > 0) admins = admins.Where(q.Admin.ID.Eq(cmd.id));
    if (!cmd.user_name.empty()) admins = admins.Where(q.Admin.Username.Eq(cmd.user_name));
    auto admin = admins.First();
    if (!admin.ok()) return Logged(ctx, admin.TakeError());
    return admin;
  }

  Result<repo::PageStatistic> GetFirstPageStatistic(const Ctx& ctx) const override {
    // The counts carry no request deadline; only the log lines keep the request's trace.
    const Ctx bg = Ctx::Background();
    // The handle still comes from the request's context, so inside a transaction the counts run in
    // it.
    auto q = Root(ctx);
    repo::PageStatistic s;
    using constant::kStatusDisabled, constant::kStatusEnabled;
    // Each figure is a statement of its own. One that fails is logged and shows as 0 while the
    // others are still counted, so this method itself returns no error.
    s.site_start =
        Counted(ctx, q.Site.WithContext(bg).Where(q.Site.Status.Eq(kStatusEnabled)).Count());
    s.site_forbid =
        Counted(ctx, q.Site.WithContext(bg).Where(q.Site.Status.Eq(kStatusDisabled)).Count());
    s.adv_start = Counted(ctx, q.AdvertisingLibrary.WithContext(bg)
                                   .Where(q.AdvertisingLibrary.Status.Eq(kStatusEnabled))
                                   .Count());
    s.adv_forbid = Counted(ctx, q.AdvertisingLibrary.WithContext(bg)
                                    .Where(q.AdvertisingLibrary.Status.Eq(kStatusDisabled))
                                    .Count());
    // Anything not disabled counts as started, not just the enabled status, unlike the sites and
    // advertisements above.
    s.collect_start = Counted(
        ctx, q.Collect.WithContext(bg).Where(q.Collect.Status.Neq(kStatusDisabled)).Count());
    s.collect_cron = Counted(
        ctx,
        q.CollectTask.WithContext(bg).Where(q.CollectTask.Status.Neq(kStatusDisabled)).Count());
    s.config_configured = Counted(ctx, q.SystemConfig.WithContext(bg)
                                           .Where(q.SystemConfig.ConfigType.In(kCountedConfigTypes))
                                           .Count());
    return s;
  }

  Result<repo::LoginRecordList> GetLoginRecord(const Ctx& ctx,
                                               const repo::GetLoginRecordCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& r = q.AdminLoginRecord;
    auto records = r.WithContext(ctx);
    // Zero leaves a condition out. Both time bounds are inclusive: 100 to 200 takes records made
    // at 100 and at 200.
    if (cmd.user_id != 0) records = records.Where(r.AdminID.Eq(cmd.user_id));
    if (cmd.time_start != 0) records = records.Where(r.LoginTime.Gte(cmd.time_start));
    if (cmd.time_end != 0) records = records.Where(r.LoginTime.Lte(cmd.time_end));
    // Callers without the flag do not see the super admin's sign-ins, just as GetAdminList leaves
    // out that account.
    if (!cmd.is_admin) records = records.Where(r.Username.Neq(kSuperAdminName));
    auto page = records.Order(r.LoginTime.Desc()).FindByPage(cmd.offset, cmd.limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::LoginRecordList{std::move(page.result), page.count};
  }

  // Every signed-in request checks its token: a stored one is kept until the token table
  // changes (a sign-in, a sign-out, a revocation, the purge); an unknown one is read each time.
  Result<bool> TokenExist(const Ctx& ctx, std::string_view token) const override {
    // The digest serves as cache key and as search value, so the cache is not keyed by the token
    // itself.
    const std::string digest = encrypt::Sha256Hex(token);
    return tokens_.Get(
        ctx.tx() != nullptr, digest,
        [&]() -> Result<bool> {
          auto q = Root(ctx);
          auto n = q.Token.WithContext(ctx).Where(q.Token.Token.Eq(digest)).Count();
          if (!n.ok()) return Logged(ctx, n.TakeError());
          return *n > 0;
        },
        [](bool stored) { return stored; });
  }

  Error UpdateAdmin(const Ctx& ctx, const model::Admin& admin) const override {
    auto q = Root(ctx);
    model::Admin row = admin;
    return Logged(ctx, q.Admin.WithContext(ctx).Where(q.Admin.ID.Eq(admin.id)).Updates(&row).error);
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  static Error Logged(const Ctx& ctx, Error err) {
    if (err) lr::log::Warn(ctx, "err", err);
    return err;
  }

  // Turns a failed count into a logged 0, so one broken table does not cost the page its other
  // figures.
  static int64_t Counted(const Ctx& ctx, Result<int64_t> n) {
    if (!n.ok()) {
      lr::log::Warn(ctx, "err", n.error());
      return 0;
    }
    return *n;
  }

  // Must stay declared before the caches: members are initialised in this order, and both caches
  // are built from it.
  const std::shared_ptr<const Data> data_;
  const TableReadCache<bool> tokens_;  // by digest
  const TableReadCache<model::Admin> admins_;
};

}  // namespace

// The caches belong to the instance, so a second one would fill its own and read the same rows
// again.
std::shared_ptr<repo::AdminRepo> NewAdminRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlAdminRepo>(std::move(data));
}

}  // namespace lr::data
