// Version information, the upgrade refusal without an offer, and the domain count through the
// real binary.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Adds nothing to ManagedApiTest; it only gives these tests a suite name of their own.
class UpgradeDomainApiTest : public ManagedApiTest {};

TEST_F(UpgradeDomainApiTest, VersionWithoutAnOfferAndNoUpgrade) {
  auto info = Get("/v1/system/upgrade/get_info");
  EXPECT_EQ(info.status, 200) << info.body;
  // regex_match has to cover the whole body, so an extra field or another key order fails, while
  // the version number itself may change freely.
  EXPECT_TRUE(std::regex_match(
      info.body, std::regex(R"(\{"version":"[0-9.]+","new_version":"","update_content":""\})")))
      << info.body;

  auto up = Get("/v1/system/upgrade");
  EXPECT_EQ(up.status, 500) << up.body;
  EXPECT_NE(up.body.find(R"("reason":"SYSTEM_ERROR")"), std::string::npos) << up.body;
  EXPECT_NE(up.body.find("未获取到升级版本信息"), std::string::npos) << up.body;
}

TEST_F(UpgradeDomainApiTest, DomainCountAnswersItsTotal) {
  // The list holds char pointers; taking each one as a std::string lets + join it into the query.
  // The type is accepted as a name and as a number.
  for (const std::string type : {"PersonCover", "5", "0"}) {
    auto res = Get("/v1/system/domain/replace?replace_type=" + type +
                   "&before_domain=old.example.com&after_domain=new.example.com&replace_option=1");
    EXPECT_EQ(res.status, 200) << type << ": " << res.body;
    EXPECT_EQ(res.body, R"({"total":0})") << type;
  }
  // A type outside the accepted values is refused with CODEC, not with the length message that the
  // missing domain gets below.
  auto bad = Get("/v1/system/domain/replace?replace_type=7&before_domain=a&after_domain=b");
  EXPECT_EQ(bad.status, 400) << bad.body;
  EXPECT_NE(bad.body.find("CODEC"), std::string::npos) << bad.body;
  // A parameter left out counts as an empty text, so its length 0 breaks the minimum of 1.
  auto empty = Get("/v1/system/domain/replace?before_domain=a&replace_option=1");
  EXPECT_EQ(empty.status, 400) << empty.body;
  EXPECT_NE(empty.body.find("invalid DomainReplaceReq.AfterDomain: value length must be at least "
                            "1 runes"),
            std::string::npos)
      << empty.body;
}

}  // namespace
}  // namespace lr::e2e
