// Comma-separated name lists are cut as they stand, and lengths count code points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/biz/name_list.h"

namespace lr::biz {
namespace {

TEST(NameList, PiecesAreTakenAsTheyStand) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"动作", {"动作"}},
      {"动作,爱情", {"动作", "爱情"}},
      {"x,,y", {"x", "", "y"}},
      {",x", {"", "x"}},
      {"x,", {"x", ""}},
      {" a , b", {" a ", " b"}},
      {"", {""}},
      {"a，b", {"a，b"}},  // only the ASCII comma separates
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitNames(c.text), c.pieces);
  }
}

TEST(NameList, LengthsCountCodePoints) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "字";
  EXPECT_FALSE(AnyNameLongerThan({thirty, "", std::string(30, 'a')}, 30));
  EXPECT_TRUE(AnyNameLongerThan({"a", thirty + "b"}, 30));
  EXPECT_TRUE(AnyNameLongerThan({std::string(31, 'a')}, 30));
}

}  // namespace
}  // namespace lr::biz
