// Transactions as the use cases see them: a function run in one write transaction of the main
// database, all or nothing.
#pragma once

#include <functional>

#include "common/base/ctx.h"
#include "common/base/error.h"

namespace lr::repo {

class Transactor {
 public:
  virtual ~Transactor() = default;

  // Runs fn with a context that carries the transaction; every repository call made with that
  // context joins it. fn's failure rolls everything back and comes back unchanged, as does a
  // failed commit. Called inside another ExecTx, fn runs in a savepoint of the outer one.
  // A transaction that loses a deadlock or a serialization conflict is run again from its start,
  // fn included, a bounded number of times, so fn writes only through the context's
  // transaction.
  virtual Error ExecTx(const Ctx& ctx, const std::function<Error(const Ctx&)>& fn) const = 0;
};

}  // namespace lr::repo
