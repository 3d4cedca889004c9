#include "internal/biz/content_check_usecase.h"

#include <chrono>

#include "common/log/log.h"
#include "common/pbutil/plain_json.h"
#include "internal/global/signature.h"
#include "internal/server/contract/operation.h"
#include "internal/util/httpc/exchange.h"
#include "internal/util/log/app_log.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/common/gateway.pb.h"

namespace lr::biz {
namespace {

namespace gw = ::api::duvevi_vovi::v1::common;

constexpr std::chrono::seconds kCheckTimeout{3};

}  // namespace

Result<bool> ContentCheckUseCase::CheckContentCanDelete(int64_t content_id,
                                                        int32_t content_type) const {
  // Written outside the request: no trace identifiers on these lines.
  const Ctx ctx = Ctx::Background();
  auto signature = global::MakeSignature(link_key_, platform_->CmsStationCheckCode());
  if (!signature.ok()) {
    applog::Global().Error(ctx, "msg", signature.error().message());
    return xerror::SystemErr.Error();
  }
  if (platform_->GetSrvStationMasterGatewayAddr().empty()) return xerror::SystemErr.Error();

  gw::CheckCmsContentUseReq req;
  req.set_signature(*signature);
  req.set_content_type(static_cast<gw::ApplicationContentType>(content_type));
  req.set_content_id(content_id);
  // A pick of its own: the lists may have changed since the one above.
  const std::string url =
      platform_->GetSrvStationMasterGatewayAddr() + "/v1/server/cms/content/check";
  auto res = httpc::Exchange(httpc::PostJson(url, contract::PrintPlain(req), kCheckTimeout));
  if (!res.ok()) {
    log::Warn(ctx, "msg", "CheckContentCanDelete err", "err", res.error());
    return xerror::SystemErr.ErrWithMsg("删除失败，请求站长运维服务失败");
  }
  if (res->status != 200) {
    log::Warn(ctx, "msg", "CheckContentCanDelete err", "err", res->body);
    return xerror::SystemErr.ErrWithMsg("删除失败，请求站长服务失败");
  }
  gw::CheckCmsContentUseRes answer;
  Error bad = res->read_error;
  if (!bad) {
    auto read = pbutil::DecodePlain(res->body, &answer);
    if (!read.ok()) bad = read.TakeError();
  }
  if (bad) {
    log::Warn(ctx, "msg", "CheckContentCanDelete json decode err", "err", bad);
    return xerror::SystemErr.Error();
  }
  return answer.use();
}

}  // namespace lr::biz
