// Where one list of a reply goes. The service gives one for each reply list that may hold a
// whole table and decides whether the list is held in the reply or written out row by row as it
// is read; the use case only says how the list is read.
#pragma once

#include <cstdint>
#include <functional>

#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/app/list.h"

namespace lr::biz::app {

template <class Row>
class ListOut {
 public:
  using List = repo::app::List<Row>;
  // The list read whole.
  using WholeRead = std::function<Result<List>()>;
  // The rows handed to the sink as they are read; the list's total.
  using EachRead = std::function<Result<int64_t>(const repo::app::RowSink<Row>&)>;

  virtual ~ListOut() = default;
  // A list short anyway (a page, a draw), or its read's failure.
  virtual Error Put(Result<List> list) = 0;
  // A list that may hold a whole table, read one of the two ways. The first failure, of the read
  // or of the reply's writing, ends it and is its answer.
  virtual Error Read(const WholeRead& whole, const EachRead& each) = 0;
};

}  // namespace lr::biz::app
