// The content check before a delete, against a fake webmaster gateway.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "internal/biz/content_check_usecase.h"
#include "internal/global/platform_state.h"
#include "tests/unit/internal/global/link_fixture.h"

namespace lr::linktest {
namespace {

using lr::testing::kContentCheckPath;
using lr::testing::Reply;

using ContentCheckTest = LinkFixture;

// The answer must be readable before it counts. A missing use field or a null body reads as false,
// whereas a value of the wrong type is an error, so a garbled answer cannot pass for "not in use".
TEST_F(ContentCheckTest, TheAnswerDecidesAndEveryFailureRefuses) {
  struct Case {
    const char* what;
    Reply reply;
    bool want_use;
    // The wording tells the failures apart: an undecodable body gives the general internal error,
    // an error status names the webmaster service, and a gateway that stays silent gives a
    // slightly different text with 运维 in it.
    std::string want_message;  // empty: no failure
    std::string want_log;
  } cases[] = {
      {"in use", {200, R"({"use":true})"}, true, "", ""},
      {"free", {200, R"({"use":false})"}, false, "", ""},
      {"no answer field", {200, "{}"}, false, "", ""},
      {"null", {200, "null"}, false, "", ""},
      {"a field in another case", {200, R"({"USE":true,"extra":1})"}, true, "", ""},
      {"a text for the flag",
       {200, R"({"use":"yes"})"},
       false,
       "系统内部错误",
       "CheckContentCanDelete json decode err"},
      {"not JSON", {200, "<html>"}, false, "系统内部错误", "CheckContentCanDelete json decode err"},
      {"refused",
       {403, "forbidden by policy"},
       false,
       "删除失败，请求站长服务失败",
       "forbidden by policy"},
      {"an error status with a valid body",
       {500, R"({"use":false})"},
       false,
       "删除失败，请求站长服务失败",
       "CheckContentCanDelete err"},
      {"a silent gateway", Reply(200, R"({"use":false})").Held(), false,
       "删除失败，请求站长运维服务失败", "CheckContentCanDelete err"},
  };
  // The fake platform is the sole webmaster address, so the check's pick can only lead to the stub
  // set in the loop.
  state_->SetSrvStationMasterGatewayAddrs({platform_.Address()});
  biz::ContentCheckUseCase check(lr::testing::kTestLinkKey, state_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform_.http().On("POST", kContentCheckPath, c.reply);
    auto use = check.CheckContentCanDelete(42, biz::kContentTypeTemplate);
    if (c.want_message.empty()) {
      ASSERT_TRUE(use.ok()) << use.error().message();
      EXPECT_EQ(*use, c.want_use);
    } else {
      ASSERT_FALSE(use.ok());
      // The gateway's own status is not passed on: its 403 also surfaces as 500 with SYSTEM_ERROR.
      EXPECT_EQ(use.error().code(), 500);
      EXPECT_EQ(use.error().reason(), "SYSTEM_ERROR");
      EXPECT_EQ(use.error().message(), c.want_message);
      // These lines are looked up in the operations log, not in the application log that AppLogged
      // searches.
      EXPECT_TRUE(Logged(c.want_log)) << c.want_log;
    }
  }
}

// The body is matched as sent, then its signature is opened with the platform's key to check the
// text inside, because the station code travels only there.
TEST_F(ContentCheckTest, TheRequestIsSignedAndLeavesZeroFieldsOut) {
  state_->SetSrvStationMasterGatewayAddrs({platform_.Address()});
  biz::ContentCheckUseCase check(lr::testing::kTestLinkKey, state_);
  struct Case {
    int64_t id;
    int32_t type;
    std::string code;
    // A regular expression fragment, hence the escaped brace. It starts with the comma after the
    // signature: id 42 and type 1 give ,"content_type":1,"content_id":42 and the closing brace,
    // while two zeros leave just the brace.
    std::string want_fields;  // the body after the signature
    std::string want_code;    // in the signature
  } cases[] = {
      {42, biz::kContentTypeStation, "", R"(,"content_type":1,"content_id":42\})", ""},
      {7, biz::kContentTypeAdvert, "st-9", R"(,"content_type":3,"content_id":7\})",
       R"(,"code":"st-9")"},
      {0, 0, "", R"(\})", ""},
  };
  for (const Case& c : cases) {
    // Set for every case, the empty one included, because the state is shared and "st-9" would
    // otherwise reach the last signature.
    state_->SetCmsStationCheckCode(c.code);
    auto use = check.CheckContentCanDelete(c.id, c.type);
    ASSERT_TRUE(use.ok()) << use.error().message();
    // Requests pile up over the cases, so the last one belongs to this call.
    auto sent = platform_.http().Requests("POST", kContentCheckPath).back();
    // The match spans the whole body, so an extra field or another field order fails. The
    // signature's alphabet is URL-safe base64 without padding.
    EXPECT_TRUE(std::regex_match(sent.body,
                                 std::regex(R"(\{"signature":"[A-Za-z0-9_-]+")" + c.want_fields)))
        << sent.body;
    EXPECT_EQ(sent.Header("content-type"), "application/json");
    auto opened = platform_.OpenSignature(sent);
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    EXPECT_TRUE(std::regex_match(*opened, std::regex(R"(\{"timestamp":\d+)" + c.want_code + "\\}")))
        << *opened;
  }
}

// Both refusals happen before the network is touched, which the empty request list shows after
// each call.
TEST_F(ContentCheckTest, WithoutAWebmasterAddressNothingIsSent) {
  biz::ContentCheckUseCase check(lr::testing::kTestLinkKey, state_);
  auto use = check.CheckContentCanDelete(42, biz::kContentTypeStation);
  ASSERT_FALSE(use.ok());
  EXPECT_EQ(use.error().reason(), "SYSTEM_ERROR");
  EXPECT_EQ(use.error().message(), "系统内部错误");
  EXPECT_TRUE(platform_.http().Requests().empty());

  // A key that cannot seal refuses before anything is sent too.
  state_->SetSrvStationMasterGatewayAddrs({platform_.Address()});
  // Five bytes are no AES key, which needs 16, 24 or 32. The address is set beforehand so that the
  // key is the one remaining reason to refuse.
  biz::ContentCheckUseCase bad_key("short", state_);
  auto refused = bad_key.CheckContentCanDelete(42, biz::kContentTypeStation);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "系统内部错误");
  EXPECT_TRUE(platform_.http().Requests().empty());
  EXPECT_TRUE(AppLogged("aes: invalid key size"));
}

}  // namespace
}  // namespace lr::linktest
