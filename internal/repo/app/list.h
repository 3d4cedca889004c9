// What the front-end list reads answer: the rows of one page (or of a random draw) in the
// query's order, and the number of all matching rows.
#pragma once

#include <cstdint>
#include <vector>

namespace lr::repo::app {

template <class R>
struct List {
  std::vector<R> rows;
  int64_t total = 0;
};

}  // namespace lr::repo::app
