// What a query root, its descriptors and query objects run on: a database's shared handle or
// one open transaction, held as a cheap copyable reference.
#pragma once

#include <memory>
#include <utility>

#include "common/db/executor.h"

namespace lr::query {

// The shared handles are owned by the data layer and outlive every query root; a transaction's
// executor lives as long as the function that Transaction runs on it.
class Handle {
 public:
  Handle() = default;
  explicit Handle(db::Executor& exec) : exec_(&exec) {}

  db::Executor* get() const { return exec_; }
  db::Executor* operator->() const { return exec_; }
  explicit operator bool() const { return exec_ != nullptr; }

 private:
  db::Executor* exec_ = nullptr;
};

}  // namespace lr::query
