// Compiles: the failure is checked, or dropped on purpose with a reason.
#include "common/base/error.h"
#include "common/base/result.h"

lr::Error Work() {
  return lr::Error::Plain("disk full");
}
lr::Result<int> Count() {
  return 3;
}

int Caller() {
  if (lr::Error err = Work()) return 1;
  lr::IgnoreError(Work(), "the caller already answered");
  auto n = Count();
  return n.ok() ? *n : 0;
}
