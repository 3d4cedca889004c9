// The settings contract as the validator sees it: the exact failure texts of the request rules.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::settingstest {
namespace {

namespace sys = ::api::duvevi_vovi::v1::system;

// Feeds JSON requests through contract::Validate and compares the resulting error with an expected
// text, character for character. Each table row names a message type by its default instance; the
// test makes a fresh message of that type, fills it from the JSON and validates it. The helper
// here builds strings of a chosen rune count from a character that takes three bytes in UTF-8. The
// length limits are thereby shown to count runes and not bytes: 30 of them are 90 bytes and still
// pass a limit of 30.
std::string Han(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "标";
  return s;
}

struct RuleCase {
  // The default instance of a generated message lives as long as the program, so a row can refer
  // to it without owning it. It serves only as the factory for New().
  const google::protobuf::Message& type;
  std::string json;
  std::string want;  // empty: valid
};

TEST(SystemContractTest, RequestRulesGiveTheirTexts) {
  // Bare members without braces, so a case can put other fields before or after them; pair below
  // is a complete object for use inside an array.
  const std::string custom = R"("logo":"/l","icon":"/i")";
  const std::string pair = R"({"domain":"d","seed_mark":"s"})";
  // Joins the outer and inner halves of a nested failure. The index before it is zero-based: a bad
  // second element reads DomainSeed[1].
  const std::string embedded = ": embedded message failed validation | caused by: invalid ";
  // An omitted field keeps its default, zero or empty, so a missing title has length 0 and gives
  // the same text as one of 31 runes. The last two rows pin that a volume of -1 and a play line
  // delete without fields pass the validator.
  const RuleCase cases[] = {
      {sys::AddCustomSetReq::default_instance(), R"({"title":")" + Han(30) + R"(",)" + custom + "}",
       ""},
      {sys::AddCustomSetReq::default_instance(), "{" + custom + "}",
       "invalid AddCustomSetReq.Title: value length must be between 1 and 30 runes, inclusive"},
      {sys::AddCustomSetReq::default_instance(), R"({"title":")" + Han(31) + R"(",)" + custom + "}",
       "invalid AddCustomSetReq.Title: value length must be between 1 and 30 runes, inclusive"},
      {sys::AddCustomSetReq::default_instance(), R"({"title":"t","icon":"/i"})",
       "invalid AddCustomSetReq.Logo: value length must be at least 1 runes"},
      {sys::AddCustomSetReq::default_instance(), R"({"title":"t","logo":"/l"})",
       "invalid AddCustomSetReq.Icon: value length must be at least 1 runes"},
      {sys::AddCustomSetReq::default_instance(),
       R"({"title":"t",)" + custom + R"(,"logo_shape":3})",
       "invalid AddCustomSetReq.LogoShape: value must be in list [0 1 2]"},
      {sys::AddCustomSetReq::default_instance(), R"({"title":"t",)" + custom + R"(,"status":3})",
       "invalid AddCustomSetReq.Status: value must be in list [0 1 2]"},
      {sys::UpdateCustomSetReq::default_instance(), R"({"title":"t",)" + custom + "}",
       "invalid UpdateCustomSetReq.Id: value must be greater than 0"},
      {sys::UpdateCustomSetReq::default_instance(),
       R"({"id":1,"title":"t",)" + custom + R"(,"status":-1})",
       "invalid UpdateCustomSetReq.Status: value must be in list [0 1 2]"},
      {sys::DeleteCustomSetReq::default_instance(), "{}",
       "invalid DeleteCustomSetReq.Id: value must be greater than 0"},
      {sys::GetCustomSetReq::default_instance(), R"({"id":-4})",
       "invalid GetCustomSetReq.Id: value must be greater than 0"},
      {sys::AddPlayLineReq::default_instance(), R"({"line_name":"L","domain_seed":[)" + pair + "]}",
       ""},
      {sys::AddPlayLineReq::default_instance(), R"({"domain_seed":[)" + pair + "]}",
       "invalid AddPlayLineReq.LineName: value length must be between 1 and 30 runes, inclusive"},
      {sys::AddPlayLineReq::default_instance(), R"({"line_name":"L"})",
       "invalid AddPlayLineReq.DomainSeed: value must contain at least 1 item(s)"},
      {sys::AddPlayLineReq::default_instance(),
       R"({"line_name":"L","domain_seed":[)" + pair + R"(,{"seed_mark":"s"}]})",
       "invalid AddPlayLineReq.DomainSeed[1]" + embedded +
           "DomainSeedBase.Domain: value length must be between 1 and 500 runes, inclusive"},
      {sys::AddPlayLineReq::default_instance(),
       R"({"line_name":"L","domain_seed":[{"domain":"d","seed_mark":")" + Han(31) + R"("}]})",
       "invalid AddPlayLineReq.DomainSeed[0]" + embedded +
           "DomainSeedBase.SeedMark: value length must be between 1 and 30 runes, inclusive"},
      {sys::AddPlayLineReq::default_instance(),
       R"({"line_name":"L","domain_seed":[)" + pair + R"(],"remark":")" + Han(201) + R"("})",
       "invalid AddPlayLineReq.Remark: value length must be at most 200 runes"},
      {sys::UpdatePlayLineReq::default_instance(),
       R"({"line_name":"L","domain_seed":[)" + pair + "]}",
       "invalid UpdatePlayLineReq.Order: value must be greater than 0"},
      {sys::UpdatePlayLineReq::default_instance(),
       R"({"line_name":"L","order":1,"domain_seed":[{"seed_mark":"s"}]})",
       "invalid UpdatePlayLineReq.DomainSeed[0]" + embedded +
           "DomainSeed.Domain: value length must be between 1 and 500 runes, inclusive"},
      {sys::DomainReplaceReq::default_instance(), R"({"after_domain":"b"})",
       "invalid DomainReplaceReq.BeforeDomain: value length must be at least 1 runes"},
      {sys::DomainReplaceReq::default_instance(), R"({"before_domain":"a"})",
       "invalid DomainReplaceReq.AfterDomain: value length must be at least 1 runes"},
      {sys::ImageSet::default_instance(), R"({"volume":-1})", ""},
      {sys::DeletePlayLineReq::default_instance(), "{}", ""},
  };
  for (const auto& c : cases) {
    std::unique_ptr<google::protobuf::Message> msg(c.type.New());
    // The parser rejects unknown field names by default, so a misspelled key stops the test here
    // instead of looking like a missing field.
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(c.json, msg.get()).ok()) << c.json;
    Error err = contract::Validate(*msg);
    // An Error tests true when it holds a failure, so a valid request must yield one that tests
    // false.
    if (c.want.empty()) {
      EXPECT_FALSE(err) << c.json << ": " << err.message();
      continue;
    }
    // Code and reason are the same for each broken rule; only the message tells them apart.
    EXPECT_EQ(err.code(), 400) << c.json;
    EXPECT_EQ(err.reason(), "VALIDATOR") << c.json;
    EXPECT_EQ(err.message(), c.want) << c.json;
  }
}

}  // namespace
}  // namespace lr::settingstest
