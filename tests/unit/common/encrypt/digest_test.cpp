/*
 * Checks the MD5 and SHA-256 helpers against known digests as lower-case hex text, so a change of
 * letter case fails just like a wrong digest.
 */
#include "common/encrypt/digest.h"

#include <gtest/gtest.h>

namespace lr::encrypt {
namespace {

TEST(DigestTest, Md5MatchesTheReferenceSuite) {
  // The last two texts, of 62 and 80 bytes, exceed the 55 that fit in one MD5 block with padding
  // and length, so they also test carrying state into a second block.
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, hex] : cases) EXPECT_EQ(Md5Encrypt(text), hex) << text;
}

TEST(DigestTest, Sha256IsLowerCaseHex) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace lr::encrypt
