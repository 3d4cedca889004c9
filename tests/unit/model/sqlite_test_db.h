// A fresh SQLite database file in a temporary folder, removed with the fixture.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "common/db/sqlite_conn.h"

namespace lr::migrate {

// conn() may be called once construction has succeeded. After either early return conn_ is still
// null, and ADD_FAILURE records the failure without stopping the test.
class SqliteTestDb {
 public:
  SqliteTestDb() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lr-model-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer.
    if (mkdtemp(tmpl.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    dir_ = tmpl;
    auto conn = db::SqliteConn::Open((dir_ / "main.db").string(), std::chrono::milliseconds(2000));
    if (!conn.ok()) {
      ADD_FAILURE() << conn.error().message();
      return;
    }
    conn_ = std::move(*conn);
  }
  ~SqliteTestDb() {
    // The connection goes before the folder that holds its file.
    conn_.reset();
    std::error_code ec;
    // dir_ is empty when mkdtemp failed. Errors go to ec because a destructor must not throw.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  SqliteTestDb(const SqliteTestDb&) = delete;
  SqliteTestDb& operator=(const SqliteTestDb&) = delete;

  db::Conn& conn() { return *conn_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<db::Conn> conn_;
};

}  // namespace lr::migrate
