/*
 * Pins the status, reason and text of the predefined failure values, and how ForClient rewrites
 * errors before they are shown outside. One table of values drives the first two tests: one takes
 * the failure as it stands, the other replaces its text. The ForClient test uses raw errors
 * instead, which have a category but no status or reason of their own.
 */
#include "internal/xerror/xerror.h"

#include <gtest/gtest.h>

namespace lr::xerror {
namespace {

// Points to the value instead of copying it, so the tests use the shared objects themselves and
// would notice if deriving a failure changed one.
struct Row {
  const XError* value;
  int code;
  const char* reason;
  const char* message;
};

// Reasons are compared literally, and their spelling is not uniform: "NotFoundErr" stands beside
// "RESOURCE_NOT_FOUND". A new predefined value is tested only once it has a row here.
const Row kTable[] = {
    {&DbOperationErr, 500, "DB_OPERATION_ERROR", "数据库操作错误"},
    {&InternalServerErr, 500, "InternalServerErr", "服务器上发生了错误"},
    {&InvalidParam, 400, "INVALID_PARAMETER", "无效的参数"},
    {&MissingConfiguration, 500, "MISSING_CONFIGURATION", "当前操作缺少配置信息"},
    {&NotAuthorization, 401, "AUTHENTICATION_ERROR", "权限不足"},
    {&NotFoundErr, 404, "NotFoundErr", "请求的资源不在服务器上"},
    {&OperationNotSupported, 400, "OPERATION_NOT_SUPPORTED", "不支持当前操作"},
    {&RequestErr, 400, "REQUEST_ERROR", "请求错误"},
    {&RequestParamErr, 400, "REQUEST_PARAMETER_ERROR", "请求参数错误"},
    {&ResourceNotFound, 404, "RESOURCE_NOT_FOUND", "资源为未找到"},
    {&SiteCountLimited, 400, "SITE_COUNT_LIMITED", "站点数达到上限"},
    {&SystemBusy, 408, "SYSTEM_BUSY", "系统繁忙，请稍后重试"},
    {&SystemErr, 500, "SYSTEM_ERROR", "系统内部错误"},
    {&UserNotLogin, 401, "USER_NOT_LOGIN", "当前用户没有登录或者登录已失效，请重新登录"},
};

TEST(XErrorTest, EveryValueMakesItsOwnFailure) {
  for (const Row& row : kTable) {
    SCOPED_TRACE(row.reason);
    lr::Error e = row.value->Error();
    EXPECT_TRUE(e);
    EXPECT_EQ(e.code(), row.code);
    // The code doubles as the HTTP status, so 408 for SystemBusy is also what HttpStatus returns.
    EXPECT_EQ(e.HttpStatus(), row.code);
    EXPECT_EQ(e.reason(), row.reason);
    EXPECT_EQ(e.message(), row.message);
    EXPECT_TRUE(e.metadata().empty());
  }
}

TEST(XErrorTest, ErrWithMsgKeepsStatusAndReason) {
  // The empty text checks that ErrWithMsg takes its argument as given and does not fall back to
  // the value's default message.
  const char* messages[] = {"分类不存在", ""};
  for (const Row& row : kTable) {
    for (const char* msg : messages) {
      SCOPED_TRACE(std::string(row.reason) + " / " + msg);
      lr::Error e = row.value->ErrWithMsg(msg);
      EXPECT_TRUE(e);
      EXPECT_EQ(e.code(), row.code);
      EXPECT_EQ(e.reason(), row.reason);
      EXPECT_EQ(e.message(), msg);
      EXPECT_TRUE(e.metadata().empty());
    }
    // The value itself is untouched by derived failures.
    EXPECT_EQ(row.value->message, row.message);
  }
}

// The server's faults answer the system error; what a client did wrong keeps its text.
TEST(XErrorTest, ForClientHidesOnlyTheServersFaults) {
  struct Case {
    const char* name;
    lr::Error err;
    int code;
    const char* reason;
    const char* message;
  };
  // kUnavailable and kConflict turn into SystemErr, while kBusy, kUniqueViolation, kNotFound and
  // an error without a category pass through with code 0 and no reason. The category counts only
  // for errors without a status: InternalServerErr marked kUnavailable keeps its own reason and
  // text.
  const Case cases[] = {
      {"lost connection",
       lr::Error::Plain("server closed the connection unexpectedly", ErrCategory::kUnavailable),
       500, "SYSTEM_ERROR", "系统内部错误"},
      {"deadlock after the reruns",
       lr::Error::Plain("Deadlock found when trying to get lock", ErrCategory::kConflict), 500,
       "SYSTEM_ERROR", "系统内部错误"},
      {"locked", lr::Error::Plain("database is locked", ErrCategory::kBusy), 0, "",
       "database is locked"},
      {"deadline passed", lr::Error::Plain("context deadline exceeded", ErrCategory::kBusy), 0, "",
       "context deadline exceeded"},
      {"duplicate entry",
       lr::Error::Plain("Duplicate entry '1' for key 'PRIMARY'", ErrCategory::kUniqueViolation), 0,
       "", "Duplicate entry '1' for key 'PRIMARY'"},
      {"missing row", lr::Error::Plain("record not found", ErrCategory::kNotFound), 0, "",
       "record not found"},
      {"other raw failure", lr::Error::Plain("no such table: t_x"), 0, "", "no such table: t_x"},
      {"a status of its own", InternalServerErr.Error().WithCategory(ErrCategory::kUnavailable),
       500, "InternalServerErr", "服务器上发生了错误"},
      {"no failure", lr::Error(), 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const lr::Error got = ForClient(c.err);
    // An error converts to true when it is a failure. ForClient must neither make a failure out of
    // "no failure" nor lose a real one.
    EXPECT_EQ(static_cast<bool>(got), static_cast<bool>(c.err));
    EXPECT_EQ(got.code(), c.code);
    EXPECT_EQ(got.reason(), c.reason);
    EXPECT_EQ(got.message(), c.message);
  }
}

}  // namespace
}  // namespace lr::xerror
