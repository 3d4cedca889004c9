// The field rules of the admin requests, with the exact texts the validation step answers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/admin/admin.pb.h"

namespace lr::admintest {
namespace {

namespace pb = ::api::duvevi_vovi::v1::admin;

// Builds admin request messages, puts them through the contract validation and compares the answer
// with a fixed text. The helpers fill a message from plain values, so a table row differs from a
// valid request only in what it tests. The first test asks for the first failure alone, the second
// for the joined list. Repeat counts copies of the whole string: six copies of the Chinese
// character are 18 bytes in UTF-8 but 6 runes, so those rows tell rune limits from byte limits.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

pb::LoginReq Login(std::string user, std::string password, std::string code) {
  pb::LoginReq m;
  m.set_username(user);
  m.set_password(password);
  m.set_code(code);
  return m;
}

// The default status is 1, one of the two listed values, so a row that sets only the name or the
// remark cannot fail on the status instead.
pb::AddAdminReq Add(std::string user, std::string remark = "", int32_t status = 1) {
  pb::AddAdminReq m;
  m.set_user_name(user);
  m.set_remark(remark);
  m.set_status(status);
  return m;
}

TEST(AdminRules, RequestsAreTestedFieldByFieldWithTheirTexts) {
  const std::string han = "汉";
  struct Case {
    const char* name;
    // Returns the base type, so that requests of different types fit in one table; the message is
    // built only when its row is run.
    std::function<std::unique_ptr<contract::Message>()> make;
    std::string want;  // empty: valid
  };
  // Takes the message by value and moves it to the heap, so a local built inside a lambda outlives
  // that lambda.
  auto own = [](auto m) -> std::unique_ptr<contract::Message> {
    return std::make_unique<decltype(m)>(std::move(m));
  };
  const std::vector<Case> cases = {
      {"empty sign-in stops at the first rule", [&] { return own(pb::LoginReq()); },
       "invalid LoginReq.Username: value length must be between 1 and 18 runes, inclusive"},
      {"short user name and Chinese code pass sign-in",
       [&] { return own(Login("ab", Repeat(han, 6), Repeat(han, 6))); }, ""},
      {"seven-character code", [&] { return own(Login("admin", "secret1", "ABCDEFG")); },
       "invalid LoginReq.Code: value length must be 6 runes"},
      {"21-rune password", [&] { return own(Login("admin", Repeat("x", 21), "ABCDEF")); },
       "invalid LoginReq.Password: value length must be between 6 and 20 runes, inclusive"},
      {"add: 3 letters", [&] { return own(Add("abc")); },
       R"(invalid AddAdminReq.UserName: value does not match regex pattern "^[0-9a-zA-Z_]{4,18}$")"},
      {"add: 18 of the allowed characters", [&] { return own(Add("A_9" + Repeat("z", 15))); }, ""},
      {"add: 19", [&] { return own(Add(Repeat("z", 19))); },
       R"(invalid AddAdminReq.UserName: value does not match regex pattern "^[0-9a-zA-Z_]{4,18}$")"},
      {"add: trailing line break", [&] { return own(Add("oper_1\n")); },
       R"(invalid AddAdminReq.UserName: value does not match regex pattern "^[0-9a-zA-Z_]{4,18}$")"},
      {"add: hyphen", [&] { return own(Add("oper-1")); },
       R"(invalid AddAdminReq.UserName: value does not match regex pattern "^[0-9a-zA-Z_]{4,18}$")"},
      {"add: 200 Chinese characters of remark",
       [&] { return own(Add("oper_1", Repeat(han, 200))); }, ""},
      {"add: 201", [&] { return own(Add("oper_1", Repeat(han, 201))); },
       "invalid AddAdminReq.Remark: value length must be at most 200 runes"},
      {"add: no status", [&] { return own(Add("oper_1", "", 0)); },
       "invalid AddAdminReq.Status: value must be in list [1 2]"},
      {"info without id", [&] { return own(pb::GetAdminInfoReq()); },
       "invalid GetAdminInfoReq.AdminId: value must be greater than 0"},
      {"update: status 3",
       [&] {
         // Id 5 meets the rule for ids, which leaves the status as the field that is refused.
         pb::UpdateAdminReq m;
         m.set_admin_id(5);
         m.set_status(3);
         return own(m);
       },
       "invalid UpdateAdminReq.Status: value must be in list [1 2]"},
      {"password change: short confirmation",
       [&] {
         // The old and new passwords have 8 runes and pass; "short" has 5, one below the minimum,
         // so the confirmation is the first failure. That it also differs from the new password is
         // not what this answer reports.
         pb::UpdateAdminPasswordReq m;
         m.set_admin_id(5);
         m.set_old_password("old-pass");
         m.set_new_password("new-pass");
         m.set_affirm_password("short");
         return own(m);
       },
       "invalid UpdateAdminPasswordReq.AffirmPassword: value length must be between 6 and 20 "
       "runes, inclusive"},
      {"reset without a password",
       [&] {
         pb::ResetPasswordReq m;
         m.set_admin_id(5);
         return own(m);
       },
       "invalid ResetPasswordReq.NewPassword: value length must be between 6 and 20 runes, "
       "inclusive"},
      {"delete: negative id",
       [&] {
         // The rule is "greater than 0", so a negative id gets the same text as a missing one,
         // which reads as 0.
         pb::DeleteAdminReq m;
         m.set_admin_id(-1);
         return own(m);
       },
       "invalid DeleteAdminReq.AdminId: value must be greater than 0"},
      {"list: 500 and negative offset",
       [&] {
         // The limit is inclusive at 500, and an offset below zero is no validation failure.
         pb::ListAdminReq m;
         m.set_limit(500);
         m.set_offset(-3);
         return own(m);
       },
       ""},
      {"list: 501",
       [&] {
         pb::ListAdminReq m;
         m.set_limit(501);
         return own(m);
       },
       "invalid ListAdminReq.Limit: value must be less than or equal to 500"},
      {"records: status 3",
       [&] {
         // Zero is in this list, unlike the one for adding an admin, so a request without a status
         // passes in the next row while 3 is refused.
         pb::ListAdminLoginRecordReq m;
         m.set_status(3);
         return own(m);
       },
       "invalid ListAdminLoginRecordReq.Status: value must be in list [0 1 2]"},
      {"records: absent status", [&] { return own(pb::ListAdminLoginRecordReq()); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto msg = c.make();
    Error err = contract::Validate(*msg);
    if (c.want.empty()) {
      EXPECT_FALSE(err) << err.message();
      continue;
    }
    // An assertion here ends the whole test, so the rows after a wrongly accepted request are not
    // run; a wrong text below only marks its own row as failed.
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "VALIDATOR");
    EXPECT_EQ(err.message(), c.want);
  }
}

TEST(AdminRules, ValidateAllJoinsEveryFailureInDeclarationOrder) {
  // The same empty request gives only the user name text in the table above; here validation goes
  // on past it and joins the three texts with "; ".
  EXPECT_EQ(contract::ValidateAll(pb::LoginReq()),
            "invalid LoginReq.Username: value length must be between 1 and 18 runes, inclusive; "
            "invalid LoginReq.Password: value length must be between 6 and 20 runes, inclusive; "
            "invalid LoginReq.Code: value length must be 6 runes");
}

}  // namespace
}  // namespace lr::admintest
