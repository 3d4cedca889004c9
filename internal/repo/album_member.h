// One album member as the member lists of every module read it.
#pragma once

#include <cstdint>
#include <string>

namespace lr::repo {

// res_id and res_order from the album link, the rest from the member's own row.
struct AlbumMemberResult {
  int64_t res_id = 0;
  int64_t res_order = 0;
  std::string name{};
  int64_t price = 0;
  int32_t price_type = 0;
  int64_t popularity = 0;
};

}  // namespace lr::repo
