// The body filter alone, fed as a socket feeds it, for the suites that read what it makes of
// a connection's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/server/http/connection/body_budget.h"
#include "internal/server/http/connection/body_filter.h"

namespace lr::httptest {

// A body's outcome as the filter hands it over; body: the file's bytes when spooled.
struct FilterOutcome {
  http::BodyState state;
  std::string body;
  bool operator==(const FilterOutcome& o) const { return state == o.state && body == o.body; }
};

struct FilterRun {
  std::string out;  // what the parser was handed
  std::vector<FilterOutcome> outcomes;
  bool stopped = false;
  int refusal = 0;
  uint64_t most_held = 0;  // the most the budget held for this connection at once
};

// Feeds the bytes in slices to filter; the parser is taken to read everything handed to it
// before each feed, as it does before it asks the socket for more.
// budget: the one the filter takes from, watched for most_held; null when it has none.
FilterRun FeedInSlices(http::BodyFilter& filter, const std::string& bytes, size_t slice,
                       const http::BodyBudget* budget = nullptr);

// A chunked body's bytes: each chunk with its size, then the last chunk.
std::string Chunked(const std::vector<std::string>& chunks);

}  // namespace lr::httptest
