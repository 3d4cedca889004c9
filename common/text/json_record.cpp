/*
 * Converts single parsed JSON values into typed scalars for the fields of a record. The overload
 * is chosen by the type of the target, checks the JSON kind first, and writes the target only once
 * the value has passed. Every refusal goes through JsonMismatch, so failures share one wording.
 */
#include "common/text/json_record.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace lr::text {
namespace {

// Shared by both integer widths; T alone sets the accepted range.
template <class T>
Error ReadWhole(const JsonValue& value, T* out, const JsonSlot& slot) {
  if (value.kind != JsonValue::Kind::kNumber) return JsonMismatch(value, slot);
  const char* b = value.text.data();
  const char* e = b + value.text.size();
  T v{};
  auto [end, ec] = std::from_chars(b, e, v);
  // The whole literal must be used up: `1.0` and `1e3` stop at the point or the e and fail, though
  // their values are whole. 2147483648 is out of range for int32_t but fits int64_t.
  if (ec != std::errc() || end != e) return JsonMismatch(value, slot);
  *out = v;
  return {};
}

}  // namespace

Error JsonMismatch(const JsonValue& value, const JsonSlot& slot) {
  std::string what = JsonKindName(value.kind);
  // Only numbers show their literal, as in `number 1.5`; other kinds give just their name.
  if (value.kind == JsonValue::Kind::kNumber) what += " " + value.text;
  return Error::Plain("json: cannot unmarshal " + what + " into field " + std::string(slot.record) +
                      "." + std::string(slot.field) + " of type " + std::string(slot.type));
}

Error ReadJsonScalar(const JsonValue& value, std::string* out, const JsonSlot& slot) {
  if (value.kind != JsonValue::Kind::kString) return JsonMismatch(value, slot);
  *out = value.text;
  return {};
}

Error ReadJsonScalar(const JsonValue& value, int32_t* out, const JsonSlot& slot) {
  return ReadWhole(value, out, slot);
}

Error ReadJsonScalar(const JsonValue& value, int64_t* out, const JsonSlot& slot) {
  return ReadWhole(value, out, slot);
}

Error ReadJsonScalar(const JsonValue& value, float* out, const JsonSlot& slot) {
  if (value.kind != JsonValue::Kind::kNumber) return JsonMismatch(value, slot);
  // strtod sets errno on a range error but does not clear it, so an old ERANGE could be mistaken
  // for a new one.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(value.text.c_str(), &end);
  // ERANGE may also mean a value too small for a double; that one is not infinite and passes as
  // zero or nearly so.
  if (errno == ERANGE && std::isinf(v)) return JsonMismatch(value, slot);
  // Catches values that fit a double but not a float, such as 1e39.
  if (std::fabs(v) > std::numeric_limits<float>::max()) return JsonMismatch(value, slot);
  *out = static_cast<float>(v);
  return {};
}

Error ReadJsonScalar(const JsonValue& value, bool* out, const JsonSlot& slot) {
  if (value.kind != JsonValue::Kind::kBool) return JsonMismatch(value, slot);
  *out = value.flag;
  return {};
}

// Compares byte by byte, so letters outside ASCII match only when their bytes are identical.
bool AsciiEqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace lr::text
