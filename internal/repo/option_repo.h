// The option repository: each site's two lists offered as video choices, the years ("year") and
// the languages ("lang"), one text of ","-separated items per list in t_video_option, stored and
// given back exactly as written. One live row per site and key; a site without rows reads as two
// empty texts. Shared by the video use case and the site use case (a new site's default lists).
// Every operation works on the transaction the context carries, else on the main handle.
#pragma once

#include <cstdint>
#include <string>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::repo {

// Failures are logged and come back unchanged; the site is never looked up.
class OptionRepo {
 public:
  virtual ~OptionRepo() = default;

  // The site's year list; the empty text when it has none.
  virtual Result<std::string> GetYear(const Ctx& ctx, int64_t site_id) const = 0;
  // Stores the site's year list: the live row's text is replaced (its id and creation time
  // stay), or the row is made.
  virtual Error EditYear(const Ctx& ctx, int64_t site_id, const std::string& value) const = 0;
  // As GetYear and EditYear, for the language list.
  virtual Result<std::string> GetLang(const Ctx& ctx, int64_t site_id) const = 0;
  virtual Error EditLang(const Ctx& ctx, int64_t site_id, const std::string& value) const = 0;
};

}  // namespace lr::repo
