// The counts of one batch that can share their statements. Counts of the same module with the
// same increments and no role raise their resources the same way, so one list-form count over
// all of their resources leaves every resource as the counts one by one would: a resource
// counted k times in the batch stands in k rounds, since a list raises each of its resources
// once. A round is cut into lists of at most a cap of resources, which keeps a statement's bound
// values within the engine's limit.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "internal/repo/app/popularity_cmds.h"

namespace lr::data::frontend {

struct SharedCount {
  std::vector<size_t> members;  // the counts' places in the batch, in batch order
  // List-form commands, each resource once in each; run in order they apply every member.
  std::vector<repo::app::CreateOrUpdatePopCmd> rounds;
};

// counts[i] is the i-th count of the batch, its list already without repeats (or its one
// identifier). A count with a role, or with more resources than cap, runs alone and stands in no
// group; so does a count that nothing else in the batch matches.
std::vector<SharedCount> ShareCounts(std::span<const repo::app::CreateOrUpdatePopCmd* const> counts,
                                     size_t cap);

}  // namespace lr::data::frontend
