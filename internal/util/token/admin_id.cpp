/*
 * Takes the admin identifier from the context's claims by parsing the whole ID text as a number,
 * and logs text that does not parse.
 */
#include <charconv>
#include <string>

#include "internal/util/log/app_log.h"
#include "internal/util/token/jwt.h"

namespace lr::util {

int64_t FromContextGetAdminId(const lr::Ctx& ctx) {
  const lr::Claims* claims = ctx.claims();
  if (claims == nullptr) return 0;
  std::string_view digits = claims->jti;
  // from_chars knows no leading plus, so "+7" is read as "7", while "+-7" is refused below.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  int64_t id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
      !(plus && digits.front() == '-')) {
    return id;
  }
  const char* why = ec == std::errc::result_out_of_range ? "value out of range" : "invalid syntax";
  lr::applog::Global().Error(ctx, "msg",
                             "parse admin id \"" + claims->jti + "\": " + std::string(why));
  return 0;
}

}  // namespace lr::util
