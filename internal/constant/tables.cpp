/*
 * Keeps number and name tables as function-local statics and answers lookups through two overloads
 * of Find, one for each direction. Each table is built by the first call that needs it, which C++
 * makes thread-safe.
 */
#include "internal/constant/tables.h"

#include "internal/constant/types.h"

namespace lr::constant {
namespace {

// The returned view points into the table's own string, which stays valid because the tables are
// static and const.
std::string_view Find(const NameByNumber& table, int32_t key) {
  auto it = table.find(key);
  return it == table.end() ? std::string_view() : std::string_view(it->second);
}

// The map's transparent comparator lets a string_view be looked up without building a std::string.
int32_t Find(const NumberByName& table, std::string_view key) {
  auto it = table.find(key);
  return it == table.end() ? 0 : it->second;
}

}  // namespace

const NameByNumber& ModuleName() {
  static const NameByNumber table = {
      {kModuleVideo, "影片"},  {kModulePicture, "图集"}, {kModuleArticle, "文章"},
      {kModulePerson, "影人"}, {kModuleRole, "角色"},
  };
  return table;
}

const NumberByName& ModuleValue() {
  // The reverse table is derived from ModuleName, so the two cannot disagree. Names must stay
  // unique: emplace would keep only the lowest number of a repeated name.
  static const NumberByName table = [] {
    NumberByName t;
    for (const auto& [number, name] : ModuleName()) t.emplace(name, number);
    return t;
  }();
  return table;
}

const NumberByName& DoubanSexValue() {
  static const NumberByName table = {{"男", 1}, {"女", 2}};
  return table;
}

const NameByNumber& AdvTypeName() {
  static const NameByNumber table = {
      {kAdvStart, "启动广告"},     {kAdvPopup, "弹窗广告"},      {kAdvCarousel, "轮播广告"},
      {kAdvBanner, "横幅广告"},    {kAdvBottom, "底部浮层广告"}, {kAdvBeforePlay, "播放前广告"},
      {kAdvPause, "播放暂停广告"}, {kAdvColumn, "专栏广告"},
  };
  return table;
}

std::string_view ModuleNameOf(int32_t module) {
  return Find(ModuleName(), module);
}
int32_t ModuleValueOf(std::string_view name) {
  return Find(ModuleValue(), name);
}
int32_t DoubanSexValueOf(std::string_view word) {
  return Find(DoubanSexValue(), word);
}
std::string_view AdvTypeNameOf(int32_t adv_type) {
  return Find(AdvTypeName(), adv_type);
}

}  // namespace lr::constant
