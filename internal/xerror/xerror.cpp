/*
 * Makes lr::Error values from table entries and swaps raw unavailable or conflict failures for
 * SystemErr.
 */
#include "internal/xerror/xerror.h"

#include <string>

namespace lr::xerror {

lr::Error XError::Error() const {
  return ErrWithMsg(message);
}

lr::Error XError::ErrWithMsg(std::string_view msg) const {
  return lr::Error::Status(static_cast<int>(Code), std::string(reason), std::string(msg));
}

lr::Error ForClient(const lr::Error& err) {
  // Success and failures with a positive status pass unchanged; only raw ones are judged by
  // category.
  if (!err || err.code() > 0) return err;
  switch (err.category()) {
    case ErrCategory::kUnavailable:
    case ErrCategory::kConflict:
      return SystemErr.Error();
    default:
      return err;
  }
}

}  // namespace lr::xerror
