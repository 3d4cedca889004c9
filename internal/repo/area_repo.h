// The area repository: each site's manually ordered list of video areas (t_video_area). Videos
// and persons carry an area's id and a copy of its name (t_video f_area_id / f_area, t_person
// f_area_id / f_area_name), which a rename rewrites and a delete clears. Positions count from 1
// within a site; a delete leaves a gap. Every operation works on the transaction the context
// carries, else on the main handle, and sees live rows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/video_area.h"

namespace lr::repo {

struct AddAreaCmd {
  std::string area_name{};  // stored as given, not trimmed
  int64_t site_id = 0;
};

// area_order 0 or less renames the area; above 0 moves it there.
struct UpdateAreaCmd {
  int64_t area_id = 0;
  std::string area_name{};
  int64_t area_order = 0;
};

// The filters of GetAreaList; each applies only when set.
struct GetAreaCmd {
  int64_t area_id = 0;
  std::string keyword{};  // the name contains it ("%" and "_" act as wildcards)
  int64_t site_id = 0;
};

// One listed area with the live videos and persons that refer to it, any status or site.
struct AreaWithCounts {
  model::VideoArea area;
  int64_t video_count = 0;
  int64_t person_count = 0;
};

// An exact name within one site.
struct MatchAreaCmd {
  std::string name{};
  int64_t site_id = 0;
};

// Failures come back unchanged; some are also logged ("err" and the failure), as each
// operation says.
class AreaRepo {
 public:
  virtual ~AreaRepo() = default;

  // The area under a new id after the highest position of its site. No transaction of its own:
  // the position read and the insert join the context's, if any. A failed read is logged.
  virtual Error AddArea(const Ctx& ctx, const AddAreaCmd& cmd) const = 0;
  // In one transaction: the live areas of the list, then the area of every video and person
  // that refers to an id of the list (id 0, name NULL); nothing more when no area was deleted.
  // Failures of the second step are logged.
  virtual Error DeleteArea(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Highest position first, unpaged, each with its two counts. A failed count is logged.
  virtual Result<std::vector<AreaWithCounts>> GetAreaList(const Ctx& ctx,
                                                          const GetAreaCmd& cmd) const = 0;
  // The site's live area of exactly that name (the first in id order); an empty row (id 0)
  // when none. Logged.
  virtual Result<model::VideoArea> MatchArea(const Ctx& ctx, const MatchAreaCmd& cmd) const = 0;
  // In one transaction. A rename writes the name and its copies in the videos and persons that
  // refer to the area (logged); an unknown id writes nothing. A move changes positions only; an
  // unknown id is record-not-found.
  virtual Error UpdateArea(const Ctx& ctx, const UpdateAreaCmd& cmd) const = 0;
};

}  // namespace lr::repo
