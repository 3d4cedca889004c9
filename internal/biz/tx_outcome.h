// What a request answers for a transaction's outcome.
#pragma once

#include "common/base/error.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

// The use case's own failures as they are; a failure of the transaction itself (begin or
// commit), which carries no reason, as a database failure.
inline Error Replied(Error err) {
  if (err && err.reason().empty()) return xerror::DbOperationErr.Error();
  return err;
}

}  // namespace lr::biz
