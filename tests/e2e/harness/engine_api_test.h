// A test of the real binary on each database engine: a fresh database of the test's own (on
// SQLite too, in a temporary folder), a handle on it and a stored token of the super admin.
//
//   class MySuite : public EngineApiTest {};
//   INSTANTIATE_TEST_SUITE_P(Engines, MySuite, ::testing::ValuesIn(lr::testing::AllEngines()),
//                            lr::testing::EngineNamer());
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {

class EngineApiTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  // Skips the test when the engine is not there.
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    database_ = std::make_unique<lr::testing::EngineDb>(GetParam());
    ASSERT_TRUE(database_->ok());
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_, OnEngineDb(*database_)));
    handle_ = database_->Open();
    token_ = StoreOperatorToken(*handle_);
  }

  HttpResponse Get(const std::string& path) const { return server_->Get(path, {Bearer(token_)}); }
  HttpResponse Post(const std::string& path, const std::string& body) const {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }

  // One statement on the test's database, past the server.
  void Exec(const std::string& sql, const std::vector<db::Value>& args = {}) {
    auto r = handle_->Exec(Ctx(), sql, args);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
  }

  // The database goes last: the server stops before it is dropped.
  std::unique_ptr<lr::testing::EngineDb> database_;
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::shared_ptr<db::Handle> handle_;
  std::string token_;
};

}  // namespace lr::e2e
