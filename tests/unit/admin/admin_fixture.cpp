/*
 * Builds an admin backend for each test: a logger whose lines are kept in memory, SQLite databases
 * under the fixture's directory, and the admin use case over both. SetUp goes from logger to data
 * layer to use case, because each later step takes what the earlier one made. Signing in runs
 * through a captcha maker that hands out a code chosen beforehand, so a login can send the right
 * answer. The SQL helpers go straight to the main database and bypass the use case.
 */
#include "tests/unit/admin/admin_fixture.h"

#include <cstdio>
#include <stdexcept>

#include "common/log/log.h"
#include "conf/conf.pb.h"
#include "internal/data/admin_repo.h"

namespace lr::admintest {
namespace {

// The captured operations log outlives every fixture: background threads may still write.
struct CapturedLog {
  std::mutex mu;
  std::vector<std::string> lines;
};

// Allocated on first use and not deleted, so no destructor at exit can pull it from under a thread
// that is still logging.
CapturedLog& Captured() {
  static auto* log = new CapturedLog();
  return *log;
}

}  // namespace

void AdminFixture::SetUp() {
  {
    // The inner scope frees the mutex before the logger starts; its console callback takes the
    // same mutex, which is not recursive.
    std::lock_guard<std::mutex> lock(Captured().mu);
    Captured().lines.clear();
  }
  lr::log::Config log;
  log.log_path = dir_.File("logs/log");
  log.console = [](std::string_view line) {
    std::lock_guard<std::mutex> lock(Captured().mu);
    Captured().lines.emplace_back(line);
  };
  ASSERT_FALSE(lr::log::InitLoggerWith(std::move(log)));

  kratos::api::Data section;
  section.mutable_database()->set_dbtype("sqlite");
  section.mutable_database()->set_dbname(dir_.File("main.db"));
  section.mutable_back_db()->set_dbname(dir_.File("back.db"));
  data::DataSettings settings;
  settings.admin_password = kSuperPassword;
  settings.cache.sweep_interval = data::Cache::Duration::zero();
  auto bundle = data::NewData(&section, settings);
  ASSERT_TRUE(bundle.ok()) << bundle.error().message();
  data_ = bundle->data;
  repo_ = data::NewAdminRepo(data_);

  biz::AdminSettings admin;
  admin.jwt_key = kJwtKey;
  admin.initial_password = kInitialPassword;
  // Reads next_code_ when a captcha is requested, not when SetUp runs, so a later SetNextCode
  // takes effect.
  admin.make_captcha = [this]() -> Result<captcha::Captcha> {
    std::lock_guard<std::mutex> lock(mu_);
    return captcha::Captcha{"png:" + next_code_, next_code_};
  };
  usecase_ =
      std::make_shared<biz::AdminUsecase>(repo_, data_->GetCache(), platform_, std::move(admin));
}

Ctx AdminFixture::As(int64_t admin_id) {
  Claims claims;
  claims.jti = std::to_string(admin_id);
  return Ctx().WithClaims(std::move(claims));
}

int64_t AdminFixture::SuperId() {
  return IdOf("admin");
}

// Throws unless exactly one undeleted row matches, so a missing account cannot pass for an id.
int64_t AdminFixture::IdOf(const std::string& user_name) {
  auto rows =
      Rows("SELECT f_id FROM t_admin WHERE f_deleted_at = 0 AND f_username = '" + user_name + "'");
  if (rows.size() != 1) throw std::runtime_error("no single live account " + user_name);
  return std::get<int64_t>(rows[0][0]);
}

// A refused add is recorded as a failure, and IdOf then throws if no such account exists.
int64_t AdminFixture::AddAccount(const std::string& user_name, int32_t status) {
  Error err = usecase_->AddAdmin(As(SuperId()), {.user_name = user_name, .status = status});
  EXPECT_FALSE(err) << err.message();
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

// Each call issues a fresh code and logs in with it. The lock ends before IssueCode, since
// SetNextCode takes mu_ again.
Result<repo::LoginResult> AdminFixture::SignIn(const std::string& user_name,
                                               const std::string& password, const Ctx& ctx) {
  std::string code;
  {
    std::lock_guard<std::mutex> lock(mu_);
    char text[8];
    // Serial 1 gives S00001; the remainder caps it at five digits, so the text and its terminator
    // need 7 of the 8 bytes.
    std::snprintf(text, sizeof text, "S%05d", ++code_serial_ % 100000);
    code = text;
  }
  IssueCode(code);
  return usecase_->AdminLogin(ctx, {.username = user_name, .password = password, .code = code});
}

std::vector<std::vector<db::Value>> AdminFixture::Rows(const std::string& sql) {
  auto rs = data_->MainDB()->Query(Ctx(), sql, {});
  EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
  return rs.ok() ? rs->rows : std::vector<std::vector<db::Value>>{};
}

// No rows read as 0, the same as a stored 0; a cell that is not a 64-bit integer makes std::get
// throw.
int64_t AdminFixture::Int(const std::string& sql) {
  auto rows = Rows(sql);
  if (rows.empty() || rows[0].empty()) return 0;
  return std::get<int64_t>(rows[0][0]);
}

void AdminFixture::Exec(const std::string& sql) {
  auto r = data_->MainDB()->Exec(Ctx(), sql, {});
  ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
}

bool AdminFixture::Logged(const std::string& fragment) {
  std::lock_guard<std::mutex> lock(Captured().mu);
  for (const auto& line : Captured().lines) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace lr::admintest
