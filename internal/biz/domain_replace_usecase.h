// Domain replacement: counts the live rows whose stored addresses of one kind hold an old text,
// or rewrites them with the new text, one update per row.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/domain_replace_repo.h"

namespace api::duvevi_vovi::v1::system {
class DomainReplaceReq;
class DomainReplaceRes;
}  // namespace api::duvevi_vovi::v1::system

namespace lr::biz {

class DomainReplaceUseCase final {
 public:
  explicit DomainReplaceUseCase(std::shared_ptr<const repo::DomainReplaceRepo> repo);

  // replace_option 1 counts; any other value rewrites. total is the rows counted or rewritten.
  Result<api::duvevi_vovi::v1::system::DomainReplaceRes> DomainReplace(
      const Ctx& ctx, const api::duvevi_vovi::v1::system::DomainReplaceReq& req) const;
  // The rewrite: the number of rows whose update succeeded. A failed update is logged and the
  // rewrite goes on with the next row; play sources that are not a valid document are left
  // as they are and not counted.
  Result<int32_t> DomainReplaceStart(
      const Ctx& ctx, const api::duvevi_vovi::v1::system::DomainReplaceReq& req) const;

 private:
  const std::shared_ptr<const repo::DomainReplaceRepo> repo_;
};

}  // namespace lr::biz
