#include "internal/xerror/xerror.h"

#include <string>

namespace lr::xerror {

lr::Error XError::Error() const {
  return ErrWithMsg(message);
}

lr::Error XError::ErrWithMsg(std::string_view msg) const {
  return lr::Error::Status(static_cast<int>(Code), std::string(reason), std::string(msg));
}

}  // namespace lr::xerror
