// The access key check: stamp window, station code, undecryptable and unreadable keys.
#include <gtest/gtest.h>

#include <string>

#include "common/encrypt/aes.h"
#include "common/encrypt/base64url.h"
#include "internal/service/common/key_check.h"

namespace lr::service::common {
namespace {

constexpr const char* kLinkKey = "0123456789abcdef0123456789abcdef";
constexpr int64_t kNow = 1'800'000'000;

std::string Seal(const std::string& plain, const std::string& key = kLinkKey) {
  auto sealed = encrypt::AesEncrypt(plain, key);
  EXPECT_TRUE(sealed.ok());
  return sealed.ok() ? *sealed : std::string();
}

std::string KeyAt(int64_t stamp, const std::string& code) {
  return Seal(R"({"timestamp":)" + std::to_string(stamp) + R"(,"code":")" + code + R"("})");
}

KeyCheckDeps Deps(std::string station_code, bool station_fails = false) {
  KeyCheckDeps d;
  d.link_key = kLinkKey;
  d.now_unix = [] { return kNow; };
  d.station_code = [station_code, station_fails](const Ctx&) -> Result<std::string> {
    if (station_fails) return Error::Plain("settings unreadable");
    return station_code;
  };
  return d;
}

struct Case {
  const char* name;
  std::string key;
  std::string station;
  bool station_fails;
  int status;  // 0: accepted
  const char* message;
};

TEST(ValidateKeyTest, AnswersEachFailureWithItsOwnText) {
  const Case cases[] = {
      {"fresh", KeyAt(kNow, "s1"), "s1", false, 0, ""},
      {"exactly two minutes old", KeyAt(kNow - 120, "s1"), "s1", false, 0, ""},
      {"a second older", KeyAt(kNow - 121, "s1"), "s1", false, 400, "访问密匙已过期"},
      {"an hour ahead", KeyAt(kNow + 3600, "s1"), "s1", false, 0, ""},
      {"a day ahead", KeyAt(kNow + 86400, "s1"), "s1", false, 0, ""},
      {"ten days ahead", KeyAt(kNow + 10 * 86400, "s1"), "s1", false, 400, "访问密匙已过期"},
      {"no stamp", Seal(R"({"code":"s1"})"), "s1", false, 400, "访问密匙已过期"},
      {"wrong code", KeyAt(kNow, "s2"), "s1", false, 400, "站长校验码不正确"},
      {"code longer", KeyAt(kNow, "s1x"), "s1", false, 400, "站长校验码不正确"},
      // No station code set: every key is refused, an empty code included.
      {"empty code, empty station", KeyAt(kNow, ""), "", false, 500,
       "获取站长配置校验码失败，请确实是否已经配置站长校验码"},
      {"a code, empty station", KeyAt(kNow, "s1"), "", false, 500,
       "获取站长配置校验码失败，请确实是否已经配置站长校验码"},
      {"empty code, station set", KeyAt(kNow, ""), "s1", false, 400, "站长校验码不正确"},
      {"not base64", "abc=", "s1", false, 400, "访问密匙不正确"},
      {"empty", "", "s1", false, 400, "访问密匙不正确"},
      {"other link key", Seal(R"({"timestamp":1,"code":"s1"})", "fedcba9876543210fedcba9876543210"),
       "s1", false, 0, nullptr},
      {"not JSON", Seal("timestamp"), "s1", false, 500, "解析请求参数失败，请检查请求参数是否正常"},
      {"stamp not a number", Seal(R"({"timestamp":"x","code":"s1"})"), "s1", false, 500,
       "解析请求参数失败，请检查请求参数是否正常"},
      {"settings unreadable", KeyAt(kNow, "s1"), "s1", true, 500,
       "获取站长配置校验码失败，请确实是否已经配置站长校验码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Error err = ValidateKey(Deps(c.station, c.station_fails), c.key);
    if (c.message == nullptr) {
      // Sealed with another key: refused one way or another, never accepted.
      EXPECT_TRUE(err) << c.name;
      continue;
    }
    if (c.status == 0) {
      EXPECT_FALSE(err) << err.message();
    } else {
      ASSERT_TRUE(err);
      EXPECT_EQ(err.code(), c.status);
      EXPECT_EQ(err.message(), c.message);
    }
  }
}

TEST(ValidateKeyTest, AFlippedCipherBlockIsNotAccepted) {
  std::string key = KeyAt(kNow, "s1");
  ASSERT_FALSE(ValidateKey(Deps("s1"), key));
  auto raw = encrypt::Base64UrlDecode(key, encrypt::LineBreaks::kRefuse);
  ASSERT_TRUE(raw.ok());
  // A bit of the IV moves the same bit of the first block: bytes 13 to 15 are the stamp's first
  // digits. (Flipping letters of the field name is no test: names match in any letter case.)
  for (size_t at : {size_t{13}, size_t{14}, size_t{15}}) {
    std::string bent = *raw;
    bent[at] = static_cast<char>(bent[at] ^ 0x01);
    Error err = ValidateKey(Deps("s1"), encrypt::Base64UrlEncode(bent));
    EXPECT_TRUE(err) << "byte " << at;
  }
}

}  // namespace
}  // namespace lr::service::common
