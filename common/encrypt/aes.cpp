/*
 * Seals a text as base64 of the IV followed by the ciphertext, and opens it again. AesEncrypt
 * pads, draws a fresh IV and encrypts; AesDecrypt goes the other way and removes the fill itself,
 * because the CBC layer leaves padding alone.
 */
#include "common/encrypt/aes.h"

#include <openssl/rand.h>

#include "common/encrypt/aes_cbc.h"
#include "common/encrypt/base64url.h"

namespace lr::encrypt {

lr::Result<std::string> AesEncrypt(std::string_view plaintext, std::string_view key) {
  if (auto err = CheckAesKey(key)) return err;
  std::string padded = PKCS7Padding(plaintext, kAesBlockSize);
  std::string iv(kAesBlockSize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), static_cast<int>(iv.size())) != 1) {
    return lr::Error::Plain("aes: random source failed");
  }
  auto sealed = AesCbcEncrypt(padded, key, iv);
  if (!sealed.ok()) return sealed.TakeError();
  // The IV travels in front for AesDecrypt to split off: 20 bytes of text are padded to 32, and
  // with the IV make 48 bytes, or 64 characters.
  return Base64UrlEncode(iv + *sealed);
}

lr::Result<std::string> AesDecrypt(std::string_view text, std::string_view key) {
  auto raw = Base64UrlDecode(text, LineBreaks::kSkip);
  if (!raw.ok()) return raw.TakeError();
  if (auto err = CheckAesKey(key)) return err;
  std::string_view bytes = *raw;
  if (bytes.size() < kAesBlockSize) return lr::Error::Plain("ciphertext too short");
  std::string_view iv = bytes.substr(0, kAesBlockSize);
  std::string_view body = bytes.substr(kAesBlockSize);
  if (body.size() % kAesBlockSize != 0) {
    return lr::Error::Plain("ciphertext is not a multiple of the block size");
  }
  // An IV with no block after it holds nothing to decrypt, not even the fill.
  if (body.empty()) return lr::Error::Plain("ciphertext too short");
  auto plain = AesCbcDecrypt(body, key, iv);
  if (!plain.ok()) return plain.TakeError();
  std::string out = std::move(*plain);
  // The body is not empty here, so there is a last byte to read. It counts the fill: 32 bytes
  // ending in 12 leave 20.
  size_t pad = static_cast<unsigned char>(out.back());
  if (pad > out.size()) return lr::Error::Plain("aes: invalid padding");
  out.resize(out.size() - pad);
  return out;
}

}  // namespace lr::encrypt
