// Request paths: splitting the request target, percent-decoding, and the clean form that the
// router insists on (no doubled slashes, no "." or ".." segments).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lr::http {

struct SplitTarget {
  std::string raw_path;   // undecoded
  std::string raw_query;  // after "?", undecoded
};

// Splits an origin-form ("/a?b") or absolute-form ("http://host/a?b") target.
SplitTarget SplitRequestTarget(std::string_view target);

// Decodes %XX escapes ("+" stays); nothing for a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text);

// The shortest equivalent slash-separated name: doubled slashes, "." segments and ".." segments
// (with the segment before them) removed; "" gives ".", a rooted path never climbs above "/".
std::string CleanName(std::string_view name);

// The clean form of a request path: rooted, cleaned, keeping a trailing slash ("" gives "/").
std::string CleanRequestPath(std::string_view path);

// Percent-encodes a path for a Location header (keeps "/" and the unreserved characters).
std::string EscapePath(std::string_view path);

}  // namespace lr::http
