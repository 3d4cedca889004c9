// The error table: the fixed values from which every business failure that reaches a client is
// made. Each use makes a new lr::Error; the values themselves never change.
//
//   return lr::xerror::ResourceNotFound.ErrWithMsg("分类不存在");
#pragma once

#include <cstdint>
#include <string_view>

#include "common/base/error.h"

namespace lr::xerror {

struct XError {
  int64_t Code;  // the HTTP status
  std::string_view reason;
  std::string_view message;

  // A new failure with this value's status, reason and message, no metadata.
  lr::Error Error() const;
  // The same with another message under this value's status and reason.
  lr::Error ErrWithMsg(std::string_view msg) const;
};

inline constexpr XError DbOperationErr{500, "DB_OPERATION_ERROR", "数据库操作错误"};
inline constexpr XError InternalServerErr{500, "InternalServerErr", "服务器上发生了错误"};
inline constexpr XError InvalidParam{400, "INVALID_PARAMETER", "无效的参数"};
inline constexpr XError MissingConfiguration{500, "MISSING_CONFIGURATION", "当前操作缺少配置信息"};
inline constexpr XError NotAuthorization{401, "AUTHENTICATION_ERROR", "权限不足"};
inline constexpr XError NotFoundErr{404, "NotFoundErr", "请求的资源不在服务器上"};
inline constexpr XError OperationNotSupported{400, "OPERATION_NOT_SUPPORTED", "不支持当前操作"};
inline constexpr XError RequestErr{400, "REQUEST_ERROR", "请求错误"};
inline constexpr XError RequestParamErr{400, "REQUEST_PARAMETER_ERROR", "请求参数错误"};
inline constexpr XError ResourceNotFound{404, "RESOURCE_NOT_FOUND", "资源为未找到"};
inline constexpr XError SiteCountLimited{400, "SITE_COUNT_LIMITED", "站点数达到上限"};
inline constexpr XError SystemBusy{408, "SYSTEM_BUSY", "系统繁忙，请稍后重试"};
inline constexpr XError SystemErr{500, "SYSTEM_ERROR", "系统内部错误"};
inline constexpr XError UserNotLogin{401, "USER_NOT_LOGIN",
                                     "当前用户没有登录或者登录已失效，请重新登录"};

// What a client is answered for a failure. A raw failure (one without a status of its own) of
// the database or its storage: a lost or refused connection, a server out of connections,
// memory or disk, a lock conflict still lost after the reruns, is the server's fault and answers
// SystemErr; its text is for the log only. Every other failure is answered as it is, a raw
// one with its own text (a duplicate entry, a missing row, a passed deadline, a busy SQLite).
lr::Error ForClient(const lr::Error& err);

}  // namespace lr::xerror
