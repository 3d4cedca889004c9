// Checking and storing one uploaded image under a fresh snowflake name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/result.h"
#include "internal/biz/settings/setting_docs.h"

namespace lr::service::common {

inline constexpr int64_t kDefaultImageMaxSize = 10485760;
inline constexpr const char* kDefaultSupportImgSuffix = ".jpg&jpeg .png .bmp .webp .gif";

// The limits of one request.
struct ImageLimits {
  int64_t max_size = kDefaultImageMaxSize;
  std::string suffixes = kDefaultSupportImgSuffix;  // matched by substring, shown in the refusal
};

// Replaces the limits by those the settings give (a zero volume or an empty list keeps them).
void ApplyImageSettings(const settings::ImageSetting& set, ImageLimits* limits);

// The refusal of an image over the limit ("上传图片大小不能超过%dMB", or KB under one MiB).
Error ImageTooLarge(int64_t max_size);

// The name's suffix: from its last "." on; empty when no "." follows its last "/" or "\".
std::string NameSuffix(std::string_view name);

// Checks size, suffix, folder ("0" to "5") and that the content is a picture by its first bytes
// (PNG, JPEG, GIF, WebP, BMP or ICO; a refused content answers as a refused suffix) in that
// order, then writes the image as images_root + folder + <id> + suffix, making the folder's last
// level when missing. A failure's message is the text to show.
Result<std::string> SaveImage(const ImageLimits& limits, std::string_view content,
                              std::string_view img_type, std::string_view filename,
                              const std::string& images_root);

}  // namespace lr::service::common
