// A lease that one process at a time holds among those sharing the database: for work that must
// run once however many processes serve (the platform link's status reports). The holder keeps
// it until it releases it or ends; another process then takes it at its next try.
#pragma once

#include "common/base/ctx.h"

namespace lr::repo {

class Lease {
 public:
  virtual ~Lease() = default;

  // True while this process holds the lease: a holder checks that it still does, any other
  // process tries to take it. A failure counts as not holding. Called from one thread.
  virtual bool Hold(const Ctx& ctx) = 0;
  // Gives the lease up, for the process's stop; Hold may take it again.
  virtual void Release() = 0;
};

}  // namespace lr::repo
