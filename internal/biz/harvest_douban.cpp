/*
 * Asks the gateway for one film by name and returns it, passing through transport, body, status,
 * decoding and content checks in that order. Each failed stage ends the call with its own error.
 */
#include "internal/biz/harvest_douban.h"

#include <utility>

#include "common/log/log.h"
#include "internal/biz/douban_gateway.h"
#include "internal/util/httpc/exchange.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

Result<DoubanMovie> GetVideoDoubanInfo(const Ctx& ctx, const global::PlatformState& platform,
                                       const std::string& name, const HarvestDoubanLimits& limits) {
  // Escaping keeps a name from breaking the query: "a b&c" is sent as "a+b%26c".
  const std::string url =
      platform.DoubanUrlVideo() + "?key=" + QueryEscape(name) + "&offset=0&limit=1";
  log::Info(ctx, "msg", "获取豆瓣电影信息请求url: " + url);
  httpc::Request req;
  req.url = url;
  req.timeout = limits.timeout;
  req.max_body = limits.max_body;
  req.cancel = limits.cancel;
  auto res = httpc::Exchange(req);
  if (!res.ok()) {
    log::Warn(ctx, "err", res.error());
    return xerror::RequestParamErr.ErrWithMsg("请求豆瓣接口失败，请检查接口地址是否正确");
  }
  // An exchange can succeed while its body could not be read. This comes before the status check,
  // so a broken body is reported as unreadable whatever the status.
  if (res->read_error) {
    log::Warn(ctx, "err", res->read_error);
    return xerror::SystemErr.ErrWithMsg("解析数据失败");
  }
  if (res->status != 200) {
    log::Warn(ctx, "msg", res->body);
    return xerror::RequestParamErr.ErrWithMsg("请求接口状态码非200，请检查接口地址和参数是否正确");
  }
  DoubanVideoReply reply;
  auto read = ReadDoubanVideoReply(res->body, &reply);
  if (!read.ok()) {
    log::Warn(ctx, "err", read.error());
    return xerror::SystemErr.ErrWithMsg("解析数据失败");
  }
  // Testing the list as well as the count keeps front() from being called on an empty vector.
  if (reply.count == 0 || reply.movies.empty()) {
    return xerror::RequestParamErr.ErrWithMsg("未查询到相关信息");
  }
  return std::move(reply.movies.front());
}

}  // namespace lr::biz
