#include "common/encrypt/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace lr::encrypt {
namespace {

std::string HexDigest(const EVP_MD* md, std::string_view text) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), buf, &len, md, nullptr) != 1) {
    // Only an allocation failure inside OpenSSL gets here.
    throw std::runtime_error("digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[buf[i] >> 4];
    out += kHex[buf[i] & 0x0F];
  }
  return out;
}

}  // namespace

std::string Md5Encrypt(std::string_view text) {
  return HexDigest(EVP_md5(), text);
}

std::string Sha256Hex(std::string_view text) {
  return HexDigest(EVP_sha256(), text);
}

}  // namespace lr::encrypt
