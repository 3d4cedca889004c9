#include "internal/util/sqlutil/unique_err.h"

namespace lr::util {

bool IsUniqueErr(const lr::Error& err) {
  if (!err) return false;
  if (err.category() == lr::ErrCategory::kUniqueViolation) return true;
  return err.message().find("UNIQUE constraint failed") != std::string::npos;
}

}  // namespace lr::util
