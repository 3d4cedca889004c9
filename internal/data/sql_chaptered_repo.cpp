/*
 * Prints an id list in brackets with single spaces between; an empty list gives "[]".
 */
#include "internal/data/sql_chaptered_repo.h"

namespace lr::data {

std::string ChapteredIdText(const std::vector<int64_t>& ids) {
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ' ';
    out += std::to_string(ids[i]);
  }
  return out + "]";
}

}  // namespace lr::data
