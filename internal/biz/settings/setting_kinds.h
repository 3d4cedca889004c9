// The kinds of the settings table's rows, as the shared numbers name them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/constant/types.h"

namespace lr::settings {

using constant::kBaseConf;
using constant::kBlankConf;
using constant::kCollectArticleConf;
using constant::kCollectAtlasConf;
using constant::kCollectPersonConf;
using constant::kCollectVideoConf;
using constant::kCustomConf;
using constant::kDomainReplace;
using constant::kGetMovieConf;
using constant::kImageConf;
using constant::kImageDomainConf;
using constant::kPreferencesConf;

// The name a kind's rows are stored under; the decimal text of a number without one.
inline std::string KindName(int32_t kind) {
  static constexpr std::string_view kNames[] = {
      "Unknown",          "ImageConf",          "ImageDomainConf",   "GetMovieConf",
      "CustomConf",       "BlankConf",          "BaseConf",          "CollectVideoConf",
      "CollectAtlasConf", "CollectArticleConf", "CollectPersonConf", "PreferencesConf",
      "DomainReplace"};
  if (kind < 0 || kind > kDomainReplace) return std::to_string(kind);
  return std::string(kNames[kind]);
}

}  // namespace lr::settings
