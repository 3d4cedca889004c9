// Where a list read whole goes row by row as it is read instead of being held: a reply written
// out while it is made. The list opens before its first row and closes with the read's total. A
// list that is held after all (a page) is handed over whole, at once, so that a list streamed
// after it finds it in its place.
#pragma once

#include <cstdint>

#include "common/base/error.h"
#include "internal/repo/app/list.h"

namespace lr::biz::app {

template <class Row>
class RowStream {
 public:
  virtual ~RowStream() = default;
  virtual Error Open() = 0;
  // The first failure ends the read and is its answer.
  virtual Error Put(Row&& row) = 0;
  virtual void Close(int64_t total) = 0;
  virtual void Take(repo::app::List<Row>&& list) = 0;
};

}  // namespace lr::biz::app
