// Reading the JSON of one token segment through libjwt without its signature rules.
#pragma once

#include <jwt.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lr::util::jwt_detail {

struct JwtFree {
  void operator()(jwt_t* j) const { jwt_free(j); }
};
using JwtPtr = std::unique_ptr<jwt_t, JwtFree>;

// The decoded bytes of one segment as a JSON object, or nothing when they are not one. The
// members are then read with jwt_get_grant*.
JwtPtr ParseObject(std::string_view json);

// The JSON text of one member, or nothing when absent.
std::optional<std::string> MemberJson(jwt_t* obj, const char* name);

// A JSON text holding one string or an array of strings, decoded; nothing for anything else.
std::optional<std::vector<std::string>> JsonStrings(std::string_view json);

}  // namespace lr::util::jwt_detail
