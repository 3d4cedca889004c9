/*
 * Turns the current time and a code into a short JSON text and encrypts it under the caller's key,
 * passing an encryption error back as the result.
 */
#include "internal/global/signature.h"

#include <chrono>

#include "common/encrypt/aes.h"
#include "common/text/json_write.h"
#include "internal/util/timeutil/date.h"

namespace lr::global {

std::string SignatureText(int64_t unix_seconds, const std::string& code) {
  std::string out = "{";
  bool first = true;
  text::AppendJsonIntMember(&out, &first, "timestamp", unix_seconds);
  text::AppendJsonTextMember(&out, &first, "code", code);
  out += '}';
  return out;
}

Result<std::string> MakeSignature(std::string_view link_key, const std::string& code) {
  // Read on each call, so the text changes with the second.
  const int64_t now = util::NowUnix();
  return encrypt::AesEncrypt(SignatureText(now, code), link_key);
}

}  // namespace lr::global
