/*
 * Builds the JSON object in one string by visiting the slots in order and choosing a Put overload
 * by each slot's pointer type. Present is asked first, but only per field, so zeros inside a list
 * are written. The first error ends the walk and the partial text is dropped.
 */
#include "internal/biz/settings/doc_encoder.h"

#include <cmath>
#include <string_view>
#include <type_traits>
#include <variant>

#include "common/text/escape.h"
#include "internal/biz/settings/doc_text.h"

namespace lr::settings {
namespace {

Error Unsupported(float v) {
  // NaN is tested first because it is not greater than 0 and would otherwise be named -Inf.
  std::string_view text = std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf");
  return Error::Plain("json: unsupported value: " + std::string(text));
}

// Zero values and empty lists are left out.
template <class T>
bool Present(const T& v) {
  if constexpr (std::is_arithmetic_v<T>) {
    return v != 0;
  } else {
    return !v.empty();
  }
}

Error Put(std::string* out, int32_t v) {
  *out += std::to_string(v);
  return {};
}
Error Put(std::string* out, int64_t v) {
  *out += std::to_string(v);
  return {};
}
Error Put(std::string* out, const std::string& v) {
  text::AppendQuoted(out, v, text::kSettingsDocument);
  return {};
}
Error Put(std::string* out, float v) {
  if (!std::isfinite(v)) return Unsupported(v);
  AppendFloat32(out, v);
  return {};
}

// Must stay below the single-value overloads: for built-in element types, the call in the loop
// finds only overloads declared before this template.
template <class T>
Error Put(std::string* out, const std::vector<T>& list) {
  *out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) *out += ',';
    if (Error err = Put(out, list[i])) return err;
  }
  *out += ']';
  return {};
}

}  // namespace

Result<std::string> EncodeSlots(std::span<const DocSlot> slots) {
  std::string out = "{";
  bool first = true;
  for (const DocSlot& f : slots) {
    Error err = std::visit(
        [&](const auto* v) -> Error {
          if (!Present(*v)) return {};
          if (!first) out += ',';
          first = false;
          text::AppendQuoted(&out, f.key, text::kSettingsDocument);
          out += ':';
          return Put(&out, *v);
        },
        f.value);
    if (err) return err;
  }
  out += '}';
  return out;
}

}  // namespace lr::settings
