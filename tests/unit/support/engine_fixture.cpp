/*
 * Gives each test a complete data layer on a database made for it. SetUp creates the EngineDb,
 * starts the log capture, turns the database's settings into a configuration section and hands
 * that to NewData, whose result fills data_. Rows, Int, Text and Exec go through data_, so they
 * need a SetUp that neither skipped nor failed.
 */
#include "tests/unit/support/engine_fixture.h"

#include <utility>

#include "conf/conf.pb.h"
#include "tests/unit/support/captured_log.h"

namespace lr::testing {

EngineFixture::EngineFixture(std::string admin_password)
    : admin_password_(std::move(admin_password)) {}

EngineFixture::~EngineFixture() {
  // Members of a derived fixture, such as a repository sharing data_, are destroyed before this
  // runs, so this reset can release the last reference.
  data_.reset();
  database_.reset();
}

void EngineFixture::SetUp() {
  if (std::string why = MissingEngine(engine()); !why.empty()) GTEST_SKIP() << why;
  database_ = std::make_unique<EngineDb>(engine());
  ASSERT_TRUE(database_->ok());
  // Capture starts before NewData, so what the start-up logs can be searched too.
  ASSERT_TRUE(CaptureOperationsLog(database_->File("logs/log")));

  const db::DBConfig c = database_->Config();
  lumenreel::conf::Data section;
  auto* main = section.mutable_database();
  main->set_dbtype(c.db_type);
  main->set_host(c.host);
  main->set_port(c.port);
  main->set_user(c.user);
  main->set_password(c.password);
  main->set_dbname(c.db_name);
  main->set_sslmode(c.ssl_mode);
  main->set_maxidleconns(max_idle_conns_);
  main->set_maxopenconns(max_open_conns_);
  section.mutable_back_db()->set_dbname(database_->File("back.db"));
  data::DataSettings settings;
  settings.admin_password = admin_password_;
  settings.cache.sweep_interval = data::MemoryCache::Duration::zero();
  auto bundle = data::NewData(&section, settings);
  ASSERT_TRUE(bundle.ok()) << EngineName(engine()) << ": " << bundle.error().message();
  data_ = bundle->data;
}

std::vector<std::vector<db::Value>> EngineFixture::Rows(const std::string& sql,
                                                        std::vector<db::Value> args) {
  auto rs = data_->MainDB()->Query(Ctx(), sql, args);
  EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
  return rs.ok() ? rs->rows : std::vector<std::vector<db::Value>>{};
}

int64_t EngineFixture::Int(const std::string& sql, std::vector<db::Value> args) {
  auto rows = Rows(sql, std::move(args));
  if (rows.empty() || rows[0].empty()) return 0;
  const db::Value& v = rows[0][0];
  // A NULL cell matches none of these types and also gives 0. Fractions are cut off: 2.9 and "2.9"
  // both give 2.
  if (const auto* n = std::get_if<int64_t>(&v)) return *n;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    try {
      return std::stoll(*s);
    } catch (...) {
      ADD_FAILURE() << sql << ": not an integer: " << *s;
    }
  }
  return 0;
}

std::string EngineFixture::Text(const std::string& sql, std::vector<db::Value> args) {
  auto rows = Rows(sql, std::move(args));
  if (rows.empty() || rows[0].empty()) return "<none>";
  const db::Value& v = rows[0][0];
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  if (db::IsNull(v)) return "<null>";
  // to_string writes six decimals, so 2.5 reads "2.500000".
  return std::to_string(std::get<double>(v));
}

void EngineFixture::Exec(const std::string& sql, std::vector<db::Value> args) {
  auto r = data_->MainDB()->Exec(Ctx(), sql, args);
  // The assertion leaves only Exec; a test that must stop here checks HasFatalFailure().
  ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
}

bool EngineFixture::Logged(const std::string& fragment) const {
  return OperationsLogHas(fragment);
}

}  // namespace lr::testing
