/*
 * Scripts one HTTP server to play every gateway: the lookup reply carries the server's own address
 * for each kind, so a client that follows it comes back here. The link key serves both directions,
 * sealing the gateway list for the configuration and opening the signatures found in recorded
 * requests.
 */
#include "tests/support/fake_platform/fake_platform.h"

#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include "common/encrypt/aes.h"

namespace lr::testing {
namespace {

// Nothing is escaped, so s must hold no quote, backslash or control character.
std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

std::string DomainReply(const std::vector<std::pair<std::string, Gateways>>& kinds) {
  std::string out = "{\"domain\":{";
  for (size_t i = 0; i < kinds.size(); ++i) {
    const auto& [kind, gw] = kinds[i];
    if (i > 0) out += ",";
    out += Quoted(kind) + ":{\"main_domain\":" + Quoted(gw.main) + ",\"alternate_domains\":[";
    for (size_t j = 0; j < gw.alternates.size(); ++j) {
      if (j > 0) out += ",";
      out += Quoted(gw.alternates[j]);
    }
    out += "]}";
  }
  return out + "}}";
}

FakePlatform::FakePlatform(std::string link_key) : link_key_(std::move(link_key)) {
  const Gateways self{http_.Address(), {}};
  http_.On(
      "POST", kDomainPath,
      {200,
       DomainReply(
           {{"data_report", self}, {"webmaster", self}, {"douban", self}, {"official", self}})});
  http_.On("POST", kConnectPath, {200, R"({"enable":1})"});
  http_.On("POST", kContentCheckPath, {200, R"({"use":false})"});
  http_.On("GET", kContactPath, {200, "{}"});
}

std::string FakePlatform::SrvConfigure(const std::vector<std::string>& gateways) const {
  std::string plain;
  for (size_t i = 0; i < gateways.size(); ++i) {
    if (i > 0) plain += "\n";
    plain += gateways[i];
  }
  auto sealed = encrypt::AesEncrypt(plain, link_key_);
  // Marks the test as failed but lets it run on, hence the empty string returned below.
  EXPECT_TRUE(sealed.ok());
  return sealed.ok() ? *sealed : std::string();
}

Result<std::string> FakePlatform::OpenSignature(const RecordedRequest& request) const {
  google::protobuf::Struct body;
  // A Struct takes only a JSON object, so an array or a bare number ends here too.
  if (!google::protobuf::util::JsonStringToMessage(request.body, &body).ok()) {
    return Error::Plain("body is not a JSON object: " + request.body);
  }
  auto it = body.fields().find("signature");
  if (it == body.fields().end() || !it->second.has_string_value()) {
    return Error::Plain("no signature in " + request.body);
  }
  return encrypt::AesDecrypt(it->second.string_value(), link_key_);
}

std::vector<std::string> FakePlatform::OpenedSignatures(std::string_view path) const {
  std::vector<std::string> out;
  for (const RecordedRequest& r : http_.Requests("POST", path)) {
    auto text = OpenSignature(r);
    // The message is built only on failure, so error() is not called on a good result. The loop
    // then goes on to the later requests.
    EXPECT_TRUE(text.ok()) << path << ": " << text.error().message();
    if (text.ok()) out.push_back(*text);
  }
  return out;
}

}  // namespace lr::testing
