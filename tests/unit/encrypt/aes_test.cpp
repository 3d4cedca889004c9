/*
 * Checks AES encryption of text into a base64url envelope and back. The envelope holds a 16-byte
 * IV followed by the CBC blocks, and the tests rely on that layout to measure sizes, compare IVs
 * and build damaged inputs by hand. The lower-level CBC function is first tied to a published
 * vector, then used to craft envelopes with chosen padding that the normal encryption path would
 * not produce.
 */
#include "common/encrypt/aes.h"

#include <gtest/gtest.h>

#include "common/encrypt/aes_cbc.h"
#include "common/encrypt/base64url.h"

namespace lr::encrypt {
namespace {

const std::string kKey16 = "0123456789abcdef";
const std::string kKey24 = "0123456789abcdef01234567";
const std::string kKey32 = "0123456789abcdef0123456789abcdef";
const std::string kIv = "fedcba9876543210";

// An envelope made from known parts, so decryption can be checked against its layout.
std::string Envelope(std::string_view plain_block_data, const std::string& key) {
  // The data goes to the CBC step as given, so the caller must supply whole 16-byte blocks with
  // their padding bytes in place. That is what lets a test choose a wrong padding. The check is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  auto sealed = AesCbcEncrypt(plain_block_data, key, kIv);
  EXPECT_TRUE(sealed.ok());
  return Base64UrlEncode(kIv + *sealed);
}

TEST(AesTest, RoundTripsEveryKeySizeAndLength) {
  const std::string plains[] = {"",
                                "a",
                                std::string(15, 'x'),
                                std::string(16, 'y'),
                                std::string(17, 'z'),
                                "{\"key\":\"值\",\"n\":1}",
                                std::string(1000, '\x01')};
  for (const std::string& key : {kKey16, kKey24, kKey32}) {
    for (const std::string& plain : plains) {
      SCOPED_TRACE(std::to_string(key.size()) + "/" + std::to_string(plain.size()));
      auto text = AesEncrypt(plain, key);
      ASSERT_TRUE(text.ok()) << text.error().message();
      // The text uses the URL alphabet without fill characters, so it can be placed in a URL
      // without escaping.
      EXPECT_EQ(text->find_first_of("=+/"), std::string::npos);
      auto raw = Base64UrlDecode(*text);
      ASSERT_TRUE(raw.ok());
      // IV, then the text filled up to the next whole block.
      EXPECT_EQ(raw->size(), 16 + (plain.size() / 16 + 1) * 16);
      // The size formula gives 32 bytes for lengths 0 and 15, 48 for 16 and 17, and 1024 for 1000.
      // A text that already ends on a block boundary gains a whole extra block.
      auto back = AesDecrypt(*text, key);
      ASSERT_TRUE(back.ok()) << back.error().message();
      EXPECT_EQ(*back, plain);
    }
  }
}

TEST(AesTest, EveryEncryptionTakesAFreshIv) {
  auto a = AesEncrypt("same text", kKey32);
  auto b = AesEncrypt("same text", kKey32);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  // The first 16 decoded bytes are the IV. Comparing them shows that the difference comes from the
  // IV itself and not just from the blocks after it.
  EXPECT_NE(Base64UrlDecode(*a)->substr(0, 16), Base64UrlDecode(*b)->substr(0, 16));
  auto empty = AesEncrypt("", kKey16);
  ASSERT_TRUE(empty.ok());
  // An empty text gives 16 bytes of IV and one block of padding; 32 bytes are 256 bits, which need
  // 43 base64 characters without fill.
  EXPECT_EQ(empty->size(), 43u);
}

TEST(AesTest, MatchesAesCbcWithTheIvPlacedFirst) {
  // NIST SP 800-38A F.2.1, first block, AES-128-CBC.
  const std::string key("\x2b\x7e\x15\x16\x28\xae\xd2\xa6\xab\xf7\x15\x88\x09\xcf\x4f\x3c", 16);
  const std::string iv("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
  const std::string plain("\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a", 16);
  const std::string cipher("\x76\x49\xab\xac\x81\x19\xb2\x46\xce\xe9\x8e\x9b\x12\xe9\x19\x7d", 16);
  auto sealed = AesCbcEncrypt(plain, key, iv);
  ASSERT_TRUE(sealed.ok());
  EXPECT_EQ(*sealed, cipher);

  auto back = AesDecrypt(Envelope(PKCS7Padding("hello", 16), kKey24), kKey24);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, "hello");
}

TEST(AesTest, PaddingFillsToTheNextWholeBlock) {
  EXPECT_EQ(PKCS7Padding("", 16), std::string(16, '\x10'));
  EXPECT_EQ(PKCS7Padding(std::string(15, 'a'), 16), std::string(15, 'a') + "\x01");
  EXPECT_EQ(PKCS7Padding(std::string(16, 'a'), 16), std::string(16, 'a') + std::string(16, '\x10'));
}

TEST(AesTest, RefusesMalformedTextsAndKeys) {
  struct Case {
    const char* name;
    std::string text;
    std::string key;
    std::string want;  // a part of the failure's text
  };
  // The checks run in stages: alphabet, minimum length, then whole blocks. Sixteen bytes are an IV
  // with nothing after it, and 26 leave 10 bytes after the IV. In the last case the final byte
  // claims 32 bytes of padding where only 16 were decrypted.
  const Case cases[] = {
      {"fill character", Base64UrlEncode(std::string(32, 'a')) + "=", kKey16, "illegal base64"},
      {"standard alphabet", "ab+/" + Base64UrlEncode(std::string(32, 'a')), kKey16,
       "illegal base64"},
      {"fifteen bytes", Base64UrlEncode(std::string(15, 'a')), kKey16, "ciphertext too short"},
      {"iv alone", Base64UrlEncode(std::string(16, 'a')), kKey16, "ciphertext too short"},
      {"partial block", Base64UrlEncode(std::string(26, 'a')), kKey16,
       "ciphertext is not a multiple of the block size"},
      {"key of ten bytes", Base64UrlEncode(std::string(32, 'a')), "0123456789", "key size"},
      {"fill longer than the text", Envelope(std::string(15, 'a') + "\x20", kKey16), kKey16,
       "padding"},
  };
  for (const Case& c : cases) {
    auto r = AesDecrypt(c.text, c.key);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error().message().find(c.want), std::string::npos)
        << c.name << ": " << r.error().message();
  }
  auto r = AesEncrypt("x", "0123456789");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message().find("key size"), std::string::npos);
}

TEST(AesTest, FillIsCountedNotCompared) {
  // A last byte of 20 over two blocks drops 20 bytes although the others do not match it.
  std::string data = std::string(31, 'a') + "\x14";
  auto r = AesDecrypt(Envelope(data, kKey16), kKey16);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, std::string(12, 'a'));
}

}  // namespace
}  // namespace lr::encrypt
