// The access key by which the platform proves its calls: the link envelope around
// {"timestamp":<unix seconds>,"code":"<station check code>"}.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::service::common {

// How far a key may be stamped ahead of our clock. A flipped cipher block garbles the stamp by
// months, so a far-future stamp is no proof of a fresh key.
inline constexpr int64_t kKeyMaxAheadSeconds = 24 * 60 * 60;
inline constexpr int64_t kKeyMaxAgeSeconds = 120;

struct KeyCheckDeps {
  std::string link_key;                                         // the key shared with the platform
  std::function<Result<std::string>(const Ctx&)> station_code;  // the station check code
  std::function<int64_t()> now_unix;                            // empty: the system clock
};

// Empty when the key is good; otherwise the error value to answer. Neither the key nor the code
// is logged.
Error ValidateKey(const KeyCheckDeps& deps, std::string_view key);

}  // namespace lr::service::common
