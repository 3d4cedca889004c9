/*
 * Checks sealed texts: unpadded URL-safe base64 over an IV followed by AES-CBC blocks. Most tests
 * seal with AesEncrypt and open with AesDecrypt. Envelope instead runs the bare cipher with a
 * fixed IV, so that a test can choose the very fill bytes that decryption meets. Failures are
 * matched by a part of their message. One test hands the blocks to the openssl tool, to compare
 * with an independent implementation.
 */
#include "common/encrypt/aes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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
  // The cipher call adds no fill of its own, so callers pass whole blocks: PKCS7Padding("hello",
  // 16), or 15 letters and a chosen last byte.
  auto sealed = AesCbcEncrypt(plain_block_data, key, kIv);
  EXPECT_TRUE(sealed.ok());
  return Base64UrlEncode(kIv + *sealed);
}

TEST(AesTest, RoundTripsEveryKeySizeAndLength) {
  // Lengths 15, 16 and 17 sit around the block edge. With the IV they seal to 32, 48 and 48 bytes,
  // because a text that ends on the edge still gains a whole block of fill.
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
      EXPECT_EQ(text->find_first_of("=+/"), std::string::npos);
      auto raw = Base64UrlDecode(*text);
      ASSERT_TRUE(raw.ok());
      // IV, then the text filled up to the next whole block.
      EXPECT_EQ(raw->size(), 16 + (plain.size() / 16 + 1) * 16);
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
  // The first 16 decoded bytes are the IV, so this shows that the IV itself changed and not just
  // the blocks after it.
  EXPECT_NE(Base64UrlDecode(*a)->substr(0, 16), Base64UrlDecode(*b)->substr(0, 16));
  auto empty = AesEncrypt("", kKey16);
  ASSERT_TRUE(empty.ok());
  // The IV and one block of fill make 32 bytes. Ten groups of three give 40 characters and the two
  // bytes left over give 3.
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

  // AesDecrypt is given no IV, so this opens only if it takes the first 16 bytes of the text as
  // one.
  auto back = AesDecrypt(Envelope(PKCS7Padding("hello", 16), kKey24), kKey24);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, "hello");
}

TEST(AesTest, PaddingFillsToTheNextWholeBlock) {
  // Each fill byte holds the length of the fill: 16 for an empty text, 1 after 15 letters. A full
  // block needs a further block, or its last letter would be read as a count.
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
  // Past the IV, 15 and 16 bytes leave nothing to decrypt, and 26 leave 10, which is no whole
  // block. The ten-byte key comes with a text of valid shape, so that only the key can be refused.
  // The last case ends in 0x20, a count of 32 over a plaintext of 16 bytes.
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

TEST(AesTest, ASixteenByteTextSealsToSixtyFourCharacters) {
  auto text = AesEncrypt("0123456789abcdef", kKey32);
  ASSERT_TRUE(text.ok());
  // 48 bytes are 16 groups of three, hence 64 characters. At this length even padded base64 would
  // carry no '='.
  EXPECT_EQ(text->size(), 64u);  // IV, the text's block and a whole block of fill
  EXPECT_EQ(text->find('='), std::string::npos);
}

TEST(AesTest, LineBreaksInsideAnEnvelopeAreReadPast) {
  // The plaintext has a line feed of its own, to show that skipping breaks in the envelope leaves
  // those in the content alone.
  auto text = AesEncrypt("http://a\nhttp://b", kKey32);
  ASSERT_TRUE(text.ok());
  struct Case {
    const char* name;
    std::string text;
    bool opens;
  } cases[] = {
      {"line feed", text->substr(0, 20) + "\n" + text->substr(20), true},
      {"carriage return and line feed", text->substr(0, 10) + "\r\n" + text->substr(10) + "\n",
       true},
      {"trailing fill", *text + "=", false},
      {"fill after a line break", *text + "\n=", false},
      {"blank", text->substr(0, 20) + " " + text->substr(20), false},
  };
  for (const Case& c : cases) {
    auto plain = AesDecrypt(c.text, kKey32);
    EXPECT_EQ(plain.ok(), c.opens) << c.name;
    if (plain.ok()) {
      EXPECT_EQ(*plain, "http://a\nhttp://b") << c.name;
    }
  }
}

// Two lower-case digits for each byte, as the openssl command line takes them. The loop variable
// is unsigned because a byte such as 0xe5 could otherwise be negative and index before the table;
// here it gives 14 and 5, "e5".
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The envelope is plain AES-256-CBC with PKCS#7 behind its IV: the openssl tool opens it.
TEST(AesTest, TheOpensslToolOpensAnEnvelope) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl tool";
  const std::string plain = "{\"timestamp\":1700000000,\"code\":\"站点\"}";
  auto text = AesEncrypt(plain, kKey32);
  ASSERT_TRUE(text.ok());
  auto raw = Base64UrlDecode(*text);
  ASSERT_TRUE(raw.ok());
  const auto dir = std::filesystem::temp_directory_path();
  // The process id keeps test processes that run side by side from writing the same file.
  const std::string in = (dir / ("lr-aes-" + std::to_string(::getpid()) + ".bin")).string();
  {
    // The inner scope closes the stream, which flushes the blocks to disk before openssl reads
    // them.
    std::ofstream out(in, std::ios::binary);
    out << raw->substr(16);
  }
  // -K takes the key itself in hex, with no password derivation. The IV goes in as an argument,
  // which is why the file starts after byte 16.
  const std::string cmd = "openssl enc -d -aes-256-cbc -K " + Hex(kKey32) + " -iv " +
                          Hex(raw->substr(0, 16)) + " -in " + in;
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string got;
  char buf[256];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) got.append(buf, n);
  EXPECT_EQ(::pclose(p), 0);
  std::filesystem::remove(in);
  EXPECT_EQ(got, plain);
}

TEST(AesTest, FillIsCountedNotCompared) {
  // A last byte of 20 over two blocks drops 20 bytes although the others do not match it.
  std::string data = std::string(31, 'a') + "\x14";
  auto r = AesDecrypt(Envelope(data, kKey16), kKey16);
  ASSERT_TRUE(r.ok());
  // 32 - 20 = 12 letters remain. A count above the block size is accepted as long as the text is
  // that long.
  EXPECT_EQ(*r, std::string(12, 'a'));
}

}  // namespace
}  // namespace lr::encrypt
