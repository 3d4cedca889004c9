// The Douban gateway's replies and the person library file as our own records. They are read
// leniently: keys in any letter case, unknown keys ignored; a value of the wrong JSON type fails
// the whole text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace lr::biz {

struct DoubanCelebrity {
  std::string douban_id;
  std::string name;
  std::string cover;
  std::string local_cover;
  std::string sex;
  std::string zodiac;
  std::string birthday;
  std::string birth_place;
  std::string occupation;
  std::string career;
  std::string more_english_aka;
  std::string more_chinese_aka;
  std::string avatar_small;
  std::string avatar_medium;
  std::string avatar_large;
  std::string introduction_url;
  std::string imdb_url;
  std::string introduction;
  int64_t created_at = 0;
  int64_t updated_at = 0;
};

struct DoubanMovie {
  std::string douban_id;
  std::string year;
  std::string rating;
  std::string release_date;
  std::string title;
  std::string original_title;
  std::string aka;
  std::string summary;
  std::string cover;
  std::string image_small;
  std::string image_medium;
  std::string image_large;
  std::string local_cover;
  std::string countries;
  std::string genres;
  std::string imdb_url;
  std::string language;
  int64_t quarter = 0;
  int64_t num_episode = 0;
  std::string mins;
  std::string sub_type;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  std::vector<DoubanCelebrity> directors;
  std::vector<DoubanCelebrity> screenwriters;
  std::vector<DoubanCelebrity> casts;
};

struct DoubanVideoReply {
  int64_t count = 0;
  std::vector<DoubanMovie> movies;
};

struct DoubanPersonReply {
  int64_t count = 0;
  std::vector<DoubanCelebrity> persons;
};

// One record of the person library file ("RECORDS" of its one object); every value a string.
struct PersonLibraryRecord {
  std::string douban_id;
  std::string name;
  std::string cover;
  std::string local_cover;
  std::string sex;
  std::string zodiac;
  std::string birthday;
  std::string birthplace;
  std::string occupation;
  std::string more_english_aka;
  std::string more_chinese_aka;
  std::string imdb_url;
};

struct PersonLibrary {
  std::vector<PersonLibraryRecord> records;
};

// Each reads a whole text over *out: false for the JSON null, a failure for text that is not
// JSON, not an object or holds a value of the wrong type.
Result<bool> ReadDoubanVideoReply(std::string_view text, DoubanVideoReply* out);
Result<bool> ReadDoubanPersonReply(std::string_view text, DoubanPersonReply* out);
Result<bool> ReadPersonLibrary(std::string_view text, PersonLibrary* out);

}  // namespace lr::biz
