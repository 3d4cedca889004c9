// Entity tags and the If-None-Match test of conditional requests.
#pragma once

#include <string_view>

namespace lr::http {

// Whether the If-None-Match header value is "*" or lists the tag (a quoted tag such as
// "\"1a2b\""). The comparison is the weak one this header calls for: "W/" on either side is
// ignored.
bool ListsEntityTag(std::string_view if_none_match, std::string_view etag);

}  // namespace lr::http
