// Commands of the front-end video reads.
// Each field's rules are in the use case's rule tables (internal/biz/app/command_rules.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lr::repo::app {

// Zero (or empty) filters are left out; order "random" draws from the first 100 matches.
struct VideoListCmd {
  int32_t limit = 0;
  int32_t offset = 0;
  std::string
      sort{};  // created_at (default), updated_at, popularity, score, score_douban, score_imdb
  std::string order{};  // "asc", "desc", "random"
  int64_t category_id = 0;
  int64_t sub_category_id = 0;
  int64_t area_id = 0;
  std::string year{};
  std::string lang{};
  int64_t person_id = 0;  // joins the person links
  std::string keyword{};  // name, actors or directors contain it ("%" and "_" are wildcards)
  int64_t site_id = 0;
  int64_t types = 0;       // joins the type links
  int64_t album_id = 0;    // joins the album members
  int64_t no_id = 0;       // one video left out
  int64_t price_type = 0;  // 1 free, 2 paid, anything else no filter
  std::vector<int64_t> id_list{};
};

// The videos of several categories, or of several albums, read at once: each group as VideoList
// with that category (album), the limit and the site would list it.
struct VideoGroupsCmd {
  int32_t limit = 0;  // per group; 0 every video
  int64_t site_id = 0;
  std::vector<int64_t> ids{};  // the categories or albums, in the order of the answer
};

struct GetVideoCmd {
  int64_t id = 0;
  int64_t site_id = 0;
};

struct VideoPersonListCmd {
  int64_t video_id = 0;
  int64_t site_id = 0;
};

}  // namespace lr::repo::app
