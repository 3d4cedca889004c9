// The real binary on one database engine, with statements and operator tokens reaching the same
// database: SQLite in the working folder, or a fresh PostgreSQL or MariaDB database of the
// test's own on the server the environment names (see tests/unit/support/test_engines.h).
//
//   class MySuite : public ::testing::TestWithParam<db::Dialect> {
//     void SetUp() override {
//       if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
//       engine_ = std::make_unique<EngineServer>(dir_, GetParam());
//     }
//   };
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {

// cfg with its database settings replaced by those reaching db's database.
ServerConfig OnEngineDb(const lr::testing::EngineDb& db, ServerConfig cfg = {});

// A cell read through an engine handle as text: numbers in decimal (reals cut to integers),
// "<null>" for NULL.
std::string ValueText(const db::Value& v);

// A stored, valid token of the super admin in that main database, made as sign-in makes it.
// Throws when there is no super admin or the token cannot be stored.
std::string StoreOperatorToken(db::Handle& main);

class EngineServer {
 public:
  // Starts the server in dir with cfg, its database settings replaced by the engine's.
  EngineServer(const Workdir& dir, db::Dialect dialect, ServerConfig cfg = {});
  ~EngineServer();
  EngineServer(const EngineServer&) = delete;
  EngineServer& operator=(const EngineServer&) = delete;

  ServerProcess& server() { return *server_; }
  db::Dialect dialect() const { return dialect_; }

  // A stored, valid token of the super admin, made as sign-in makes it.
  std::string OperatorToken();

  // One statement with "?" parameters on the main database; cells as text, "" for NULL.
  // Throws on a failed statement.
  SqlRows Rows(const std::string& sql, const std::vector<SqlArg>& args = {});
  // The first cell of the first row; "<none>" when there is no row, "<null>" for NULL.
  std::string Text(const std::string& sql, const std::vector<SqlArg>& args = {});

 private:
  SqlRows Run(const std::string& sql, const std::vector<SqlArg>& args, const char* null_text);

  const Workdir& dir_;
  db::Dialect dialect_;
  std::unique_ptr<lr::testing::EngineDb> database_;  // unset on SQLite
  std::shared_ptr<db::Handle> handle_;
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace lr::e2e
