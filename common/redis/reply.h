// One reply of a Redis server, as far as this program reads them. Error replies never become a
// Reply: they come back as failures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lr::redis {

struct Reply {
  enum class Kind { kNil, kText, kInteger, kStatus, kArray };
  Kind kind = Kind::kNil;
  int64_t integer = 0;
  std::string text;          // a bulk text, or a status such as "OK"
  std::vector<Reply> items;  // an array's elements

  bool nil() const { return kind == Kind::kNil; }
};

}  // namespace lr::redis
