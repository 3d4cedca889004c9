/*
 * Checks and issues signed tokens. Checking has two halves: everything that depends on the token
 * and key alone (splitting, claims, signature) is worked out once and kept per thread, while the
 * time rules run afresh on each call against the caller's clock. Failures found in the first half
 * win over the time rules, except a bad signature, which is only noted there and reported after
 * them. The signature is computed directly with OpenSSL over the text as received; libjwt serves
 * to read the JSON and to sign new tokens.
 */
#include "internal/util/token/jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/encrypt/base64url.h"
#include "internal/util/token/jwt_segments.h"

namespace lr::util {
namespace {

using jwt_detail::JsonStrings;
using jwt_detail::JwtPtr;
using jwt_detail::MemberJson;
using jwt_detail::ParseObject;

// Methods a token may name; any other name cannot be verified at all.
bool KnownMethod(std::string_view alg) {
  // A known name other than the HMAC three still fails the signature check, but only after the
  // time rules: an expired RS256 token is reported as expired, one with an unknown name as another
  // failure.
  static constexpr std::string_view kKnown[] = {"HS256", "HS384", "HS512", "RS256", "RS384",
                                                "RS512", "ES256", "ES384", "ES512", "PS256",
                                                "PS384", "PS512", "EdDSA", "none"};
  for (auto k : kKnown) {
    if (alg == k) return true;
  }
  return false;
}

const EVP_MD* HmacDigest(std::string_view alg) {
  if (alg == "HS256") return EVP_sha256();
  if (alg == "HS384") return EVP_sha384();
  if (alg == "HS512") return EVP_sha512();
  return nullptr;  // not an HMAC method: it cannot verify with a shared key
}

bool SignatureMatches(std::string_view alg, std::string_view signed_part,
                      std::string_view signature, std::string_view key) {
  const EVP_MD* md = HmacDigest(alg);
  if (md == nullptr || key.empty()) return false;
  // Text that is not base64url counts as a signature mismatch here, not as a malformed token.
  auto given = lr::encrypt::Base64UrlDecode(signature);
  if (!given.ok()) return false;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int mac_len = 0;
  if (HMAC(md, key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(signed_part.data()), signed_part.size(), mac,
           &mac_len) == nullptr) {
    return false;
  }
  // The lengths must agree first, because CRYPTO_memcmp reads mac_len bytes from both sides. Its
  // running time does not depend on where the bytes differ.
  return given->size() == mac_len && CRYPTO_memcmp(given->data(), mac, mac_len) == 0;
}

// A numeric date: absent (or null), a JSON number (fractions dropped), or malformed.
struct NumericDate {
  bool malformed = false;
  std::optional<int64_t> value;
};

NumericDate ReadDate(jwt_t* claims, const char* name) {
  auto json = MemberJson(claims, name);
  if (!json || *json == "null") return {};
  const std::string& t = *json;
  // strtod would also take leading spaces, a plus or "inf", so the first character is checked
  // before it is used. A quoted number such as "123" is malformed too.
  if (t.empty() || !(t[0] == '-' || (t[0] >= '0' && t[0] <= '9'))) return {true, std::nullopt};
  int64_t i = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
  // Whole numbers are read exactly; a fraction, an exponent or a value beyond 64 bits goes on
  // through double.
  if (ec == std::errc() && end == t.data() + t.size()) return {false, i};
  char* stop = nullptr;
  double d = std::strtod(t.c_str(), &stop);
  if (stop != t.c_str() + t.size() || !std::isfinite(d)) return {true, std::nullopt};
  // Rounds down, so 12.9 gives 12 and -1.5 gives -2.
  d = std::floor(d);
  // Converting a double outside the 64-bit range is undefined, so huge dates are clamped first: an
  // "exp" of 1e30 becomes INT64_MAX.
  if (d >= 9.2e18) return {false, INT64_MAX};
  if (d <= -9.2e18) return {false, INT64_MIN};
  return {false, static_cast<int64_t>(d)};
}

// A text claim: absent (or null) gives the empty text; a list is accepted only where allowed.
bool ReadText(jwt_t* claims, const char* name, bool list_allowed, std::string& out) {
  auto json = MemberJson(claims, name);
  if (!json || *json == "null") return true;
  if (!list_allowed && (json->empty() || json->front() != '"')) return false;
  auto values = JsonStrings(*json);
  if (!values) return false;
  // An empty list is accepted and leaves out as it was.
  if (!values->empty()) out = values->front();  // of an audience list, the first
  return true;
}

// What a token says whatever the time: the same token and key always give the same.
struct Examined {
  JwtFailure failure = JwtFailure::kNone;  // found before the time rules apply
  Claims claims;
  // Optional so that an absent date, which sets no limit, stays apart from a date of 0; the copies
  // in claims show 0 for both.
  std::optional<int64_t> exp, nbf, iat;
  bool signature_ok = false;
  bool hs256 = false;
};

Examined Examine(std::string_view token, std::string_view key) {
  Examined out;
  const size_t dot1 = token.find('.');
  const size_t dot2 = dot1 == std::string_view::npos ? dot1 : token.find('.', dot1 + 1);
  // Exactly two dots are needed: one too few leaves dot2 at npos, and a third is searched for
  // after it.
  if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos) {
    out.failure = JwtFailure::kMalformed;
    return out;
  }
  auto header_json = lr::encrypt::Base64UrlDecode(token.substr(0, dot1));
  auto claims_json = lr::encrypt::Base64UrlDecode(token.substr(dot1 + 1, dot2 - dot1 - 1));
  JwtPtr header = header_json.ok() ? ParseObject(*header_json) : nullptr;
  JwtPtr claims = claims_json.ok() ? ParseObject(*claims_json) : nullptr;
  if (!header || !claims) {
    out.failure = JwtFailure::kMalformed;
    return out;
  }

