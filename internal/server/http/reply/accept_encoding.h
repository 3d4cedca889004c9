// The content codings a request accepts, read from its Accept-Encoding header.
#pragma once

#include <string_view>

namespace lr::http {

// The weight, from 0 to 1, that the header gives coding: the weight of the coding's own entry,
// else that of "*", else 0 (also when the header is empty). Names compare without letter case,
// and "x-gzip" counts as "gzip". A weight of 0 refuses the coding.
double CodingWeight(std::string_view accept_encoding, std::string_view coding);

// Whether the header accepts coding at all (a weight above 0).
inline bool AcceptsEncoding(std::string_view accept_encoding, std::string_view coding) {
  return CodingWeight(accept_encoding, coding) > 0;
}

}  // namespace lr::http
