// Small helpers the catalogue repositories share.
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/log/log.h"

namespace lr::data {

// Writes a failure to the operations log as "err" and hands it back unchanged.
inline Error Logged(const Ctx& ctx, Error err) {
  if (err) lr::log::Warn(ctx, "err", err);
  return err;
}

// The current time in Unix seconds, as the repositories stamp rows with it.
inline int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace lr::data
