// Image captcha for the sign-in page: a random code and a PNG picture of it on a light,
// line-crossed background, each character dark and turned by a random angle.
#pragma once

#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::captcha {

inline constexpr char kDefaultFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A code of `length` characters drawn with a CSPRNG from the alphabet of `level`: 1 digits;
// 2 letters and digits without L, O, l and o; otherwise upper-case letters and digits.
// A length of 0 or less gives the empty text.
Result<std::string> RandomKey(int length, int level);

// PNG bytes of the text (single-byte characters) drawn on a width x height canvas with the
// TrueType font at font_path.
Result<std::string> GenerateImageByte(int width, int height, std::string_view text,
                                      const std::string& font_path = kDefaultFontPath);

struct Captcha {
  std::string png;
  std::string code;
};

// A 6-character code of upper-case letters and digits on a 200 x 50 picture.
Result<Captcha> GenerateDefaultImageByte(const std::string& font_path = kDefaultFontPath);

}  // namespace lr::captcha
