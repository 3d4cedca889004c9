// The advertising repository's class, shared by its two source files: libraries, positions and
// bindings in sql_advertising_library_repo.cpp, advertisements in sql_advertising_ad_repo.cpp.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "internal/data/data.h"
#include "internal/data/query/query.h"
#include "internal/repo/advertising_repo.h"

namespace lr::data {

// The one member is a const pointer to const Data, so an instance keeps no state between calls.
// Each library, position and binding method takes its query handle from the context it is given,
// which lets it join a transaction begun by the caller.
class SqlAdvertisingRepo final : public repo::AdvertisingRepo {
 public:
  explicit SqlAdvertisingRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error AddAdvertisingLibrary(const Ctx& ctx,
                              const model::AdvertisingLibrary& library) const override;
  Error UpdateAdvertisingLibrary(const Ctx& ctx,
                                 const model::AdvertisingLibrary& library) const override;
  // Like the update above it, this reports an update that changed no row as kUpdateIdWrong,
  // whereas the delete below accepts it as success.
  Error UpdateAdvertisingLibraryByMap(const Ctx& ctx, int64_t id,
                                      const repo::ColumnValues& values) const override;
  Error DeleteAdvertisingLibrary(const Ctx& ctx, int64_t id) const override;
  Result<model::AdvertisingLibrary> GetAdvertisingLibrary(
      const Ctx& ctx, const repo::GetAdvertisingLibraryCmd& cmd) const override;
  Result<repo::AdvertisingLibraryList> ListAdvertisingLibrary(
      const Ctx& ctx, const repo::GetAdvertisingLibraryCmd& cmd) const override;
  Result<int64_t> CountAdvertisingLibrary(const Ctx& ctx) const override;
  // Reports a failed read as 0, so 0 can mean either no library or no answer.
  int32_t GetAdvertisingLibraryMaxOrder(const Ctx& ctx, int32_t status) const override;
  // Takes the wanted final position, not an offset, and renumbers the libraries in between.
  Error OrderAdvertisingLibrary(const Ctx& ctx, int64_t id, int32_t order) const override;
  // An empty map can stand for a failed read as well as for a library without enabled
  // advertisements.
  std::map<int32_t, int32_t> LibraryAdvStatistics(const Ctx& ctx, int64_t lib_id) const override;

  Result<std::vector<model::AdvPosition>> GetAdvPosition(const Ctx& ctx) const override;
  Result<std::vector<std::string>> GetAdvPositionName(
      const Ctx& ctx, const std::vector<int64_t>& position_ids) const override;
  // Only adds rows; replacing a set of bindings takes a DelPositionBind call first.
  Error AddPositionBind(const Ctx& ctx, int32_t adv_type, int64_t adv_id,
                        const std::vector<int64_t>& position_ids) const override;
  Error DelPositionBind(const Ctx& ctx, int32_t adv_type, int64_t adv_id) const override;
  int32_t PositionAdvCount(const Ctx& ctx, int32_t adv_type, int64_t position_id) const override;

  Error AddAdvertising(const Ctx& ctx, const model::Advertising& advertising) const override;
  Error UpdateAdvertising(const Ctx& ctx, const model::Advertising& advertising) const override;
  Error UpdateAdvertisingByMap(const Ctx& ctx, int64_t id,
                               const repo::ColumnValues& values) const override;
  Error UpdateAdvertisingByCmd(const Ctx& ctx, const repo::GetAdvertisingCmd& cmd,
                               const model::Advertising& advertising) const override;
  Error BatchUpdateAdvertisingStatus(const Ctx& ctx, const std::vector<int64_t>& ids,
                                     int32_t status) const override;
  Error DeleteAdvertising(const Ctx& ctx, int64_t id) const override;
  Error BatchDeleteAdvertising(const Ctx& ctx, const std::vector<int64_t>& ids) const override;
  Result<model::Advertising> GetAdvertising(const Ctx& ctx,
                                            const repo::GetAdvertisingCmd& cmd) const override;
  Result<repo::AdvertisingList> ListAdvertising(const Ctx& ctx,
                                                const repo::GetAdvertisingCmd& cmd) const override;
  int64_t CountAdvertising(const Ctx& ctx, const repo::GetAdvertisingCmd& cmd) const override;
  int32_t GetAdvertisingMaxOrder(const Ctx& ctx, int32_t adv_type) const override;
  Error OrderAdvertising(const Ctx& ctx, int64_t id, int32_t order) const override;

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // Hands the error back unchanged, so a call can be wrapped directly in a return statement. A
  // success passes through without a log line.
  static Error Logged(const Ctx& ctx, Error err) {
    if (err) lr::log::Warn(ctx, "err", err);
    return err;
  }

  // The result of an update by row or map: no changed row is kUpdateIdWrong, not logged.
  static Error Matched(const Ctx& ctx, query::WriteResult res) {
    // The error is tested before the row count, since a failed statement may also report 0 rows
    // and would otherwise pass for a wrong identifier.
    if (res.error) return Logged(ctx, std::move(res.error));
    // One changed row or several both count as success; only 0 is turned into an error.
    if (res.rows_affected == 0) return Error::Plain(repo::kUpdateIdWrong);
    return Error();
  }

  // Shared ownership keeps the data layer alive for as long as the repository exists.
  const std::shared_ptr<const Data> data_;
};

}  // namespace lr::data
