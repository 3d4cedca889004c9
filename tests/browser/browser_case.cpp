/*
 * Runs a browser test case as a Node script against a server started for the test. SetUp checks
 * for the tools, then starts the server in dir_ and makes the operator token. RunCase needs both,
 * since it passes the server's address and the token to the script through the environment. The
 * script's exit status decides the result.
 */
#include "tests/browser/browser_case.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/harness/token.h"

namespace lr::browser {
namespace {

// Inside single quotes the shell expands nothing; a quote in the text closes the string, adds an
// escaped quote and reopens it, so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

const char* Chromium() {
  const char* p = std::getenv("LR_CHROMIUM");
  // A variable set to the empty string counts as unset.
  return p != nullptr && *p != '\0' ? p : "/usr/bin/chromium";
}

// What is missing to run a case; empty when nothing is.
std::string MissingTools() {
  if (access(LR_NODE, X_OK) != 0) return std::string("no node at ") + LR_NODE;
  if (access(Chromium(), X_OK) != 0) {
    return std::string("no chromium at ") + Chromium() + " (./scripts/setup --with-servers)";
  }
  return {};
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

}  // namespace

void BrowserTest::SetUp() {
  if (std::string why = MissingTools(); !why.empty()) {
    // FAIL and GTEST_SKIP both return, so no server is started without the tools.
    if (InCi()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  server_ = std::make_unique<e2e::ServerProcess>(e2e::ServerProcess::Start(dir_, ServerSettings()));
  token_ = e2e::MakeOperatorToken(dir_);
}

void BrowserTest::RunCase(const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& env) {
  std::string cmd = "env LR_BASE_URL=" + Quoted(server_->base_url()) +
                    " LR_TOKEN=" + Quoted(token_) +
                    " LR_ADMIN_ID=" + Quoted(std::to_string(e2e::AdminIdOf(dir_, "admin"))) +
                    " LR_WEB_DIR=" + Quoted(LR_WEB_DIR) + " LR_ARTIFACTS=" + Quoted(LR_ARTIFACTS) +
                    " LR_CHROMIUM=" + Quoted(Chromium());
  // env takes the last assignment of a name, so a pair given here replaces a default such as
  // LR_TOKEN. Keys are not quoted and must be plain variable names.
  for (const auto& [k, v] : env) cmd += " " + k + "=" + Quoted(v);
  cmd +=
      " " + Quoted(LR_NODE) + " " + Quoted(std::string(LR_CASES) + "/" + name + ".mjs") + " 2>&1";
  const auto start = std::chrono::steady_clock::now();
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr) << cmd;
  std::string text;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), out)) > 0) text.append(buf.data(), n);
  // The output is read to its end first; otherwise the script could block on a full pipe while
  // pclose waits for it.
  int status = pclose(out);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  std::printf("%s(%lld ms in the browser)\n", text.c_str(), static_cast<long long>(ms));
  // A failure here returns from RunCase only; the calling test goes on to its next statement.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "case " << name << " failed:\n"
                                                             << text << "\nserver log:\n"
                                                             << server_->Stderr().substr(0, 4000);
}

e2e::ServerConfig StaticFolderTest::ServerSettings() {
  e2e::ServerConfig cfg;
  cfg.static_dir = "share/static";
  return cfg;
}

e2e::ServerConfig UploadsFolderTest::ServerSettings() {
  std::filesystem::create_directories(dir_.File("share/static/upload/images"));
  return StaticFolderTest::ServerSettings();
}

}  // namespace lr::browser
