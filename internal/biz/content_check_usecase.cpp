/*
 * Asks the webmaster gateway whether an item is in use and turns each way the exchange can fail
 * into a 500. The steps run from cheap to costly: sign, look for an address, post, then check
 * transport, status and body in that order. The detailed cause goes to the log, while the caller
 * gets a general message. Nothing is kept between calls.
 */
#include "internal/biz/content_check_usecase.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "common/log/log.h"
#include "common/text/json_record.h"
#include "common/text/json_write.h"
#include "internal/global/signature.h"
#include "internal/util/httpc/exchange.h"
#include "internal/util/log/app_log.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr std::chrono::seconds kCheckTimeout{3};

// What the gateway is asked.
struct ContentUseQuery {
  std::string signature;
  int32_t content_type = 0;
  int64_t content_id = 0;
};

// The query in the general encoding: fields in their order, the empty ones left out.
std::string QueryBody(const ContentUseQuery& q) {
  // The three calls share the flag so that a comma appears just between members really written.
  // Signature "abc", kind 1 and id 42 give {"signature":"abc","content_type":1,"content_id":42}.
  std::string out = "{";
  bool first = true;
  text::AppendJsonTextMember(&out, &first, "signature", q.signature);
  text::AppendJsonIntMember(&out, &first, "content_type", q.content_type);
  text::AppendJsonIntMember(&out, &first, "content_id", q.content_id);
  out += '}';
  return out;
}

struct ContentUseAnswer {
  bool use = false;
};

const text::JsonRecord<ContentUseAnswer>& AnswerFields() {
  // Built on the first call and shared by later ones; the language makes this initialisation
  // thread-safe.
  static const text::JsonRecord<ContentUseAnswer> record(
      "CheckCmsContentUseRes", {text::JsonScalar("use", &ContentUseAnswer::use)});
  return record;
}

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

  const ContentUseQuery query{
      .signature = *signature, .content_type = content_type, .content_id = content_id};
  // A pick of its own: the lists may have changed since the one above.
  const std::string url =
      platform_->GetSrvStationMasterGatewayAddr() + "/v1/server/cms/content/check";
  auto res = httpc::Exchange(httpc::PostJson(url, QueryBody(query), kCheckTimeout));
  if (!res.ok()) {
    log::Warn(ctx, "msg", "CheckContentCanDelete err", "err", res.error());
    return xerror::SystemErr.ErrWithMsg("删除失败，请求站长运维服务失败");
  }
  // Tested before the read error, so a 500 whose body broke off is still reported as a status
  // failure.
  if (res->status != 200) {
    log::Warn(ctx, "msg", "CheckContentCanDelete err", "err", res->body);
    return xerror::SystemErr.ErrWithMsg("删除失败，请求站长服务失败");
  }
  ContentUseAnswer answer;
  // A body that was cut short is never decoded. Both causes then share one log line and one
  // failure.
  Error bad = res->read_error;
  if (!bad) {
    auto read = AnswerFields().Decode(res->body, &answer);
    if (!read.ok()) bad = read.TakeError();
  }
  if (bad) {
    log::Warn(ctx, "msg", "CheckContentCanDelete json decode err", "err", bad);
    return xerror::SystemErr.Error();
  }
  return answer.use;
}

}  // namespace lr::biz
