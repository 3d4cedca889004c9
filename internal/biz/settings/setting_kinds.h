// The kinds of the settings table's rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lr::settings {

inline constexpr int32_t kImageConf = 1;
inline constexpr int32_t kImageDomainConf = 2;
inline constexpr int32_t kGetMovieConf = 3;
inline constexpr int32_t kCustomConf = 4;
inline constexpr int32_t kBlankConf = 5;
inline constexpr int32_t kBaseConf = 6;
inline constexpr int32_t kCollectVideoConf = 7;
inline constexpr int32_t kCollectAtlasConf = 8;
inline constexpr int32_t kCollectArticleConf = 9;
inline constexpr int32_t kCollectPersonConf = 10;
inline constexpr int32_t kPreferencesConf = 11;
inline constexpr int32_t kDomainReplaceConf = 12;

// The name a kind's rows are stored under; the decimal text of a number without one.
inline std::string KindName(int32_t kind) {
  static constexpr std::string_view kNames[] = {
      "Unknown",          "ImageConf",          "ImageDomainConf",   "GetMovieConf",
      "CustomConf",       "BlankConf",          "BaseConf",          "CollectVideoConf",
      "CollectAtlasConf", "CollectArticleConf", "CollectPersonConf", "PreferencesConf",
      "DomainReplace"};
  if (kind < 0 || kind > kDomainReplaceConf) return std::to_string(kind);
  return std::string(kNames[kind]);
}

}  // namespace lr::settings
