/*
 * Runs AES-CBC on whole blocks through OpenSSL's EVP interface, with one routine, Run, behind both
 * directions. CheckAesKey and Run both rely on CipherFor, so the accepted key sizes are stated in
 * one place. Padding is the caller's part: PKCS7Padding adds the fill before encryption, and
 * nothing here takes it off after decryption.
 */
#include "common/encrypt/aes_cbc.h"

#include <openssl/evp.h>

#include <memory>

namespace lr::encrypt {
namespace {

const EVP_CIPHER* CipherFor(size_t key_size) {
  switch (key_size) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    case 32:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

lr::Result<std::string> Run(bool encrypt, std::string_view data, std::string_view key,
                            std::string_view iv) {
  // The key and IV reach OpenSSL as bare pointers without lengths, so wrong sizes must be stopped
  // here or it would read past their ends.
  if (auto err = CheckAesKey(key)) return err;
  if (iv.size() != kAesBlockSize) return lr::Error::Plain("aes: IV length must equal block size");
  if (data.size() % kAesBlockSize != 0) {
    return lr::Error::Plain("aes: input not full blocks");
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return lr::Error::Plain("aes: cannot allocate cipher context");
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  // With padding off, OpenSSL neither adds a block when encrypting nor checks and strips the fill
  // when decrypting, so the output is as long as the input.
  if (EVP_CipherInit_ex(ctx.get(), CipherFor(key.size()), nullptr, k, v, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    return lr::Error::Plain("aes: cannot initialise cipher");
  }
  // The spare block is headroom for the cipher calls; the resize below cuts it off again, so 32
  // bytes in give 32 out.
  std::string out(data.size() + kAesBlockSize, '\0');
  int n = 0, tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) {
    return lr::Error::Plain("aes: cipher failed");
  }
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

}  // namespace

std::string PKCS7Padding(std::string_view bytes, size_t block_size) {
  // With blocks of 16, 20 bytes get 12 more and 32 bytes get 16, so the last byte is a count in
  // either case. block_size must lie between 1 and 255: zero would divide by zero, and a larger
  // count may not fit in one byte.
  size_t pad = block_size - bytes.size() % block_size;
  std::string out(bytes);
  out.append(pad, static_cast<char>(pad));
  return out;
}

lr::Error CheckAesKey(std::string_view key) {
  if (CipherFor(key.size()) == nullptr) {
    return lr::Error::Plain("aes: invalid key size " + std::to_string(key.size()));
  }
  return {};
}

lr::Result<std::string> AesCbcEncrypt(std::string_view data, std::string_view key,
                                      std::string_view iv) {
  return Run(true, data, key, iv);
}

lr::Result<std::string> AesCbcDecrypt(std::string_view data, std::string_view key,
                                      std::string_view iv) {
  return Run(false, data, key, iv);
}

}  // namespace lr::encrypt
