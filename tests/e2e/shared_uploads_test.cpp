// Two server processes on one database serve one upload folder: an image stored through one is
// served by the other. Each process runs in a working folder of its own whose static folder is
// the same shared storage (here a link to the first process's), as every process must see it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/multipart.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

// The start of a PNG, as its makers write it.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06", 24);

class SharedUploadsTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    database_ = std::make_unique<lr::testing::EngineDb>(GetParam());
    ASSERT_TRUE(database_->ok());
    fs::create_directories(first_.File("share/static/upload/images"));
    fs::create_directories(second_.File("share"));
    fs::create_directory_symlink(first_.File("share/static"), second_.File("share/static"));
    ServerConfig cfg = OnEngineDb(*database_);
    cfg.static_dir = "share/static";
    a_ = std::make_unique<ServerProcess>(ServerProcess::Start(first_, cfg));
    b_ = std::make_unique<ServerProcess>(ServerProcess::Start(second_, cfg));
    auto main = database_->Open();
    token_ = StoreOperatorToken(*main);
  }

  std::unique_ptr<lr::testing::EngineDb> database_;
  Workdir first_, second_;
  std::unique_ptr<ServerProcess> a_, b_;
  std::string token_;
};

TEST_P(SharedUploadsTest, AnUploadThroughOneProcessIsServedByBoth) {
  HttpRequest req =
      MultipartRequest("POST", a_->base_url() + "/v1/common/img/upload",
                       {{"file", "a.png", kPng}, {"img_type", "", "1"}}, kFormBoundary);
  req.headers.push_back(Bearer(token_));
  auto res = a_->Do(req);
  ASSERT_EQ(res.status, 200) << res.body;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(res.body, m, std::regex(R"re("url":"([^"]+)")re"))) << res.body;
  const std::string url = "/" + m[1].str();
  for (const ServerProcess* p : {a_.get(), b_.get()}) {
    auto got = p->Get(url);
    EXPECT_EQ(got.status, 200) << p->base_url() << url;
    EXPECT_EQ(got.body, kPng) << p->base_url() << url;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedUploadsTest,
                         ::testing::ValuesIn(lr::testing::ServerEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
