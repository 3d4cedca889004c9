/*
 * Splits a version text at its dots and folds the first three parts into one integer, parsing each
 * part on its own so that a bad one does not spoil the rest.
 */
#include "internal/util/strutil/version.h"

#include <charconv>

namespace lr::util {
namespace {

int64_t PartValue(std::string_view part) {
  // from_chars accepts a minus but no plus, so a leading plus is taken off first.
  const bool plus = !part.empty() && part.front() == '+';
  if (plus) part.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
  // The whole part must parse: "3-beta" counts 0, not 3, and so does "+-3".
  if (part.empty() || ec != std::errc() || end != part.data() + part.size() ||
      (plus && part.front() == '-')) {
    return 0;
  }
  return v;
}

}  // namespace

int64_t GetVersion(std::string_view version) {
  if (version.empty()) return 0;
  int64_t parts[3] = {0, 0, 0};
  for (int i = 0; i < 3 && !version.empty(); ++i) {
    size_t dot = version.find('.');
    parts[i] = PartValue(version.substr(0, dot));
    version = dot == std::string_view::npos ? std::string_view() : version.substr(dot + 1);
  }
  // Unsigned arithmetic: an absurd part wraps instead of overflowing.
  const uint64_t v = static_cast<uint64_t>(parts[0]) * 10000u +
                     static_cast<uint64_t>(parts[1]) * 100u + static_cast<uint64_t>(parts[2]);
  return static_cast<int64_t>(v);
}

}  // namespace lr::util
