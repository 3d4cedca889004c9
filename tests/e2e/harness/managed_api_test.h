// A test with the real binary on SQLite in a folder of its own, and a stored token of the
// super admin for the management routes.
//
//   class MyApiTest : public ManagedApiTest {};   // or a SetUp that calls ManagedApiTest::SetUp()
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {

class ManagedApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    token_ = MakeOperatorToken(dir_);
  }

  HttpResponse Get(const std::string& path) const { return server_->Get(path, {Bearer(token_)}); }
  HttpResponse Post(const std::string& path, const std::string& body) const {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }

  // A success with that body.
  static void ExpectOk(const HttpResponse& res, const std::string& body = "{}") {
    EXPECT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(res.body, body);
  }
  // A refusal in the error reply's shape.
  static void ExpectFailure(const HttpResponse& res, int status, const std::string& reason,
                            const std::string& message) {
    EXPECT_EQ(res.status, status) << res.body;
    EXPECT_EQ(res.body, R"({"code":)" + std::to_string(status) + R"(,"reason":")" + reason +
                            R"(","message":")" + message + R"(","metadata":{}})");
  }

  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

}  // namespace lr::e2e