  Claims& c = out.claims;
  NumericDate exp = ReadDate(claims.get(), "exp");
  NumericDate nbf = ReadDate(claims.get(), "nbf");
  NumericDate iat = ReadDate(claims.get(), "iat");
  if (exp.malformed || nbf.malformed || iat.malformed ||
      !ReadText(claims.get(), "iss", false, c.iss) ||
      !ReadText(claims.get(), "sub", false, c.sub) || !ReadText(claims.get(), "aud", true, c.aud) ||
      !ReadText(claims.get(), "jti", false, c.jti)) {
    out.failure = JwtFailure::kMalformed;
    return out;
  }
  c.exp = exp.value.value_or(0);
  c.nbf = nbf.value.value_or(0);
  c.iat = iat.value.value_or(0);
  out.exp = exp.value;
  out.nbf = nbf.value;
  out.iat = iat.value;

  std::string alg;
  // A missing "alg" leaves the text empty, which is no known method.
  if (!ReadText(header.get(), "alg", false, alg) || !KnownMethod(alg)) {
    out.failure = JwtFailure::kOther;
    return out;
  }
  // The signed part is the header and claims as they were sent, dot included. Encoding the parsed
  // JSON again could change its bytes and break the match.
  out.signature_ok = SignatureMatches(alg, token.substr(0, dot2), token.substr(dot2 + 1), key);
  out.hs256 = alg == "HS256";
  return out;
}

// A client sends the same token with every request: what it says is kept per thread for the
// last few tokens, and only the time rules are applied again.
const Examined& Examination(std::string_view token, std::string_view key) {
  struct Kept {
    std::string token, key;
    Examined examined;
  };
  constexpr size_t kKept = 16;
  thread_local Kept kept[kKept];
  thread_local size_t next = 0;
  // Unused slots hold an empty token, so an empty one is never looked up as a hit. The key is
  // compared as well, since the signature result depends on it.
  for (const Kept& k : kept) {
    if (!k.token.empty() && k.token == token && k.key == key) return k.examined;
  }
  // The slots are refilled in turn, the oldest first. The returned reference lasts only until this
  // thread reuses the slot, so the caller copies what it keeps.
  Kept& slot = kept[next++ % kKept];
  slot.examined = Examine(token, key);
  slot.token.assign(token);
  slot.key.assign(key);
  return slot.examined;
}

}  // namespace

JwtVerification VerifyJwtToken(std::string_view token, std::string_view key, int64_t now_unix) {
  const Examined& e = Examination(token, key);
  JwtVerification out;
  out.claims = e.claims;
  if (e.failure != JwtFailure::kNone) {
    out.failure = e.failure;
    return out;
  }
  // A token ends at its "exp" second and starts at its "nbf" second: with exp 1000 it passes at
  // 999 and is refused at 1000.
  const bool expired = e.exp && now_unix >= *e.exp;
  const bool not_yet = e.nbf && now_unix < *e.nbf;
  if (expired || not_yet) {
    out.failure = JwtFailure::kExpiredOrNotYetValid;
    return out;
  }
  const bool issued_later = e.iat && now_unix < *e.iat;
  if (issued_later || !e.signature_ok) {
    out.failure = JwtFailure::kOther;
    return out;
  }
  // A correct HS384 or HS512 signature gets this far and is refused for its method alone.
  if (!e.hs256) out.failure = JwtFailure::kWrongMethod;
  return out;
}

lr::Result<std::string> GenJwtToken(std::string_view id, std::string_view key, int64_t now_unix) {
  jwt_t* raw = nullptr;
  if (jwt_new(&raw) != 0) return lr::Error::Plain("sign token: cannot allocate");
  // The pointer owns the token from here on, so the early returns below free it.
  JwtPtr jwt(raw);
  const std::string jti(id);
  // Each step runs only if the one before succeeded, so rc holds the first failure.
  int rc = jwt_add_grant_int(jwt.get(), "exp", static_cast<long>(now_unix + kJwtLifetimeSeconds));
  if (rc == 0) rc = jwt_add_grant(jwt.get(), "jti", jti.c_str());
  if (rc == 0) {
    rc = jwt_set_alg(jwt.get(), JWT_ALG_HS256, reinterpret_cast<const unsigned char*>(key.data()),
                     static_cast<int>(key.size()));
  }
  if (rc != 0)
    return lr::Error::Plain(key.empty() ? "sign token: empty signing key"
                                        : "sign token: invalid claims or key");
  char* text = jwt_encode_str(jwt.get());
  if (text == nullptr) return lr::Error::Plain("sign token: encoding failed");
  std::string out(text);
  std::free(text);
  return out;
}

}  // namespace lr::util
