// What a seed site's replies carry, read by the general JSON reading: keys in any letter case,
// unknown keys ignored, a value of the wrong type a failure. Field names are the seed site's
// keys; every value is the site's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace lr::seedjson {

struct SeedSitePlayLine {
  std::string play_line_id;
  std::string play_line_name;
  std::string play_line_type;
  std::string play_host;
  std::string play_path;
};

struct SeedSiteFilm {
  std::string file_type;
  std::string film_category;
  std::string film_sub_category;
  std::string file_id;
  std::string film_name;
  std::string file_size_byte;
  std::string film_create_time;
  std::string film_update_time;  // decimal Unix seconds
  std::vector<SeedSitePlayLine> play_line_list;
};

// One page of films; total counts every film that matches, over all pages.
struct SeedSiteFilmList {
  int64_t total = 0;
  std::vector<SeedSiteFilm> file_list;
};

// One category and sub-category pair with its film count (decimal text).
struct SeedFilmOverview {
  std::string film_category;
  std::string film_sub_category;
  std::string film_count;
};

struct SeedOverviewReply {
  std::vector<SeedFilmOverview> film_overview_list;
};

template <class T>
struct SeedRead {
  bool present = false;  // false when the text is the JSON null: value is empty
  T value;
};

Result<SeedRead<SeedSiteFilmList>> DecodeFilmList(std::string_view body);
Result<SeedRead<SeedOverviewReply>> DecodeOverview(std::string_view body);

}  // namespace lr::seedjson
