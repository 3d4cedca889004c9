/*
 * Checks GenJwtToken and VerifyJwtToken against tokens that the tests put together and sign with
 * OpenSSL's HMAC, so a mistake shared by the generator and the verifier cannot cancel itself out.
 * Claims and headers are written as raw JSON, which lets the tables contain tokens the generator
 * would not produce. The clock is an argument of both functions, so expiry limits are tested to
 * the exact second. Failure cases go through one table that also fixes which failure is reported
 * when a token has several faults.
 */
#include "internal/util/token/jwt.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "common/encrypt/base64url.h"

namespace lr::util {
namespace {

using lr::encrypt::Base64UrlDecode;
using lr::encrypt::Base64UrlEncode;

// Ten bytes long, the same as the "other-key!" used further down, so a mismatch there comes from
// the key's content and not from its length.
const std::string kKey = "k3y-10byte";
// Unix seconds, the unit of the exp, nbf and iat claims. A token generated at this time expires at
// 1700000000 + 86400 = 1700086400.
constexpr int64_t kNow = 1700000000;

// Tokens made by hand, independent of the code under test.
std::string Sign(const std::string& header, const std::string& claims, const std::string& key,
                 const EVP_MD* md = EVP_sha256()) {
  // The MAC covers the encoded text with its dot, not the raw JSON. A different key order or an
  // extra space in the JSON therefore gives a different signature.
  std::string signed_part = Base64UrlEncode(header) + "." + Base64UrlEncode(claims);
  // Sized for the largest digest, because the same helper signs with SHA-384 (48 bytes) and
  // SHA-512 (64 bytes) as well as SHA-256 (32 bytes).
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(md, key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(signed_part.data()), signed_part.size(), mac, &len);
  // The length from HMAC is passed on explicitly, since a MAC may contain zero bytes that would
  // cut off a C string.
  return signed_part + "." + Base64UrlEncode(std::string(reinterpret_cast<char*>(mac), len));
}

// Fixes the header, the key and the digest, so a case built with it can differ from a valid token
// in its claims alone.
std::string Hs256(const std::string& claims) {
  return Sign(R"({"alg":"HS256","typ":"JWT"})", claims, kKey);
}

TEST(GenJwtTokenTest, HeaderAndExactlyTwoClaims) {
  auto token = GenJwtToken("42", kKey, kNow);
  ASSERT_TRUE(token.ok()) << token.error().message();
  const std::string& t = *token;
  // If there is no first dot, d1 is npos and d1 + 1 wraps to 0. The second search then finds
  // nothing either, so the single assertion on d2 covers both dots.
  const size_t d1 = t.find('.'), d2 = t.find('.', d1 + 1);
  ASSERT_NE(d2, std::string::npos);
  EXPECT_EQ(t.find('.', d2 + 1), std::string::npos);
  EXPECT_EQ(t.find('='), std::string::npos);
  EXPECT_EQ(*Base64UrlDecode(t.substr(0, d1)), R"({"alg":"HS256","typ":"JWT"})");
  // The claims are compared as text, which fixes the order exp before jti, the absence of spaces
  // and jti being a string.
  EXPECT_EQ(*Base64UrlDecode(t.substr(d1 + 1, d2 - d1 - 1)),
            R"({"exp":)" + std::to_string(kNow + 86400) + R"(,"jti":"42"})");
  // The signature is HMAC-SHA256 with the key: the same token signed by hand.
  EXPECT_EQ(t, Sign(R"({"alg":"HS256","typ":"JWT"})",
                    R"({"exp":)" + std::to_string(kNow + 86400) + R"(,"jti":"42"})", kKey));

  // The expiry second itself is already too late: 1700086399 is the last second that verifies, and
  // 1700086400 fails.
  JwtVerification v = VerifyJwtToken(t, kKey, kNow + 86399);
  EXPECT_EQ(v.failure, JwtFailure::kNone);
  EXPECT_EQ(v.claims.jti, "42");
  EXPECT_EQ(v.claims.exp, kNow + 86400);
  EXPECT_EQ(VerifyJwtToken(t, kKey, kNow + 86400).failure, JwtFailure::kExpiredOrNotYetValid);

  // An empty key is refused when generating, so no token signed with nothing is handed out.
  EXPECT_FALSE(GenJwtToken("42", "", kNow).ok());
}

TEST(VerifyJwtTokenTest, FailureKinds) {
  // The same future second is used for three claims with three outcomes: as exp the token is
  // valid, as nbf it is not yet valid, and as iat it counts as another failure.
  const std::string exp_ok = std::to_string(kNow + 100);
  const std::string exp_past = std::to_string(kNow - 1);
  const std::string good_claims = R"({"exp":)" + exp_ok + R"(,"jti":"7"})";
  const std::string good = Hs256(good_claims);
  std::string tampered = good;
  // Writing a fixed 'A' would change nothing if the signature already ended in 'A', hence the
  // switch to 'B' in that case.
  tampered.back() = tampered.back() == 'A' ? 'B' : 'A';

  struct Case {
    const char* name;
    std::string token;
    JwtFailure want;
  };
  // A token ending in a dot still has three parts, so an empty signature is kOther and not
  // kMalformed. Undecodable text is kMalformed in the header but kOther in the signature. HS384
  // and HS512 reach kWrongMethod only when their own signature is right and the token has not
  // expired.
  const Case cases[] = {
      {"valid", good, JwtFailure::kNone},
      {"valid, no expiry", Hs256(R"({"jti":"7"})"), JwtFailure::kNone},
      {"valid, fractional expiry", Hs256(R"({"exp":)" + exp_ok + R"(.5})"), JwtFailure::kNone},
      {"one part", "abc", JwtFailure::kMalformed},
      {"two parts", "abc.def", JwtFailure::kMalformed},
      {"four parts", good + ".x", JwtFailure::kMalformed},
      {"empty", "", JwtFailure::kMalformed},
      {"header not base64", "**." + good.substr(good.find('.') + 1), JwtFailure::kMalformed},
      {"header with fill",
       Base64UrlEncode(R"({"alg":"HS256"})") + "=." + good.substr(good.find('.') + 1),
       JwtFailure::kMalformed},
      {"header not json", Sign("not json", good_claims, kKey), JwtFailure::kMalformed},
      {"claims an array", Hs256("[1,2]"), JwtFailure::kMalformed},
      {"claims truncated", Hs256(R"({"exp":1)"), JwtFailure::kMalformed},
      {"expiry a text", Hs256(R"({"exp":"soon"})"), JwtFailure::kMalformed},
      {"id a number", Hs256(R"({"jti":7})"), JwtFailure::kMalformed},
      {"expired", Hs256(R"({"exp":)" + exp_past + "}"), JwtFailure::kExpiredOrNotYetValid},
      {"expires now", Hs256(R"({"exp":)" + std::to_string(kNow) + "}"),
       JwtFailure::kExpiredOrNotYetValid},
      {"not yet valid", Hs256(R"({"nbf":)" + exp_ok + "}"), JwtFailure::kExpiredOrNotYetValid},
      {"issued in the future", Hs256(R"({"iat":)" + exp_ok + "}"), JwtFailure::kOther},
      {"bad signature", tampered, JwtFailure::kOther},
      {"other key", Sign(R"({"alg":"HS256"})", good_claims, "another-key"), JwtFailure::kOther},
      {"signature not base64", good.substr(0, good.rfind('.')) + ".@@", JwtFailure::kOther},
      {"no signature", good.substr(0, good.rfind('.') + 1), JwtFailure::kOther},
      {"alg none", Base64UrlEncode(R"({"alg":"none"})") + "." + Base64UrlEncode(good_claims) + ".",
       JwtFailure::kOther},
      {"RS256 cannot verify with a shared key", Sign(R"({"alg":"RS256"})", good_claims, kKey),
       JwtFailure::kOther},
      {"unknown method", Sign(R"({"alg":"XX1"})", good_claims, kKey), JwtFailure::kOther},
      {"no method", Sign(R"({"typ":"JWT"})", good_claims, kKey), JwtFailure::kOther},
      {"HS384", Sign(R"({"alg":"HS384"})", good_claims, kKey, EVP_sha384()),
       JwtFailure::kWrongMethod},
      {"HS512", Sign(R"({"alg":"HS512"})", good_claims, kKey, EVP_sha512()),
       JwtFailure::kWrongMethod},
      // Precedence: malformed, then expired, then any other failure, then the method.
      {"expired with a bad signature",
       Sign(R"({"alg":"HS256"})", R"({"exp":)" + exp_past + "}", "another-key"),
       JwtFailure::kExpiredOrNotYetValid},
      {"expired HS512",
       Sign(R"({"alg":"HS512"})", R"({"exp":)" + exp_past + "}", kKey, EVP_sha512()),
       JwtFailure::kExpiredOrNotYetValid},
      {"HS512 with a bad signature",
       Sign(R"({"alg":"HS512"})", good_claims, "another-key", EVP_sha512()), JwtFailure::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerifyJwtToken(c.token, kKey, kNow).failure, c.want) << c.name;
  }
  // An empty key verifies nothing.
  EXPECT_EQ(VerifyJwtToken(Sign(R"({"alg":"HS256"})", good_claims, ""), "", kNow).failure,
            JwtFailure::kOther);
}

TEST(VerifyJwtTokenTest, ReadsTheRegisteredClaims) {
  // Relative to kNow, nbf lies 1000 seconds back, iat 500 seconds back and exp 100 seconds ahead,
  // so the token is valid. The nested "extra" claim, with its null, must be skipped without
  // failing the parse.
  const std::string token =
      Hs256(R"({"iss":"lumen","sub":"s\u00e9\"x","aud":["app","web"],"exp":1700000100,)"
            R"("nbf":1699999000,"iat":1699999500,"jti":"admin","extra":{"k":[1,{"z":null}]}})");
  JwtVerification v = VerifyJwtToken(token, kKey, kNow);
  ASSERT_EQ(v.failure, JwtFailure::kNone);
  EXPECT_EQ(v.claims.iss, "lumen");
  EXPECT_EQ(v.claims.sub, "s\xc3\xa9\"x");
  // The audience was given as an array; its first entry is the one reported.
  EXPECT_EQ(v.claims.aud, "app");
  EXPECT_EQ(v.claims.jti, "admin");
  EXPECT_EQ(v.claims.exp, 1700000100);
  EXPECT_EQ(v.claims.nbf, 1699999000);
  EXPECT_EQ(v.claims.iat, 1699999500);
}

// The order of the cases matters: a verdict remembered from an earlier call with the same token
// would show up as soon as the key or the time changes, or when the valid combination comes back.
TEST(VerifyJwtTokenTest, ASecondLookAtATokenFollowsTheClockAndTheKey) {
  const std::string token = Hs256(R"({"nbf":1699999000,"exp":1700000100,"jti":"9"})");
  struct Case {
    const char* what;
    std::string key;
    int64_t now;
    JwtFailure want;
  } cases[] = {
      {"valid", kKey, kNow, JwtFailure::kNone},
      {"the same again", kKey, kNow, JwtFailure::kNone},
      {"another key", "other-key!", kNow, JwtFailure::kOther},
      {"not yet valid", kKey, 1699998999, JwtFailure::kExpiredOrNotYetValid},
      {"expired", kKey, 1700000100, JwtFailure::kExpiredOrNotYetValid},
      {"valid once more", kKey, kNow, JwtFailure::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JwtVerification v = VerifyJwtToken(token, c.key, c.now);
    EXPECT_EQ(v.failure, c.want);
    // The claims are filled in even when verification fails, for example with the wrong key.
    // Callers must look at failure before they rely on them.
    EXPECT_EQ(v.claims.jti, "9");
  }
}

}  // namespace
}  // namespace lr::util
