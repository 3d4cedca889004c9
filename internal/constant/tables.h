// Lookup tables between numbers and Chinese names, built on first use and only read afterwards.
// A key without an entry gives the empty text or 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lr::constant {

using NameByNumber = std::map<int32_t, std::string>;
using NumberByName = std::map<std::string, int32_t, std::less<>>;

const NameByNumber& ModuleName();      // 1 "影片" ... 5 "角色"
const NumberByName& ModuleValue();     // the same pairs, name to number
const NumberByName& DoubanSexValue();  // "男" 1, "女" 2
const NameByNumber& AdvTypeName();     // 1 "启动广告" ... 8 "专栏广告"

std::string_view ModuleNameOf(int32_t module);
int32_t ModuleValueOf(std::string_view name);
int32_t DoubanSexValueOf(std::string_view word);
std::string_view AdvTypeNameOf(int32_t adv_type);

}  // namespace lr::constant
