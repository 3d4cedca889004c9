/*
 * Turns form text into the value of one protobuf field and back, through reflection. SetFormValue
 * chooses a parser by the field's C++ type and touches the message only after the text has parsed,
 * so an error leaves the message as it was. FormValueText makes the same choice in the other
 * direction. Neither handles a message as a single value: the first returns an error text, the
 * second an empty string.
 */
#include "internal/server/contract/form_value.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <utility>

#include "common/encrypt/base64.h"
#include "common/text/utf8.h"
#include "internal/server/contract/number_text.h"
#include "internal/server/contract/rule_table.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

template <class T>
std::optional<T> ParseFloat(std::string_view s) {
  // std::from_chars takes no leading "+", so one is removed here.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return std::nullopt;
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The whole text must be the number: "1.5x" stops at the "x" and is refused. A value out of
  // range is refused too, such as "1e39" for a float.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Takes exactly these spellings; "yes", "tRUE" and an empty text give nullopt, which the caller
// reports as a bad value.
std::optional<bool> ParseBool(std::string_view s) {
  if (s == "1" || s == "t" || s == "T" || s == "true" || s == "TRUE" || s == "True") return true;
  if (s == "0" || s == "f" || s == "F" || s == "false" || s == "FALSE" || s == "False") {
    return false;
  }
  return std::nullopt;
}

std::optional<std::string> ParseBase64(std::string_view s) {
  auto digit = [](char c, bool url) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == (url ? '-' : '+') || c == (url ? '_' : '/');
  };
  // The standard alphabet is tried first, then the URL one. "a-_b" stops at "-" in the first round
  // and passes in the second, while a text that mixes both, such as "+_", fits neither.
  for (bool url : {false, true}) {
    std::size_t i = 0;
    while (i < s.size() && s[i] != '=' && digit(s[i], url)) ++i;
    const std::size_t digits = i;
    if (i < s.size() && s[i] != '=') continue;
    std::size_t pad = 0;
    for (; i < s.size() && s[i] == '='; ++i) ++pad;
    // One digit left over holds only 6 bits, less than a byte. Padding may be left out, but if
    // present it must fill the last group of four: "QQ" and "QQ==" pass, "QQ=" does not.
    if (i != s.size() || digits % 4 == 1 || pad > 2 || (pad > 0 && s.size() % 4 != 0)) {
      continue;
    }
    return lr::encrypt::DecodeBase64Digits(s.substr(0, digits), url);
  }
  return std::nullopt;
}

std::string BadValue(const FD* f, const std::string& v) {
  std::string type =
      f->cpp_type() == FD::CPPTYPE_ENUM ? "enum " + f->enum_type()->full_name() : f->type_name();
  return "invalid value " + Quote(v) + " for field " + Quote(f->name()) + " of type " + type;
}

}  // namespace

// A list field gets one more item per call, so BindForm calls this once for each value; a singular
// field is overwritten.
std::string SetFormValue(pb::Message* m, const FD* f, const std::string& v, EnumNumbers numbers) {
  const pb::Reflection* r = m->GetReflection();
  const bool rep = f->is_repeated();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: {
      // Parsing at the field's own width makes "2147483648" an error here instead of a wrapped
      // number.
      auto x = ParseFormInt<int32_t>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddInt32(m, f, *x) : r->SetInt32(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_INT64: {
      auto x = ParseFormInt<int64_t>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddInt64(m, f, *x) : r->SetInt64(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_UINT32: {
      // ParseFormInt refuses a leading "-" for unsigned types, so "-1" is an error.
      auto x = ParseFormInt<uint32_t>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddUInt32(m, f, *x) : r->SetUInt32(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_UINT64: {
      auto x = ParseFormInt<uint64_t>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddUInt64(m, f, *x) : r->SetUInt64(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_FLOAT: {
      auto x = ParseFloat<float>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddFloat(m, f, *x) : r->SetFloat(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_DOUBLE: {
      auto x = ParseFloat<double>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddDouble(m, f, *x) : r->SetDouble(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_BOOL: {
      auto x = ParseBool(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddBool(m, f, *x) : r->SetBool(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_ENUM: {
      // A declared name, or a number: any in a body, as JSON bodies take them, and one the
      // type declares in a query string.
      std::optional<int32_t> n;
      // Names match exactly, case included; only a text that is no declared name is tried as a
      // number.
      if (const pb::EnumValueDescriptor* e = f->enum_type()->FindValueByName(v)) {
        n = e->number();
      } else {
        n = ParseFormInt<int32_t>(v);
        // With values 0 and 1 declared, "7" is dropped here for a query string but kept for a
        // body.
        if (n && numbers == EnumNumbers::kDeclared && !f->enum_type()->FindValueByNumber(*n)) {
          n.reset();
        }
      }
      if (!n) return Quote(v) + " is not a valid value";
      // The setters that take an integer are needed because a number from a body may have no
      // declared value, and so no descriptor to pass.
      rep ? r->AddEnumValue(m, f, *n) : r->SetEnumValue(m, f, *n);
      return {};
    }
    case FD::CPPTYPE_STRING: {
      std::string s = v;
      // Bytes and string fields share one C++ type, so the declared type tells them apart.
      if (f->type() == FD::TYPE_BYTES) {
        auto b = ParseBase64(v);
        if (!b) return BadValue(f, v);
        s = std::move(*b);
      } else if (!text::ValidUtf8(v)) {
        // Text fields hold UTF-8 only, as the JSON and proto decoders also insist.
        return "invalid UTF-8 in field " + Quote(f->name());
      }
      rep ? r->AddString(m, f, std::move(s)) : r->SetString(m, f, std::move(s));
      return {};
    }
    case FD::CPPTYPE_MESSAGE:
      break;
  }
  // Only message fields get here, as the other cases return, so message_type() is not null.
  return "field " + Quote(f->name()) + " of type " + f->message_type()->full_name() +
         " cannot be given as a form value";
}

std::string FormValueText(const pb::Message& m, const FD* f, int i) {
  const pb::Reflection* r = m.GetReflection();
  // The index must suit the field: the repeated getters are for lists only and the plain ones for
  // singular fields only.
  const bool rep = i >= 0;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      return std::to_string(rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f));
    case FD::CPPTYPE_INT64:
      return std::to_string(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f));
    case FD::CPPTYPE_UINT32:
      return std::to_string(rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f));
    case FD::CPPTYPE_UINT64:
      return std::to_string(rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f));
    case FD::CPPTYPE_FLOAT:
      return FloatText(rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f), true);
    case FD::CPPTYPE_DOUBLE:
      return FloatText(rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f), false);
    case FD::CPPTYPE_BOOL:
      return (rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f)) ? "true" : "false";
    case FD::CPPTYPE_ENUM:
      // The number also covers values without a declared name, and SetFormValue reads it back
      // under kAny.
      return std::to_string(rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f));
    case FD::CPPTYPE_STRING: {
      const std::string s = rep ? r->GetRepeatedString(m, f, i) : r->GetString(m, f);
      // As the reader takes them: bytes in base64, text as UTF-8.
      return f->type() == FD::TYPE_BYTES ? lr::encrypt::Base64Encode(s) : text::RepairedUtf8(s);
    }
    case FD::CPPTYPE_MESSAGE:
      break;
  }
  // EncodeForm does not rely on this for messages: it writes them field by field.
  return {};
}

}  // namespace lr::contract
