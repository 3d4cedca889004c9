// Commands of the popularity count and of the popularity record read.
// Each field's rules are in the use case's rule tables (internal/biz/app/command_rules.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "internal/constant/types.h"

namespace lr::repo::app {

// One count. res_id_list is used only when res_id is 0; the increments may be negative.
struct CreateOrUpdatePopCmd {
  int64_t res_id = 0;
  std::vector<int64_t> res_id_list{};
  int32_t module = 0;  // a constant::ModuleType
  int64_t pop_view = 0;
  int64_t pop_like = 0;
  int64_t pop_collection = 0;
  int64_t pop_share_count = 0;
  int64_t role_id = 0;  // with the person module only: a role counted with the person
};

struct GetExtraCmd {
  int64_t res_id = 0;
  int32_t module = 0;  // 1 video, 2 atlas, 3 article
};

}  // namespace lr::repo::app
