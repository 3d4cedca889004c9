#include "common/utils/captcha/captcha.h"

#include <gd.h>
#include <openssl/rand.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <random>

namespace lr::captcha {
namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kNoLookalikes =
    "ABCDEFGHIJKMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz0123456789";
constexpr std::string_view kUpperAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kLines = 10;

std::string_view Alphabet(int level) {
  switch (level) {
    case 1:
      return kDigits;
    case 2:
      return kNoLookalikes;
    default:
      return kUpperAndDigits;
  }
}

// The noise of one picture: positions, colours and angles need no secrecy, so a generator
// seeded once per picture from the CSPRNG serves; the code itself never comes from it.
class Noise {
 public:
  static Result<Noise> Seeded() {
    std::seed_seq::result_type seed[8];
    if (RAND_bytes(reinterpret_cast<unsigned char*>(seed), sizeof seed) != 1) {
      return Error::Plain("random source failed");
    }
    std::seed_seq seq(std::begin(seed), std::end(seed));
    return Noise(seq);
  }
  // Integer in [a, b).
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b - 1)(gen_); }
  // Real in [0, 1).
  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

 private:
  explicit Noise(std::seed_seq& seq) : gen_(seq) {}
  std::mt19937_64 gen_;
};

// gd keeps 7 bits of alpha with 0 opaque; the colours here are 8-bit opacities.
int Color(int r, int g, int b, int a) {
  return gdTrueColorAlpha(r, g, b, (255 - a) * 127 / 255);
}

struct ImageDeleter {
  void operator()(gdImage* im) const { gdImageDestroy(im); }
};

// gd's FreeType cache must be set up once before threads draw text.
void SetUpFonts() {
  static std::once_flag once;
  std::call_once(once, [] { gdFontCacheSetup(); });
}

// Draws one character turned by a random angle about (x, y); returns gd's failure text.
const char* WriteText(gdImage* im, Noise& noise, const std::string& font, double size, char c,
                      double x, double y) {
  double u1 = noise.Uniform();
  double u2 = noise.Uniform();
  double degrees = 40 - 80 * noise.Uniform();
  double theta = degrees * std::numbers::pi / 180;
  char s[2] = {c, '\0'};

  // Advance width of the character, for the anchor.
  int box[8];
  if (const char* err =
          gdImageStringFT(nullptr, box, 0, const_cast<char*>(font.c_str()), size, 0, 0, 0, s)) {
    return err;
  }
  double advance = box[2] - box[0];
  double line_height = 1.2 * size;

  // Baseline origin in the turned frame, relative to the centre of turning.
  double dx = -10 - 5 * u1 - 0.2 * advance;
  double dy = -5 * u2 + 0.5 * line_height;
  double ox = x + dx * std::cos(theta) - dy * std::sin(theta);
  double oy = y + dx * std::sin(theta) + dy * std::cos(theta);

  int color = Color(noise.Int(0, 100), noise.Int(0, 100), noise.Int(0, 100), 255);
  noise.Int(0, 100);  // a fourth draw, as the colour helper always makes one for alpha
  // gd turns counter-clockwise on screen; the angle above turns clockwise.
  return gdImageStringFT(im, box, color, const_cast<char*>(font.c_str()), size, -theta,
                         static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oy)), s);
}

}  // namespace

Result<std::string> RandomKey(int length, int level) {
  if (length <= 0) return std::string();
  std::string_view alphabet = Alphabet(level);
  // Bytes at or above the largest multiple of the alphabet's size are redrawn, so every
  // character is equally likely.
  const unsigned limit = 256 - 256 % alphabet.size();
  std::string code;
  code.reserve(length);
  unsigned char buf[64];
  while (static_cast<int>(code.size()) < length) {
    if (RAND_bytes(buf, sizeof buf) != 1) return Error::Plain("random source failed");
    for (unsigned char b : buf) {
      if (b >= limit) continue;
      code.push_back(alphabet[b % alphabet.size()]);
      if (static_cast<int>(code.size()) == length) break;
    }
  }
  return code;
}

Result<std::string> GenerateImageByte(int width, int height, std::string_view text,
                                      const std::string& font_path) {
  if (width <= 0 || height <= 0) return Error::Plain("captcha size must be positive");
  auto noise = Noise::Seeded();
  if (!noise.ok()) return noise.TakeError();
  SetUpFonts();

  std::unique_ptr<gdImage, ImageDeleter> im(gdImageCreateTrueColor(width, height));
  if (!im) return Error::Plain("cannot create the captcha canvas");
  gdImageSaveAlpha(im.get(), 1);

  // The background replaces the canvas; lines and text are blended over it.
  gdImageAlphaBlending(im.get(), 0);
  int bg =
      Color(noise->Int(240, 255), noise->Int(240, 255), noise->Int(240, 255), noise->Int(240, 255));
  gdImageFilledRectangle(im.get(), 0, 0, width - 1, height - 1, bg);
  gdImageAlphaBlending(im.get(), 1);

  for (int i = 0; i < kLines; ++i) {
    double x1 = width * noise->Uniform(), y1 = height * noise->Uniform();
    double x2 = width * noise->Uniform(), y2 = height * noise->Uniform();
    int color =
        Color(noise->Int(0, 255), noise->Int(0, 255), noise->Int(0, 255), noise->Int(0, 255));
    gdImageSetThickness(im.get(), 1 + noise->Int(0, 3));
    gdImageLine(im.get(), static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                static_cast<int>(y2), color);
  }
  gdImageSetThickness(im.get(), 1);

  double size = 5 + height / 2;  // points at 72 dpi, so one point is one pixel
  int probe[8];
  if (const char* err = gdImageStringFT(nullptr, probe, 0, const_cast<char*>(font_path.c_str()),
                                        size, 0, 0, 0, const_cast<char*>("0"))) {
    return Error::Plain(std::string("captcha font: ") + err);
  }
  if (!text.empty()) {
    int step = width / static_cast<int>(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      double x = 0.8 * size + static_cast<double>(i) * step;
      if (const char* err = WriteText(im.get(), *noise, font_path, size, text[i], x,
                                      static_cast<double>(height / 2))) {
        return Error::Plain(std::string("captcha font: ") + err);
      }
    }
  }

  int len = 0;
  void* png = gdImagePngPtr(im.get(), &len);
  if (!png || len <= 0) {
    if (png) gdFree(png);
    return Error::Plain("cannot encode the captcha as PNG");
  }
  std::string bytes(static_cast<const char*>(png), static_cast<size_t>(len));
  gdFree(png);
  return bytes;
}

Result<Captcha> GenerateDefaultImageByte(const std::string& font_path) {
  auto code = RandomKey(6, 0);
  if (!code.ok()) return code.TakeError();
  auto png = GenerateImageByte(200, 50, *code, font_path);
  if (!png.ok()) return png.TakeError();
  return Captcha{std::move(png).value(), std::move(code).value()};
}

}  // namespace lr::captcha
