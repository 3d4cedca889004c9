/*
 * Builds the admin use case over a live data layer and gives tests short steps for accounts,
 * tokens and sign-in. SetUp prepares the repository and settings first, because UseCache builds
 * the use case from them and may be called again with another cache. For a sign-in, the code is
 * put in next_code_, drawn by the captcha source and sent back with the password.
 */
#include "tests/unit/internal/biz/admin/admin_fixture.h"

#include <cstdio>
#include <stdexcept>

#include "internal/data/sql_admin_repo.h"

namespace lr::admintest {

void AdminFixture::SetUp() {
  EngineFixture::SetUp();
  // A skip or fatal failure in the base SetUp returns from that function only, so it has to be
  // checked again here.
  if (IsSkipped() || HasFatalFailure()) return;
  repo_ = data::NewAdminRepo(data_);

  settings_.jwt_key = kJwtKey;
  settings_.initial_password = kInitialPassword;
  settings_.make_captcha = [this]() -> Result<captcha::Captcha> {
    std::lock_guard<std::mutex> lock(mu_);
    return captcha::Captcha{"png:" + next_code_, next_code_};
  };
  UseCache(data_->GetCache());
}

void AdminFixture::UseCache(repo::Cache& cache) {
  usecase_ = std::make_shared<biz::AdminUseCase>(repo_, data_, cache, platform_, settings_);
}

Ctx AdminFixture::As(int64_t admin_id) {
  Claims claims;
  claims.jti = std::to_string(admin_id);
  return Ctx().WithClaims(std::move(claims));
}

int64_t AdminFixture::SuperId() {
  return IdOf("admin");
}

int64_t AdminFixture::IdOf(const std::string& user_name) {
  auto rows = Rows("SELECT f_id FROM t_admin WHERE f_deleted_at = 0 AND f_username = ?",
                   {db::Value(user_name)});
  // No match or several would give a wrong identifier to later steps, so the test ends here with
  // an exception.
  if (rows.size() != 1) throw std::runtime_error("no single live account " + user_name);
  return std::get<int64_t>(rows[0][0]);
}

bool AdminFixture::Stored(const std::string& token) const {
  auto found = usecase_->TokenIsExist(Ctx(), token);
  EXPECT_TRUE(found.ok()) << found.error().message();
  return found.ok() && *found;
}

int64_t AdminFixture::AddAccount(const std::string& user_name, int32_t status) {
  Error err = usecase_->AddAdmin(As(SuperId()), {.user_name = user_name, .status = status});
  EXPECT_FALSE(err) << err.message();
  // AddAdmin returns only an error, so the identifier is read back by name.
  return IdOf(user_name);
}

void AdminFixture::SetNextCode(const std::string& code) {
  std::lock_guard<std::mutex> lock(mu_);
  next_code_ = code;
}

void AdminFixture::IssueCode(const std::string& code) {
  SetNextCode(code);
  auto png = usecase_->GetVerificationCode(Ctx());
  ASSERT_TRUE(png.ok()) << png.error().message();
  EXPECT_EQ(*png, "png:" + code);
}

Result<repo::LoginResult> AdminFixture::SignIn(const std::string& user_name,
                                               const std::string& password, const Ctx& ctx) {
  std::string code;
  {
    // The lock ends with this block because IssueCode takes mu_ again, and std::mutex cannot be
    // locked twice by one thread. The first code is S00001; the remainder keeps the number to five
    // digits, so a code is always six characters.
    std::lock_guard<std::mutex> lock(mu_);
    char text[8];
    std::snprintf(text, sizeof text, "S%05d", ++code_serial_ % 100000);
    code = text;
  }
  IssueCode(code);
  return usecase_->AdminLogin(ctx, {.username = user_name, .password = password, .code = code});
}

}  // namespace lr::admintest
