/*
 * Checks Init, which opens a database file, logs that and makes it the one the free Search answers
 * from. The installed database and the log output outlive a single test, so the fixture resets
 * both before and after each one and gathers the log lines in lines_.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ipparser/ipparser.h"
#include "common/log/log.h"
#include "tools/ipdb/builder.h"

namespace lr::ipparser {
namespace {

class InitTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("ipparser_init_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    lr::log::SetPlainLogOutput([this](std::string_view line) {
      if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
      lines_.emplace_back(line);
    });
    Install(nullptr);
  }
  void TearDown() override {
    // The output function holds a pointer to this fixture, so it must be taken back before the
    // fixture is destroyed.
    lr::log::SetPlainLogOutput({});
    Install(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    // An Error is true when something failed, hence EXPECT_FALSE for success, here and for Init.
    EXPECT_FALSE(ipdb::WriteFile(path, bytes));
    return path;
  }

  std::filesystem::path dir_;
  std::vector<std::string> lines_;
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(InitTest, LoadsInstallsAndLogsTheOpenAndTheSize) {
  auto bytes = ipdb::Build(ipdb::DefaultRanges());
  ASSERT_TRUE(bytes.ok());
  std::string path = Write("data_ip.dat", *bytes);

  EXPECT_FALSE(Search("127.0.0.1").ok());  // nothing installed yet
  // The second Init runs only to describe a failure, so a passing test logs one load.
  ASSERT_FALSE(Init(path)) << Init(path).message();

  ASSERT_GE(lines_.size(), 2u);
  // Only the end is compared, which leaves the logger free to put a prefix before the text.
  EXPECT_TRUE(EndsWith(lines_[0], "ipv4数据库从本地数据库文件 " + path + " 打开")) << lines_[0];
  EXPECT_TRUE(EndsWith(lines_[1], "ip库总数据量" + std::to_string(ipdb::DefaultRanges().size())))
      << lines_[1];
  auto res = Search("127.0.0.1");
  ASSERT_TRUE(res.ok());
  EXPECT_EQ(res->country_cn, "本机地址");
}

TEST_F(InitTest, FailuresKeepThePreviousDatabase) {
  auto bytes = ipdb::Build(ipdb::DefaultRanges());
  ASSERT_TRUE(bytes.ok());
  ASSERT_FALSE(Init(Write("good.dat", *bytes)));
  // Drops the lines of the good load, so that the check below sees only what the failing Init
  // logs.
  lines_.clear();

  Error missing = Init((dir_ / "absent.dat").string());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing.message(), "ipv4数据库不存在");
  EXPECT_TRUE(lines_.empty());  // nothing is opened, so nothing is logged

  Error short_file = Init(Write("short.dat", "1234567"));
  ASSERT_TRUE(short_file);
  EXPECT_EQ(short_file.message().rfind("ipv4数据库文件无效", 0), 0u) << short_file.message();

  // The answer still comes from good.dat, so a failed Init must leave the installed database
  // untouched.
  EXPECT_EQ(Search("192.168.1.1")->country_cn, "局域网");
}

}  // namespace
}  // namespace lr::ipparser
