/*
 * Checks the lookup tables between numbers and their Chinese names, in both directions for
 * modules. Unknown numbers must give an empty name and unknown names must give 0, so callers can
 * look up unchecked input.
 */
#include "internal/constant/tables.h"

#include <gtest/gtest.h>

#include "internal/constant/types.h"

namespace lr::constant {
namespace {

TEST(ConstantTablesTest, ModuleNamesBothWays) {
  const std::pair<int32_t, const char*> kModules[] = {
      {kModuleVideo, "影片"},  {kModulePicture, "图集"}, {kModuleArticle, "文章"},
      {kModulePerson, "影人"}, {kModuleRole, "角色"},
  };
  // The sizes catch an entry added to a table but not to kModules, which the loop would miss.
  EXPECT_EQ(ModuleName().size(), 5u);
  EXPECT_EQ(ModuleValue().size(), 5u);
  for (const auto& [number, name] : kModules) {
    EXPECT_EQ(ModuleNameOf(number), name);
    EXPECT_EQ(ModuleValueOf(name), number);
  }
  for (int32_t missing : {0, 6, -1}) EXPECT_EQ(ModuleNameOf(missing), "") << missing;
  EXPECT_EQ(ModuleValueOf(""), 0);
  EXPECT_EQ(ModuleValueOf("视频"), 0);
}

TEST(ConstantTablesTest, DoubanSexAndAdvertisementKinds) {
  EXPECT_EQ(DoubanSexValueOf("男"), 1);
  EXPECT_EQ(DoubanSexValueOf("女"), 2);
  EXPECT_EQ(DoubanSexValueOf("未知"), 0);
  EXPECT_EQ(DoubanSexValueOf(""), 0);

  const char* kNames[] = {"启动广告",     "弹窗广告",   "轮播广告",     "横幅广告",
                          "底部浮层广告", "播放前广告", "播放暂停广告", "专栏广告"};
  EXPECT_EQ(AdvTypeName().size(), 8u);
  // Kinds are numbered from 1 without gaps, so kind - 1 is the index into kNames.
  for (int32_t kind = kAdvStart; kind <= kAdvColumn; ++kind) {
    EXPECT_EQ(AdvTypeNameOf(kind), kNames[kind - 1]) << kind;
  }
  EXPECT_EQ(AdvTypeNameOf(0), "");
  EXPECT_EQ(AdvTypeNameOf(9), "");
}

}  // namespace
}  // namespace lr::constant
