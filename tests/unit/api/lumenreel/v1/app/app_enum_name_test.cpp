// Enumeration values of the front-end contract by name, and numbers outside the set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/pbutil/enum_name.h"
#include "lumenreel/v1/app/types.pb.h"

namespace lr::apptest {
namespace {

namespace pb = google::protobuf;
namespace app = ::api::duvevi_vovi::v1::app;

// A number outside the set is named by its digits.
TEST(AppContract, EnumNamesFallBackToDigits) {
  struct Case {
    const pb::EnumDescriptor* e;
    int number;
    std::string name;
  };
  const std::vector<Case> cases = {
      {app::IsType_descriptor(), 3, "3"},
      {app::IsType_descriptor(), -1, "-1"},
      {app::IsType_descriptor(), 1, "YesType"},
      {app::PositionType_descriptor(), 3, "AllPositionType"},
      {app::PositionType_descriptor(), 4, "4"},
      {app::FilmType_descriptor(), 3, "TeleplayFilmType"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pbutil::EnumName(c.e, c.number), c.name) << c.e->name() << " " << c.number;
  }
  EXPECT_EQ(app::PositionType_Name(app::AllPositionType), "AllPositionType");
}

}  // namespace
}  // namespace lr::apptest
