// The reply writers, the package file name and the query reader.
#include <gtest/gtest.h>

#include <string>

#include "internal/service/common/common_service.h"
#include "internal/service/common/query.h"
#include "internal/service/common/reply.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service::common {
namespace {

namespace common_api = ::api::duvevi_vovi::v1::common;

// The body is labelled as UTF-8 text, as the bytes of a JSON text sniff: a browser left to guess
// reads the UTF-8 of a Chinese message as Latin-1.
TEST(ReplyTest, WritesThePlainFormWithoutLineBreakAsUtf8Text) {
  auto ok = ReturnSuccess();
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "{}");
  EXPECT_EQ(ok.Header("Content-Type"), "text/plain; charset=utf-8");

  // Fields that are not set are left out, so a message without content gives the same body as a
  // plain success.
  common_api::GetCustomContentRes empty;
  EXPECT_EQ(ReturnSuccessWithData(empty).body, "{}");

  common_api::GetCustomContentRes res;
  auto* t = res.add_templates();
  // This is 2^53 + 1, which a double cannot hold. It must come out digit for digit, and as a bare
  // number rather than the quoted string that protobuf's own JSON mapping uses for 64-bit
  // integers.
  t->set_id(9007199254740993);
  t->set_name("a<b>&c");
  res.add_sites()->set_id(2);
  auto data = ReturnSuccessWithData(res);
  EXPECT_EQ(data.status, 200);
  EXPECT_EQ(data.Header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(data.body, R"({"templates":[{"id":9007199254740993,"name":"a\u003cb\u003e\u0026c"}],)"
                       R"("sites":[{"id":2}]})");

  common_api::ReceiveAppPackageReq bytes;
  bytes.set_file_data("hello");
  EXPECT_EQ(ReturnSuccessWithData(bytes).body, R"({"file_data":"aGVsbG8="})");
}

// A coded error gives its status and a body with code, reason and message, escaped like any other
// text. A plain error becomes status 500 with "{}", so its message does not reach the client.
TEST(ReplyTest, ErrorValuesCarryTheirStatusOtherFailuresAnswerEmpty) {
  struct Case {
    Error err;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {xerror::RequestParamErr.ErrWithMsg("请选择上传的图片保存目录"), 400,
       R"({"code":400,"reason":"REQUEST_PARAMETER_ERROR","message":"请选择上传的图片保存目录"})"},
      {xerror::SystemErr.Error(), 500,
       R"({"code":500,"reason":"SYSTEM_ERROR","message":"系统内部错误"})"},
      {xerror::RequestParamErr.ErrWithMsg("只支持 .jpg&jpeg "), 400,
       R"({"code":400,"reason":"REQUEST_PARAMETER_ERROR","message":"只支持 .jpg\u0026jpeg "})"},
      {Error::Plain("zip: not a valid zip file"), 500, "{}"},
  };
  for (const Case& c : cases) {
    auto r = ReturnErr(c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.Header("Content-Type"), "text/plain; charset=utf-8");
  }
}

// The pieces are joined as file_app_version plus suffix. Only an application id of 0 is left out,
// so -3 still appears, and no dot is added before a suffix. Separators, a colon and control
// characters such as NUL, newline or 0x7f in a piece give an empty name; text beyond ASCII is
// kept.
TEST(PackageFileNameTest, JoinsPiecesAndRefusesThoseThatLeaveTheFolder) {
  struct Case {
    std::string file, version, suffix;
    int64_t app;
    std::string want;
  };
  const Case cases[] = {
      {"app", "1.2.0", ".apk", 12, "app_12_1.2.0.apk"},
      {"app", "1.2.0", ".apk", 0, "app_1.2.0.apk"},
      {"app", "1.2.0", "apk", 0, "app_1.2.0apk"},
      {"app", "1.2.0", "", -3, "app_-3_1.2.0"},
      {"a/b", "1", ".apk", 0, ""},
      {"a", "..\\x", "", 0, ""},
      {"a", "1", ":x", 0, ""},
      {"a", "1", std::string(".apk\0x", 6), 0, ""},
      {"a\nb", "1", "", 0, ""},
      {"a", "1\x7f", "", 0, ""},
      {"应用", "1", ".apk", 0, "应用_1.apk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackageFileName(c.file, c.app, c.version, c.suffix), c.want) << c.file;
  }
}

// A pair whose escape is broken is passed over, so "key=%zz&key=good" gives "good" and a lone
// "key=%4" gives nothing. A key without "=" is present with an empty value, which differs from
// being absent.
TEST(QueryTest, TakesTheFirstDecodedValue) {
  struct Case {
    const char* query;
    const char* key;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"key=a%2Bb+c", "key", "a+b c"},     {"x=1&key=first&key=second", "key", "first"},
      {"key=%zz&key=good", "key", "good"}, {"key", "key", ""},
      {"keys=1", "key", std::nullopt},     {"", "key", std::nullopt},
      {"key=%4", "key", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstQueryValue(c.query, c.key), c.want) << c.query;
}

}  // namespace
}  // namespace lr::service::common
