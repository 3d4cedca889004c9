// The question a delete of a site, page template or advertising library asks the platform
// first: is the item in use by one of the platform's custom applications?
#pragma once

#include <cstdint>

#include "common/base/result.h"

namespace lr::biz {

// The kinds of item asked about.
inline constexpr int32_t kContentTypeStation = 1;   // a site
inline constexpr int32_t kContentTypeTemplate = 2;  // a page template
inline constexpr int32_t kContentTypeAdvert = 3;    // an advertising library

class ContentCheck {
 public:
  virtual ~ContentCheck() = default;
  // True when the platform answered that the item is in use. A failure is a 500 "SYSTEM_ERROR"
  // to hand back unchanged; the caller then deletes nothing. Ask before writing anything, outside
  // any transaction: the answer can take seconds.
  virtual Result<bool> CheckContentCanDelete(int64_t content_id, int32_t content_type) const = 0;
};

}  // namespace lr::biz
