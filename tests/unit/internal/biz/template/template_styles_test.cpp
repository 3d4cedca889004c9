// The template styles read from their folder: every entry in name order, files and folders
// alike, the cover's address from the name, the text passed through, and the two failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "internal/biz/template_usecase.h"
#include "tests/unit/internal/conf/temp_folder.h"
#include "tests/unit/support/captured_log.h"

namespace lr {
namespace {

namespace fs = std::filesystem;

// Checks how a folder on disk becomes the list of template styles. SetUp redirects the operations
// log into a temporary folder and names a style folder beneath it without creating it; each test
// then writes what it needs, asks the use case for the list, and compares the result and the log.
class TemplateStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lr::testing::CaptureOperationsLog((folder_.path() / "logs/log").string()));
    dir_ = (folder_.path() / "template_style").string();
  }

  Result<std::vector<biz::TemplateStyle>> List() const {
    // The use case reads the folder; it touches no repository for this.
    biz::TemplateUseCase usecase(nullptr, nullptr, nullptr, dir_);
    return usecase.GetTemplateStyleList(Ctx());
  }

  conf::testing::TempFolder folder_;
  std::string dir_;
};

TEST_F(TemplateStylesTest, EveryEntryInNameOrder) {
  const std::string night = R"({\"global\":{\"theme\":\"#000\"}})";
  folder_.Write("template_style/style1.json", "{\"a\":1}\n");
  folder_.Write("template_style/night.theme.json", night);
  folder_.Write("template_style/README", "plain");
  folder_.Write("template_style/.hidden", "dot");
  fs::create_directories(dir_ + "/archive.d");

  auto styles = List();
  ASSERT_TRUE(styles.ok()) << styles.error().message();
  struct Want {
    std::string name, img, data;
  };
  // Names sort by byte value: the dot before capitals, capitals before small letters. The name
  // ends at its last dot, so night.theme.json gives night.theme and .hidden gives an empty name.
  const std::vector<Want> want = {
      {"", "resource/images/.png", "dot"},
      {"README", "resource/images/README.png", "plain"},
      {"archive", "resource/images/archive.png", ""},  // a folder: listed, no text
      {"night.theme", "resource/images/night.theme.png", night},
      {"style1", "resource/images/style1.png", "{\"a\":1}\n"},
  };
  ASSERT_EQ(styles->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ((*styles)[i].style_name, want[i].name);
    EXPECT_EQ((*styles)[i].style_img, want[i].img);
    EXPECT_EQ((*styles)[i].style_data, want[i].data);
  }
  // An entry whose text cannot be read does not fail the list; it keeps its place with empty text,
  // and the log names it.
  EXPECT_TRUE(lr::testing::OperationsLogHas("read template style file error"));
  EXPECT_TRUE(lr::testing::OperationsLogHas("archive.d"));
}

TEST_F(TemplateStylesTest, AnEmptyFolderListsNothing) {
  // The folder has to exist: an absent one is an error, not an empty list.
  fs::create_directories(dir_);
  auto styles = List();
  ASSERT_TRUE(styles.ok()) << styles.error().message();
  EXPECT_TRUE(styles->empty());
}

TEST_F(TemplateStylesTest, AFolderThatCannotBeReadIsASystemError) {
  folder_.Write("not_a_folder", "x");
  // Two different causes: dir_ was not created in this test, and the other path is a regular file.
  for (const std::string& dir : {dir_, (folder_.path() / "not_a_folder").string()}) {
    SCOPED_TRACE(dir);
    // List() is tied to dir_, so each path gets a use case of its own.
    biz::TemplateUseCase usecase(nullptr, nullptr, nullptr, dir);
    auto styles = usecase.GetTemplateStyleList(Ctx());
    ASSERT_FALSE(styles.ok());
    EXPECT_EQ(styles.error().code(), 500);
    EXPECT_EQ(styles.error().reason(), "SYSTEM_ERROR");
    EXPECT_EQ(styles.error().message(), "系统内部错误");
  }
  EXPECT_TRUE(lr::testing::OperationsLogHas("read template style dir error"));
}

}  // namespace
}  // namespace lr
