/*
 * Starts the data layer on SQLite files in the fixture's own folder and gives tests direct SQL
 * access to the main database. SetUpData must succeed before the SQL helpers are used, since they
 * go through data_. Int builds on Rows, and Logged reads the shared log capture.
 */
#include "tests/unit/support/data_fixture.h"

#include "conf/conf.pb.h"
#include "tests/unit/support/captured_log.h"

namespace lr::testing {

void DataFixture::SetUpData(const std::string& admin_password) {
  // The log is captured first, so lines written while NewData runs can be searched too.
  ASSERT_TRUE(CaptureOperationsLog(dir_.File("logs/log")));
  lumenreel::conf::Data section;
  section.mutable_database()->set_dbtype("sqlite");
  section.mutable_database()->set_dbname(dir_.File("main.db"));
  section.mutable_database()->set_maxidleconns(max_idle_conns_);
  section.mutable_database()->set_maxopenconns(max_open_conns_);
  section.mutable_back_db()->set_dbname(dir_.File("back.db"));
  data::DataSettings settings;
  settings.admin_password = admin_password;
  settings.cache.sweep_interval = data::MemoryCache::Duration::zero();
  auto bundle = data::NewData(&section, settings);
  // On failure this returns before data_ is assigned.
  ASSERT_TRUE(bundle.ok()) << bundle.error().message();
  data_ = bundle->data;
}

std::vector<std::vector<db::Value>> DataFixture::Rows(const std::string& sql,
                                                      std::vector<db::Value> args) {
  auto rs = data_->MainDB()->Query(Ctx(), sql, args);
  EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
  return rs.ok() ? rs->rows : std::vector<std::vector<db::Value>>{};
}

int64_t DataFixture::Int(const std::string& sql, std::vector<db::Value> args) {
  auto rows = Rows(sql, std::move(args));
  // 0 stands for no rows as well as a stored 0. A failed query also ends here, after Rows has
  // recorded the failure.
  if (rows.empty() || rows[0].empty()) return 0;
  // Throws if the first column is not an integer.
  return std::get<int64_t>(rows[0][0]);
}

void DataFixture::Exec(const std::string& sql, std::vector<db::Value> args) {
  auto r = data_->MainDB()->Exec(Ctx(), sql, args);
  ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
}

bool DataFixture::Logged(const std::string& fragment) {
  return OperationsLogHas(fragment);
}

}  // namespace lr::testing
