/*
 * Checks captcha code drawing and PNG rendering through the public functions, with no mocks. Codes
 * are drawn many times and compared with the exact alphabet of their level, since random output
 * has no fixed expected value. Images are checked by their PNG signature, then decoded again with
 * gd so that size and pixels can be read. Failure cases cover bad sizes and a font path that does
 * not exist.
 */
#include "common/utils/captcha/captcha.h"

#include <gd.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace lr::captcha {
namespace {

constexpr std::string_view kUpperAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

TEST(RandomKey, DrawsEveryCharacterOfTheLevelsAlphabetAndNothingElse) {
  struct Case {
    int level;
    std::string_view alphabet;
  };
  // Levels 0, 3 and -1 share one alphabet, so a level outside 1 and 2 falls back to capitals and
  // digits. Level 2 leaves out L and O in both cases: 24 + 24 letters and 10 digits make 58.
  const Case cases[] = {
      {1, "0123456789"},     {2, "ABCDEFGHIJKMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz0123456789"},
      {0, kUpperAndDigits},  {3, kUpperAndDigits},
      {-1, kUpperAndDigits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
      auto key = RandomKey(40, c.level);
      ASSERT_TRUE(key.ok());
      ASSERT_EQ(key->size(), 40u);
      for (char ch : *key) {
        ASSERT_NE(c.alphabet.find(ch), std::string_view::npos) << "unexpected " << ch;
        seen.insert(ch);
      }
    }
    // 8000 draws leave no character of a 58-letter alphabet out unless the draw is biased.
    EXPECT_EQ(seen.size(), c.alphabet.size());
  }
}

TEST(RandomKey, NonPositiveLengthGivesTheEmptyCode) {
  // A negative length counts as zero and succeeds; it is not reported as an error.
  for (int length : {0, -1, -100}) {
    auto key = RandomKey(length, 0);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(*key, "");
  }
}

TEST(RandomKey, CodesDoNotRepeat) {
  std::set<std::string> codes;
  // With 36 characters in 12 places there are 36^12 codes, so a single repeat among 1000 would
  // point to a poor random source.
  for (int i = 0; i < 1000; ++i) codes.insert(*RandomKey(12, 0));
  EXPECT_EQ(codes.size(), 1000u);
}

struct ImageDeleter {
  void operator()(gdImage* im) const { gdImageDestroy(im); }
};
using Image = std::unique_ptr<gdImage, ImageDeleter>;

// The returned pointer owns the gd image and is null when gd cannot decode the bytes, so callers
// assert it before reading pixels.
Image Decode(const std::string& png) {
  return Image(
      gdImageCreateFromPngPtr(static_cast<int>(png.size()), const_cast<char*>(png.data())));
}

bool IsPng(const std::string& bytes) {
  // The explicit count of 8 compares the signature as raw bytes, and the size must exceed 8 so
  // that a bare signature does not pass.
  return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0;
}

TEST(GenerateImageByte, WritesAPngOfTheAskedSize) {
  struct Case {
    int width, height;
    const char* text;
  };
  // The empty text and the 1x1 canvas must still give a valid image, even where no glyph can be
  // drawn or fit.
  const Case cases[] = {
      {200, 50, "ABC123"}, {120, 40, "7"}, {320, 80, "xYz09"}, {60, 20, ""}, {1, 1, "Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.text);
    auto png = GenerateImageByte(c.width, c.height, c.text);
    ASSERT_TRUE(png.ok()) << png.error().message();
    ASSERT_TRUE(IsPng(*png));
    Image im = Decode(*png);
    ASSERT_TRUE(im);
    EXPECT_EQ(gdImageSX(im.get()), c.width);
    EXPECT_EQ(gdImageSY(im.get()), c.height);
  }
}

TEST(GenerateImageByte, BackgroundIsLightAndTheCodeIsDark) {
  for (int round = 0; round < 5; ++round) {
    auto png = GenerateImageByte(200, 50, "WWWWWW");
    ASSERT_TRUE(png.ok());
    Image im = Decode(*png);
    ASSERT_TRUE(im);
    // The colours are drawn anew for each image, so the background is found by counting equal
    // pixels, not by a fixed value.
    std::map<int, int> counts;
    int dark = 0;
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 200; ++x) {
        int px = gdImageGetTrueColorPixel(im.get(), x, y);
        ++counts[px];
        if (gdTrueColorGetRed(px) < 100 && gdTrueColorGetGreen(px) < 100 &&
            gdTrueColorGetBlue(px) < 100) {
          ++dark;
        }
      }
    }
    // The most frequent colour is the background: every channel in [240, 255), nearly opaque.
    auto bg = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                return a.second < b.second;
              })->first;
    for (int ch : {gdTrueColorGetRed(bg), gdTrueColorGetGreen(bg), gdTrueColorGetBlue(bg)}) {
      EXPECT_GE(ch, 240);
      EXPECT_LE(ch, 254);
    }
    // gd's alpha runs from 0, opaque, to 127, fully transparent, so 8 is still close to opaque.
    EXPECT_LE(gdTrueColorGetAlpha(bg), 8);
    // Six bold glyphs of 30 pixels cover far more than a few hundred pixels.
    EXPECT_GT(dark, 600);
  }
}

TEST(GenerateImageByte, RefusesBadSizesAndFonts) {
  EXPECT_FALSE(GenerateImageByte(0, 50, "A").ok());
  EXPECT_FALSE(GenerateImageByte(200, -1, "A").ok());
  // The empty text draws no glyph, yet a missing font must fail there too, so the font is checked
  // whatever the text is.
  for (const char* text : {"A", ""}) {
    auto png = GenerateImageByte(200, 50, text, "/nonexistent/font.ttf");
    ASSERT_FALSE(png.ok());
    EXPECT_NE(png.error().message().find("font"), std::string::npos) << png.error().message();
  }
}

TEST(GenerateDefaultImageByte, GivesA200By50PngAndASixCharacterCode) {
  std::set<std::string> codes;
  for (int i = 0; i < 20; ++i) {
    auto c = GenerateDefaultImageByte();
    ASSERT_TRUE(c.ok()) << c.error().message();
    ASSERT_EQ(c->code.size(), 6u);
    for (char ch : c->code) EXPECT_NE(kUpperAndDigits.find(ch), std::string_view::npos);
    codes.insert(c->code);
    ASSERT_TRUE(IsPng(c->png));
    Image im = Decode(c->png);
    ASSERT_TRUE(im);
    EXPECT_EQ(gdImageSX(im.get()), 200);
    EXPECT_EQ(gdImageSY(im.get()), 50);
  }
  EXPECT_EQ(codes.size(), 20u);
}

TEST(GenerateDefaultImageByte, MissingFontFails) {
  auto c = GenerateDefaultImageByte("/nonexistent/font.ttf");
  ASSERT_FALSE(c.ok());
  EXPECT_NE(c.error().message().find("font"), std::string::npos);
}

}  // namespace
}  // namespace lr::captcha
