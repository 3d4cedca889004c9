#include "common/encrypt/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace lr::encrypt {
namespace {

// Pieces handed to OpenSSL at a time: its lengths are ints, and a piece of whole groups keeps
// the fill where it belongs.
constexpr size_t kBytesPerPiece = 48 * 1024;
constexpr size_t kDigitsPerPiece = kBytesPerPiece / 3 * 4;

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // the coder ends with a NUL
  size_t written = 0;
  for (size_t at = 0; at < bytes.size(); at += kBytesPerPiece) {
    const std::string_view piece = bytes.substr(at, kBytesPerPiece);
    written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[written]),
                                                   Bytes(piece), static_cast<int>(piece.size())));
  }
  out.resize(written);
  return out;
}

void AppendBase64Decoded(std::string_view text, std::string* out) {
  const size_t fill = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
  const size_t start = out->size();
  out->resize(start + text.size() / 4 * 3 + 1);
  size_t written = start;
  for (size_t at = 0; at < text.size(); at += kDigitsPerPiece) {
    const std::string_view piece = text.substr(at, kDigitsPerPiece);
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&(*out)[written]), Bytes(piece),
                                  static_cast<int>(piece.size()));
    if (n > 0) written += static_cast<size_t>(n);
  }
  // The coder reads the fill as zero bits and counts a byte for each "=".
  out->resize(written - std::min(fill, written - start));
}

std::string DecodeBase64Digits(std::string_view digits, bool url_safe) {
  std::string text(digits);
  if (url_safe) {
    std::replace(text.begin(), text.end(), '-', '+');
    std::replace(text.begin(), text.end(), '_', '/');
  }
  text.append((4 - text.size() % 4) % 4, '=');
  std::string out;
  AppendBase64Decoded(text, &out);
  return out;
}

}  // namespace lr::encrypt
