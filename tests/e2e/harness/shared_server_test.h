// A suite whose tests share one server: the real binary on SQLite in a folder of its own,
// started before the suite's first test and stopped after its last. Each suite names itself, so
// that it has a server of its own.
//
//   class MySuite : public SharedServerTest<MySuite> {};
//   class MySeededSuite : public SharedServerTest<MySeededSuite> {
//    protected:
//     static void SetUpTestSuite() {
//       StartServer(cfg, {{"share/static/a.txt", "a"}});
//       StoreToken();
//       Seed();
//     }
//   };
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {

template <class Suite>
class SharedServerTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { StartServer(); }
  static void TearDownTestSuite() {
    token_.reset();
    server_.reset();
    dir_.reset();
  }

 protected:
  // Files laid into the folder before the server starts: the path in the folder, the bytes.
  using Files = std::vector<std::pair<std::string, std::string>>;

  static void StartServer(const ServerConfig& cfg = {}, const Files& files = {}) {
    dir_ = std::make_unique<Workdir>();
    for (const auto& [rel, content] : files) dir_->Write(rel, content);
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(*dir_, cfg));
    port_ = server_->port();
  }
  // A token of the super admin, kept for the whole suite (one made a second later differs).
  static void StoreToken() { token_ = std::make_unique<std::string>(MakeOperatorToken(*dir_)); }

  inline static std::unique_ptr<Workdir> dir_;
  inline static std::unique_ptr<ServerProcess> server_;
  inline static uint16_t port_ = 0;  // the server's loopback port, for raw-socket clients
  inline static std::unique_ptr<std::string> token_;
};

}  // namespace lr::e2e
