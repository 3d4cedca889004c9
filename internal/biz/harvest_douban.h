// The Douban search of a harvest: the first film the gateway finds for a video name.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/douban_reply.h"
#include "internal/global/platform_state.h"

namespace lr::biz {

struct HarvestDoubanLimits {
  std::chrono::milliseconds timeout{3000};    // the whole exchange
  size_t max_body = size_t{8} << 20;          // a longer reply fails as unreadable
  const std::atomic<bool>* cancel = nullptr;  // abandons the exchange when raised; optional
};

// GETs "<platform's video search>?key=<name>&offset=0&limit=1". Transport failure: RequestParamErr
// "请求豆瓣接口失败，请检查接口地址是否正确"; unreadable or undecodable body: SystemErr
// "解析数据失败"; no match: RequestParamErr "未查询到相关信息"; a status other than 200:
// RequestParamErr "请求接口状态码非200，请检查接口地址和参数是否正确". Every failure is logged.
Result<DoubanMovie> GetVideoDoubanInfo(const Ctx& ctx, const global::PlatformState& platform,
                                       const std::string& name, const HarvestDoubanLimits& limits);

}  // namespace lr::biz
