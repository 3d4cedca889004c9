// What a request's Accept-Encoding header allows.
#pragma once

#include <string_view>

namespace lr::http {

// Whether the header accepts the content coding (such as "gzip" or "br", letter case ignored):
// listed, or covered by "*", with a weight above zero ("gzip;q=0" refuses it). An empty header
// accepts none.
bool AcceptsEncoding(std::string_view header, std::string_view coding);

}  // namespace lr::http
