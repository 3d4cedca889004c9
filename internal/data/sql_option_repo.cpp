/*
 * Keeps two text settings for each site, the year and the language, as rows of one option table.
 * The public methods differ only in the key they hand to Read or Write, so a further setting needs
 * a key and a pair of such methods. Nothing is cached: each read queries the table.
 */
#include "internal/data/sql_option_repo.h"

#include <string>
#include <utility>

#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/repo/not_found.h"

namespace lr::data {
namespace {

// These are the stored key values; changing one would leave the rows already written under it
// unread.
constexpr char kYearKey[] = "year";
constexpr char kLangKey[] = "lang";

class SqlOptionRepo final : public repo::OptionRepo {
 public:
  explicit SqlOptionRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Result<std::string> GetYear(const Ctx& ctx, int64_t site_id) const override {
    return Read(ctx, site_id, kYearKey);
  }
  Error EditYear(const Ctx& ctx, int64_t site_id, const std::string& value) const override {
    return Write(ctx, site_id, kYearKey, value);
  }
  Result<std::string> GetLang(const Ctx& ctx, int64_t site_id) const override {
    return Read(ctx, site_id, kLangKey);
  }
  Error EditLang(const Ctx& ctx, int64_t site_id, const std::string& value) const override {
    return Write(ctx, site_id, kLangKey, value);
  }

 private:
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  Result<std::string> Read(const Ctx& ctx, int64_t site_id, const char* key) const {
    auto q = Root(ctx);
    const auto& o = q.VideoOption;
    auto row =
        o.WithContext(ctx).Select(o.Value).Where(o.Key.Eq(key), o.SiteID.Eq(site_id)).First();
    if (row.ok()) return std::move(row->value);
    // A setting that was never written reads as an empty string, so callers cannot tell it from
    // one stored empty.
    if (repo::IsNotFound(row.error())) return std::string();
    return Logged(ctx, row.TakeError());
  }

  // One statement: the insert of the live row, or on its unique index (deletion time, site,
  // key) the update of the stored one, whose id and creation time stay.
  Error Write(const Ctx& ctx, int64_t site_id, const char* key, const std::string& value) const {
    // Writing "year" for site 3 twice leaves one row with the second value. With a single
    // statement, two writers cannot both find no row and then both insert.
    auto q = Root(ctx);
    const auto& o = q.VideoOption;
    model::VideoOption row;
    row.key = key;
    row.value = value;
    row.site_id = site_id;
    return Logged(ctx, o.WithContext(ctx)
                           .Clauses(query::Conflict({o.DeletedAt, o.SiteID, o.Key}).UpdateAll())
                           .Create(&row));
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::OptionRepo> NewOptionRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlOptionRepo>(std::move(data));
}

}  // namespace lr::data
