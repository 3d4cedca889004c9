// Browser cases: the real binary on SQLite in a folder of its own, and a case file of
// tests/browser/cases run by Node.js, which drives Debian's Chromium through playwright-core
// (lib/console.mjs). The case gets the server's address and a stored token of the super admin;
// its output is printed and its exit status decides.
//
//   class MyScreenTest : public BrowserTest {};
//   TEST_F(MyScreenTest, OperatorDoesX) { RunCase("my_screen"); }   // cases/my_screen.mjs
//
// Without node or chromium a case is skipped locally and fails in CI (CI=true).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/server_process.h"

namespace lr::browser {

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The configuration the server starts with; a suite that needs more (a fake platform, a
  // static folder) says so.
  virtual e2e::ServerConfig ServerSettings() { return {}; }

  // Runs cases/<name>.mjs against the server; extra variables reach the case's environment.
  void RunCase(const std::string& name,
               const std::vector<std::pair<std::string, std::string>>& env = {});

  e2e::Workdir dir_;
  std::unique_ptr<e2e::ServerProcess> server_;
  std::string token_;
};

// A server that also serves its static folder "share/static" (uploads, media fixtures).
class StaticFolderTest : public BrowserTest {
 protected:
  e2e::ServerConfig ServerSettings() override;
};

// The static folder with the uploads folder "share/static/upload/images" in it, which an
// installation's setup makes (an upload makes only its last level).
class UploadsFolderTest : public StaticFolderTest {
 protected:
  e2e::ServerConfig ServerSettings() override;
};

}  // namespace lr::browser
