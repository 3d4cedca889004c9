#include "internal/server/contract/form_binder.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/encrypt/base64.h"
#include "common/text/utf8.h"
#include "internal/server/contract/json_filter.h"
#include "internal/server/contract/number_text.h"
#include "internal/server/contract/rule_table.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view s, std::string* out, std::string* err) {
  out->clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      *out += ' ';
    } else if (s[i] == '%') {
      const int hi = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        *err = "invalid URL escape " + Quote(s.substr(i, std::min<std::size_t>(3, s.size() - i)));
        return false;
      }
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      *out += s[i];
    }
  }
  return true;
}

template <class T>
std::optional<T> ParseInt(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+' || (s[0] == '-' && std::is_unsigned_v<T>)) return std::nullopt;
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

template <class T>
std::optional<T> ParseFloat(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return std::nullopt;
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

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
  for (bool url : {false, true}) {
    std::size_t i = 0;
    while (i < s.size() && s[i] != '=' && digit(s[i], url)) ++i;
    const std::size_t digits = i;
    if (i < s.size() && s[i] != '=') continue;
    std::size_t pad = 0;
    for (; i < s.size() && s[i] == '='; ++i) ++pad;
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

// Sets (or adds, for a list) one value; returns the error text.
std::string SetValue(pb::Message* m, const FD* f, const std::string& v) {
  const pb::Reflection* r = m->GetReflection();
  const bool rep = f->is_repeated();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: {
      auto x = ParseInt<int32_t>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddInt32(m, f, *x) : r->SetInt32(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_INT64: {
      auto x = ParseInt<int64_t>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddInt64(m, f, *x) : r->SetInt64(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_UINT32: {
      auto x = ParseInt<uint32_t>(v);
      if (!x) return BadValue(f, v);
      rep ? r->AddUInt32(m, f, *x) : r->SetUInt32(m, f, *x);
      return {};
    }
    case FD::CPPTYPE_UINT64: {
      auto x = ParseInt<uint64_t>(v);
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
      const pb::EnumValueDescriptor* e = f->enum_type()->FindValueByName(v);
      if (e == nullptr) {
        if (auto n = ParseInt<int32_t>(v)) e = f->enum_type()->FindValueByNumber(*n);
      }
      if (e == nullptr) return Quote(v) + " is not a valid value";
      rep ? r->AddEnumValue(m, f, e->number()) : r->SetEnumValue(m, f, e->number());
      return {};
    }
    case FD::CPPTYPE_STRING: {
      std::string s = v;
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
  return "field " + Quote(f->name()) + " of type " + f->message_type()->full_name() +
         " cannot be given as a form value";
}

void AppendEscaped(std::string* out, std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '_' || b == '.' || b == '~') {
      *out += c;
    } else if (b == ' ') {
      *out += '+';
    } else {
      *out += '%';
      *out += kHex[b >> 4];
      *out += kHex[b & 15];
    }
  }
}

std::string ScalarText(const pb::Message& m, const FD* f, int i) {
  const pb::Reflection* r = m.GetReflection();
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
      return std::to_string(rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f));
    case FD::CPPTYPE_STRING:
      return rep ? r->GetRepeatedString(m, f, i) : r->GetString(m, f);
    case FD::CPPTYPE_MESSAGE:
      break;
  }
  return {};
}

void Encode(const pb::Message& m, const std::string& prefix, std::string* out, int depth) {
  if (depth > 100) return;
  const pb::Reflection* r = m.GetReflection();
  std::vector<const FD*> fields;
  r->ListFields(m, &fields);  // set fields, by number; put them back in declaration order
  std::sort(fields.begin(), fields.end(),
            [](const FD* a, const FD* b) { return a->index() < b->index(); });
  auto pair = [&](const std::string& key, const std::string& value) {
    if (!out->empty()) *out += '&';
    AppendEscaped(out, key);
    *out += '=';
    AppendEscaped(out, value);
  };
  for (const FD* f : fields) {
    const std::string key = prefix + f->name();
    if (f->is_map()) {
      const int n = r->FieldSize(m, f);
      for (int i = 0; i < n; ++i) {
        const pb::Message& e = r->GetRepeatedMessage(m, f, i);
        const FD* kf = e.GetDescriptor()->map_key();
        const FD* vf = e.GetDescriptor()->map_value();
        const std::string entry_key = key + "[" + ScalarText(e, kf, -1) + "]";
        if (vf->cpp_type() == FD::CPPTYPE_MESSAGE) {
          Encode(e.GetReflection()->GetMessage(e, vf), entry_key + ".", out, depth + 1);
        } else {
          pair(entry_key, ScalarText(e, vf, -1));
        }
      }
    } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      if (f->is_repeated()) {
        const int n = r->FieldSize(m, f);
        for (int i = 0; i < n; ++i)
          Encode(r->GetRepeatedMessage(m, f, i), key + ".", out, depth + 1);
      } else {
        Encode(r->GetMessage(m, f), key + ".", out, depth + 1);
      }
    } else if (f->is_repeated()) {
      const int n = r->FieldSize(m, f);
      for (int i = 0; i < n; ++i) pair(key, ScalarText(m, f, i));
    } else {
      pair(key, ScalarText(m, f, -1));
    }
  }
}

// One part of a key: a proto name, else a JSON name, else either without a trailing "[]".
const FD* FieldByPart(const pb::Descriptor* d, std::string_view part) {
  if (const FD* f = FieldByKey(d, part)) return f;
  if (part.size() > 2 && part.substr(part.size() - 2) == "[]") {
    return FieldByKey(d, part.substr(0, part.size() - 2));
  }
  return nullptr;
}

// The fields a key names, split at ".": singular message fields down to the field that takes
// the value. Empty when a part names no field, or with err set when a part before the last is
// not a singular message.
std::vector<const FD*> FieldPath(const pb::Descriptor* d, std::string_view key, std::string* err) {
  std::vector<const FD*> path;
  for (;;) {
    const std::size_t dot = key.find('.');
    const std::string_view part = key.substr(0, dot);
    const FD* f = FieldByPart(d, part);
    if (f == nullptr) return {};
    path.push_back(f);
    if (dot == std::string_view::npos) return path;
    if (f->cpp_type() != FD::CPPTYPE_MESSAGE || f->is_repeated()) {
      *err = "invalid path: " + Quote(part) + " is not a message";
      return {};
    }
    d = f->message_type();
    key.remove_prefix(dot + 1);
  }
}

}  // namespace

std::string ParseForm(std::string_view text, bool strict, FormValues* out,
                      const pb::Descriptor* only) {
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    std::string_view part = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (part.empty()) continue;
    std::string err;
    // A query keeps a ";" as part of its value, so that the field's own rule judges it; a
    // dropped pair would answer as if the key had never been sent.
    if (strict && part.find(';') != std::string_view::npos) {
      return "invalid semicolon separator in query";
    }
    const std::size_t eq = part.find('=');
    std::string key, value;
    if (!Unescape(part.substr(0, eq), &key, &err) ||
        (eq != std::string_view::npos && !Unescape(part.substr(eq + 1), &value, &err))) {
      if (strict) return err;
      continue;
    }
    if (only != nullptr && FieldPath(only, key, &err).empty() && err.empty()) continue;
    out->emplace_back(std::move(key), std::move(value));
  }
  return {};
}

std::string BindForm(const FormValues& values, pb::Message* msg) {
  const pb::Descriptor* d = msg->GetDescriptor();
  // Values per field path, paths in the order of their first key; proto and JSON names meet here.
  std::vector<std::pair<std::vector<const FD*>, std::vector<const std::string*>>> by_field;
  for (const auto& [key, value] : values) {
    std::string err;
    std::vector<const FD*> path = FieldPath(d, key, &err);
    if (!err.empty()) return err;
    if (path.empty()) continue;
    auto it = std::find_if(by_field.begin(), by_field.end(),
                           [&path](const auto& e) { return e.first == path; });
    if (it == by_field.end()) {
      by_field.emplace_back(std::move(path), std::vector<const std::string*>{});
      it = by_field.end() - 1;
    }
    it->second.push_back(&value);
  }
  for (const auto& [path, vals] : by_field) {
    const FD* f = path.back();
    // Embedded messages are made only for a value that is set.
    pb::Message* target = msg;
    if (path.size() > 1 &&
        std::any_of(vals.begin(), vals.end(), [](const std::string* v) { return !v->empty(); })) {
      for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        target = target->GetReflection()->MutableMessage(target, path[i]);
      }
    }
    if (!f->is_repeated() && vals.size() > 1) {
      std::string all;
      for (const std::string* v : vals) all += (all.empty() ? "" : ", ") + *v;
      return "too many values for field " + Quote(f->name()) + ": " + all;
    }
    for (const std::string* v : vals) {
      if (v->empty()) continue;
      if (f->is_map()) {
        return "field " + Quote(f->name()) + " is a map and cannot be given as a form value";
      }
      std::string err = SetValue(target, f, *v);
      if (!err.empty()) return err;
    }
  }
  return {};
}

std::string EncodeForm(const pb::Message& msg) {
  std::string out;
  Encode(msg, "", &out, 0);
  return out;
}

}  // namespace lr::contract
