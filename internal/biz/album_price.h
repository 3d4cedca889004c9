// An album's price list as it is stored (t_album f_price) and handed to the front end unchanged:
// a JSON array of integers, or the JSON literal null for an empty list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <google/protobuf/repeated_field.h>

#include "common/base/result.h"

namespace lr::biz {

// "[10,20]"; "null" for no price.
std::string EncodeAlbumPrice(const google::protobuf::RepeatedField<int32_t>& prices);

// The list the text holds ("null" gives none). Anything else than null or an array of 32-bit
// integers (blanks allowed around the tokens) is a failure.
Result<google::protobuf::RepeatedField<int32_t>> DecodeAlbumPrice(std::string_view text);

}  // namespace lr::biz
