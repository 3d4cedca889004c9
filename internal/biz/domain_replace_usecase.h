// Domain replacement: counts the live rows whose stored addresses of one kind hold an old text,
// or rewrites them with the new text, one update per row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/domain_replace_repo.h"

namespace lr::biz {

// The kinds of stored address a replacement works on.
inline constexpr int32_t kReplaceMoviePlayUrl = 0;
inline constexpr int32_t kReplacePictureContent = 1;
inline constexpr int32_t kReplaceMovieCover = 2;
inline constexpr int32_t kReplacePictureCover = 3;
inline constexpr int32_t kReplaceArticleCover = 4;
inline constexpr int32_t kReplacePersonCover = 5;
inline constexpr int32_t kReplaceAdvertisingCover = 6;

struct DomainReplaceCmd {
  int32_t replace_type = 0;    // one of the kinds above
  int32_t replace_option = 0;  // 1 counts; any other value rewrites
  std::string before_domain{};
  std::string after_domain{};
};

class DomainReplaceUseCase final {
 public:
  explicit DomainReplaceUseCase(std::shared_ptr<const repo::DomainReplaceRepo> repo);

  // The rows counted or rewritten.
  Result<int32_t> DomainReplace(const Ctx& ctx, const DomainReplaceCmd& cmd) const;
  // The rewrite: the number of rows whose update succeeded. A failed update is logged and the
  // rewrite goes on with the next row; play sources that are not a valid document are left
  // as they are and not counted.
  Result<int32_t> DomainReplaceStart(const Ctx& ctx, const DomainReplaceCmd& cmd) const;

 private:
  const std::shared_ptr<const repo::DomainReplaceRepo> repo_;
};

}  // namespace lr::biz
