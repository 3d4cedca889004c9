// The counts of one batch that can share their statements. Counts of the same module with the
// same increments and no role raise their resources the same way, so list-form counts over all
// of their resources leave every resource as the counts one by one would: a list whose
// increments are k times the counts' own stands for k counts of its resources (one statement per
// table however often a much-viewed video was counted). Where k times an increment leaves 64
// bits, k lists of the plain increments stand instead.
// A list is cut into lists of at most a cap of resources, which keeps a statement's bound
// values within the engine's limit.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "internal/repo/app/popularity_cmds.h"

namespace lr::data::frontend {

// A count's popularity value, view + 100 × (like + collection + share), or nothing when it does
// not fit in 64 bits.
std::optional<int64_t> PopValue(const repo::app::CreateOrUpdatePopCmd& c);

struct SharedCount {
  std::vector<size_t> members;  // the counts' places in the batch, in batch order
  // List-form commands, each resource once in each, each with a value that fits; run in order
  // they apply every member.
  std::vector<repo::app::CreateOrUpdatePopCmd> rounds;
};

// counts[i] is the i-th count of the batch, its list already without repeats (or its one
// identifier), its value known to fit. A count with a role, or with more resources than cap,
// runs alone and stands in no group; so does a count that nothing else in the batch matches.
std::vector<SharedCount> ShareCounts(std::span<const repo::app::CreateOrUpdatePopCmd* const> counts,
                                     size_t cap);

}  // namespace lr::data::frontend
