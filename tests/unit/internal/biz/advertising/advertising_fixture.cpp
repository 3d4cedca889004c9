/*
 * Builds the advertising service over real repositories and gives tests short ways to write
 * through it and read the rows back with SQL. SetUp has to finish first, because it creates the
 * service that AddLibrary and AddAd call as the seeded admin. AddLibrary returns the new
 * identifier, while AddAd returns just the error, so a test asks AdId for the identifier
 * afterwards.
 */
#include "tests/unit/internal/biz/advertising/advertising_fixture.h"

#include <stdexcept>

#include "internal/data/sql_admin_repo.h"
#include "internal/data/sql_advertising_repo.h"

namespace lr::advtest {

void AdvertisingFixture::SetUp() {
  EngineFixture::SetUp();
  // A skip or fatal failure in the base SetUp does not leave this function by itself, so it must
  // return before using data_.
  if (IsSkipped() || HasFatalFailure()) return;
  adv_repo_ = data::NewAdvertisingRepo(data_);
  admin_repo_ = data::NewAdminRepo(data_);
  uc_ = std::make_shared<biz::AdvertisingUseCase>(adv_repo_, admin_repo_, data_, check_);
  srv_ = std::make_shared<service::AdvertisingSrvService>(uc_);
}

Ctx AdvertisingFixture::As(int64_t admin_id) {
  Claims claims;
  // The token identifier carries the account number as decimal text.
  claims.jti = std::to_string(admin_id);
  return Ctx().WithClaims(std::move(claims));
}

int64_t AdvertisingFixture::AdminId() {
  return Int("SELECT f_id FROM t_admin WHERE f_username = 'admin'");
}

Ctx AdvertisingFixture::Admin() {
  return As(AdminId());
}

int64_t AdvertisingFixture::AddLibrary(const std::string& name, int32_t status) {
  pb::AddAdvLibraryReq req;
  req.set_name(name);
  req.set_icon_type(1);
  req.set_status(status);
  auto res = srv_->AddAdvertisingLibrary(Admin(), req);
  EXPECT_TRUE(res.ok()) << Failure(res);
  return Int("SELECT f_id FROM t_advertising_library WHERE f_deleted_at = 0 AND f_name = ?",
             {db::Value(name)});
}

Error AdvertisingFixture::AddAd(int64_t library, int32_t kind, const std::string& name,
                                int32_t status, std::vector<int64_t> positions, int32_t show_time) {
  pb::AddAdvertisingReq req;
  req.set_library_id(library);
  req.set_adv_type(static_cast<pb::AdvType>(kind));
  req.set_name(name);
  req.set_status(status);
  req.set_show_time(show_time);
  for (int64_t p : positions) req.add_show_position(p);
  auto res = srv_->AddAdvertising(Admin(), req);
  return res.ok() ? Error() : res.error();
}

int64_t AdvertisingFixture::AdId(int64_t library, const std::string& name) {
  auto rows = Rows(
      "SELECT f_id FROM t_advertising WHERE f_deleted_at = 0 AND f_library_id = ? AND f_name = ?",
      {db::Value(library), db::Value(name)});
  // None or several matches throw, which gtest reports as a failure, instead of reading a missing
  // row or picking one of several.
  if (rows.size() != 1) throw std::runtime_error("no single live advertisement " + name);
  return std::get<int64_t>(rows[0][0]);
}

int64_t AdvertisingFixture::AdColumn(int64_t id, const std::string& column) {
  // column comes from the tests themselves, never from outside.
  return Int("SELECT " + column + " FROM t_advertising WHERE f_id = ?", {db::Value(id)});
}

}  // namespace lr::advtest
