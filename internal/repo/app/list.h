// What the front-end list reads answer: the rows of one page (or of a random draw) in the
// query's order, and the number of all matching rows.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/base/error.h"

namespace lr::repo::app {

template <class R>
struct List {
  std::vector<R> rows;
  int64_t total = 0;
};

// Where a list read hands its rows, one at a time in the list's order, instead of collecting
// them; the sink's first failure ends the read and is its answer.
template <class R>
using RowSink = std::function<Error(R&& row)>;

}  // namespace lr::repo::app
