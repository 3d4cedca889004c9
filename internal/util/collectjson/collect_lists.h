// The lists the collection tables keep in text columns: a source's accepted play-file kinds and
// category bindings, a task's times of day and coin list. Each is compact JSON (no white space,
// members in declaration order, empty and zero members left out, '<', '>' and '&' escaped); an
// empty list is the text null, and the empty text or null reads back as an empty list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace lr::collectjson {

// A seed category (and sub-category) bound to a category of the site, with the seed's film count.
struct CategoryBind {
  std::string origin_category;
  std::string origin_sub_category;
  std::string site_category;
  int64_t site_category_id = 0;
  std::string site_sub_category;
  int64_t site_sub_category_id = 0;
  int32_t num = 0;

  bool operator==(const CategoryBind&) const = default;
};

// [1,3], or null for no entries.
std::string EncodeInts(const std::vector<int32_t>& values);
// ["08:00","20:30"], or null for no entries.
std::string EncodeTexts(const std::vector<std::string>& values);
// One object per binding with "origin_category", "origin_sub_category", "site_category",
// "site_category_id", "site_sub_category", "site_sub_category_id", "num"; null for none.
std::string EncodeBinds(const std::vector<CategoryBind>& binds);

// A list of whole numbers (32-bit); anything else is a failure.
Result<std::vector<int32_t>> DecodeInts(std::string_view text);
// A list of texts; anything else is a failure.
Result<std::vector<std::string>> DecodeTexts(std::string_view text);
// Text that is not JSON, or not a list, is a failure (the caller decides what it shows). Within
// an entry a member of the wrong type is skipped and unknown members are ignored; an entry that
// is not an object is skipped.
Result<std::vector<CategoryBind>> DecodeBinds(std::string_view text);

}  // namespace lr::collectjson
