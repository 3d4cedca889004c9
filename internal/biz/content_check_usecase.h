// The content check against the platform's webmaster gateway: a signed POST of the item's kind
// and identifier, answered within 3 seconds.
#pragma once

#include <memory>
#include <string>

#include "internal/biz/content_check.h"
#include "internal/global/platform_state.h"

namespace lr::biz {

class ContentCheckUseCase final : public ContentCheck {
 public:
  ContentCheckUseCase(std::string link_key, std::shared_ptr<const global::PlatformState> platform)
      : link_key_(std::move(link_key)), platform_(std::move(platform)) {}

  // No webmaster address known or a signature that cannot be sealed: "系统内部错误" and nothing
  // is sent. No answer: "删除失败，请求站长运维服务失败"; a status other than 200:
  // "删除失败，请求站长服务失败"; a 200 whose body does not read: "系统内部错误".
  Result<bool> CheckContentCanDelete(int64_t content_id, int32_t content_type) const override;

 private:
  const std::string link_key_;                                   // a secret: never logged
  const std::shared_ptr<const global::PlatformState> platform_;  // the webmaster gateways
};

}  // namespace lr::biz
