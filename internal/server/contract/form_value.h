// One form value of a field: read into a message, and written from it as the reader takes it.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace google::protobuf {
class FieldDescriptor;
class Message;
}  // namespace google::protobuf

namespace lr::contract {

// Which numbers an enumeration field takes beside its declared names.
enum class EnumNumbers {
  kAny,       // bodies, as JSON bodies: the field's rules judge them
  kDeclared,  // query strings
};

// Sets field f of m to v (adds it, for a list); returns the error text, empty on success.
std::string SetFormValue(google::protobuf::Message* m, const google::protobuf::FieldDescriptor* f,
                         const std::string& v, EnumNumbers numbers = EnumNumbers::kAny);

// The text of f's value (item i of a list, -1 for the field's own): numbers in decimal, bytes
// in base64, texts as UTF-8.
std::string FormValueText(const google::protobuf::Message& m,
                          const google::protobuf::FieldDescriptor* f, int i);

// A decimal integer, with or without a "+".
template <class T>
std::optional<T> ParseFormInt(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+' || (s[0] == '-' && std::is_unsigned_v<T>)) return std::nullopt;
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace lr::contract
