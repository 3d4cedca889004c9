#include "internal/service/common/key_check.h"

#include <openssl/crypto.h>

#include <chrono>

#include "common/encrypt/aes.h"
#include "common/log/log.h"
#include "common/pbutil/plain_json.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/common/gateway.pb.h"

namespace lr::service::common {
namespace {

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

Error ValidateKey(const KeyCheckDeps& deps, std::string_view key) {
  Ctx ctx = Ctx::Background();
  auto plain = encrypt::AesDecrypt(key, deps.link_key);
  if (!plain.ok()) {
    log::Warn(ctx, "err", plain.error());
    return xerror::RequestParamErr.ErrWithMsg("访问密匙不正确");
  }
  ::api::duvevi_vovi::v1::common::EncryptContent content;
  auto read = pbutil::DecodePlain(*plain, &content);
  if (!read.ok()) {
    log::Warn(ctx, "err", read.error());
    return xerror::SystemErr.ErrWithMsg("解析请求参数失败，请检查请求参数是否正常");
  }
  const int64_t now = deps.now_unix ? deps.now_unix() : util::NowUnix();
  if (content.timestamp() < now - kKeyMaxAgeSeconds ||
      content.timestamp() > now + kKeyMaxAheadSeconds) {
    return xerror::RequestParamErr.ErrWithMsg("访问密匙已过期");
  }
  auto code = deps.station_code(Ctx::Background());
  if (!code.ok()) log::Warn(ctx, "err", code.error());
  // The shipped link key is public, so until the operator sets a station code no key may pass:
  // an empty code would hand a management token to anyone who read the configuration.
  if (!code.ok() || code->empty()) {
    return xerror::SystemErr.ErrWithMsg("获取站长配置校验码失败，请确实是否已经配置站长校验码");
  }
  if (!SameText(content.code(), *code)) {
    return xerror::RequestParamErr.ErrWithMsg("站长校验码不正确");
  }
  return Error();
}

}  // namespace lr::service::common
