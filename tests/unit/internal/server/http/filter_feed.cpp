/*
 * Drives a body filter to the end of its input or until it stops, offering again whatever it left
 * unread, and builds chunked bodies to feed it.
 */
#include "tests/unit/internal/server/http/filter_feed.h"

#include <algorithm>
#include <cstdio>

#include "internal/server/transport/body_spool.h"

namespace lr::httptest {

FilterRun FeedInSlices(http::BodyFilter& filter, const std::string& bytes, size_t slice,
                       const http::BodyBudget* budget) {
  // Only growth from here on counts, so what the budget had already given out does not show in
  // most_held.
  const uint64_t before = budget != nullptr ? budget->taken() : 0;
  FilterRun run;
  size_t at = 0;
  std::string unfed;
  // The guard only stops a filter that takes nothing from hanging the suite.
  for (int guard = 0; guard < 10000000 && (at < bytes.size() || !unfed.empty()); ++guard) {
    std::string chunk;
    if (!unfed.empty()) {
      chunk.swap(unfed);
    } else {
      chunk = bytes.substr(at, slice);
      at += chunk.size();
    }
    filter.ParserCaughtUp();
    const size_t used = filter.Feed(chunk.data(), chunk.size(), &run.out);
    if (budget != nullptr) run.most_held = std::max(run.most_held, budget->taken() - before);
    if (auto kept = filter.TakeKept()) {
      const http::SpoolOutcome& o = kept->outcome;
      run.outcomes.push_back({o.state, o.body ? std::string(o.body->view()) : ""});
    }
    // The rest is offered again by itself before new bytes are cut, which keeps the stream in
    // order.
    if (used < chunk.size()) unfed = chunk.substr(used);
    if (filter.stopped()) break;
  }
  run.stopped = filter.stopped();
  run.refusal = filter.refusal();
  return run;
}

std::string Chunked(const std::vector<std::string>& chunks) {
  std::string out;
  char size[32];
  for (const auto& c : chunks) {
    // Sizes are hexadecimal: 26 bytes give "1a". An empty chunk would read as the last one.
    snprintf(size, sizeof size, "%zx\r\n", c.size());
    out += size + c + "\r\n";
  }
  return out + "0\r\n\r\n";
}

}  // namespace lr::httptest
