#include "internal/util/sqlutil/unique_err.h"

#include <string_view>

namespace lr::util {

bool IsUniqueErr(const lr::Error& err) {
  if (!err) return false;
  if (err.category() == lr::ErrCategory::kUniqueViolation) return true;
  return err.message().find("UNIQUE constraint failed") != std::string::npos;
}

bool IsPrimaryKeyClash(const lr::Error& err) {
  if (!IsUniqueErr(err)) return false;
  const std::string_view text = err.message();
  // The entry's value comes first and may hold anything; the key name ends the text.
  return text.starts_with("Duplicate entry '") &&
         (text.ends_with(" for key 'PRIMARY'") || text.ends_with(".PRIMARY'"));
}

}  // namespace lr::util
