#include "internal/biz/settings/doc_decoder.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "common/text/json_string.h"

namespace lr::settings {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

constexpr int kMaxDepth = 512;

// A number too large for F is refused; one too small for it reads as zero.
template <class F>
bool ReadFloat(std::string_view tok, F* out) {
  const char* end = tok.data() + tok.size();
  auto res = std::from_chars(tok.data(), end, *out);
  if (res.ec == std::errc()) return res.ptr == end;
  if (res.ec != std::errc::result_out_of_range) return false;
  double d = 0;
  auto wide = std::from_chars(tok.data(), end, d);
  const bool tiny = wide.ec == std::errc() ? std::fabs(d) < 1
                                           : tok.find("e-") != std::string_view::npos ||
                                                 tok.find("E-") != std::string_view::npos;
  if (!tiny) return false;
  *out = wide.ec == std::errc() ? static_cast<F>(d) : (tok.front() == '-' ? -F(0) : F(0));
  return true;
}

std::string TypeName(const FD* f) {
  std::string t = f->cpp_type() == FD::CPPTYPE_ENUM ? std::string(f->enum_type()->name())
                                                    : std::string(f->cpp_type_name());
  return f->is_repeated() ? "[]" + t : t;
}

class Decoder {
 public:
  explicit Decoder(std::string_view s) : s_(s) {}

  Error Document(pb::Message* m) {
    if (!WholeDocument(m)) return err_;
    return {};
  }

 private:
  // ---- grammar -------------------------------------------------------------------------------

  bool WholeDocument(pb::Message* m) {
    SkipSpace();
    if (AtEnd()) return Fail("unexpected end of JSON input");
    if (s_[i_] != '{') return Fail("a setting document must be a JSON object");
    if (!Object(m, 0)) return false;
    SkipSpace();
    if (!AtEnd()) return Syntax("after top-level value");
    return true;
  }

  bool AtEnd() const { return i_ >= s_.size(); }
  void SkipSpace() {
    while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  // Both record the failure and give false, so a step can end with return Fail(...).
  bool Fail(std::string text) {
    err_ = Error::Plain(std::move(text));
    return false;
  }
  bool Syntax(std::string_view where) {
    if (AtEnd()) return Fail("unexpected end of JSON input");
    std::string c = s_[i_] == '\'' ? "'\\''" : "'" + std::string(1, s_[i_]) + "'";
    return Fail("invalid character " + c + " " + std::string(where));
  }
  bool Expect(char c, std::string_view where) {
    SkipSpace();
    if (!AtEnd() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return Syntax(where);
  }

  // A whole object into m (null m: skipped).
  bool Object(pb::Message* m, int depth) {
    if (depth > kMaxDepth) return Fail("exceeded max depth");
    ++i_;  // '{'
    SkipSpace();
    if (!AtEnd() && s_[i_] == '}') return (++i_, true);
    for (;;) {
      SkipSpace();
      if (AtEnd() || s_[i_] != '"') return Syntax("looking for beginning of object key string");
      std::string key;
      if (!String(&key)) return false;
      if (!Expect(':', "after object key")) return false;
      SkipSpace();
      const FD* f = m ? m->GetDescriptor()->FindFieldByName(key) : nullptr;
      if (f != nullptr ? !Field(m, f, depth) : !Skip(depth + 1)) return false;
      SkipSpace();
      if (AtEnd()) return Fail("unexpected end of JSON input");
      if (s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (s_[i_] == '}') return (++i_, true);
      return Syntax("after object key:value pair");
    }
  }

  // Any value, checked and dropped.
  bool Skip(int depth) {
    if (depth > kMaxDepth) return Fail("exceeded max depth");
    SkipSpace();
    if (AtEnd()) return Fail("unexpected end of JSON input");
    switch (s_[i_]) {
      case '{':
        return Object(nullptr, depth);
      case '[': {
        ++i_;
        SkipSpace();
        if (!AtEnd() && s_[i_] == ']') return (++i_, true);
        for (;;) {
          if (!Skip(depth + 1)) return false;
          SkipSpace();
          if (AtEnd()) return Fail("unexpected end of JSON input");
          if (s_[i_] == ',') {
            ++i_;
            continue;
          }
          if (s_[i_] == ']') return (++i_, true);
          return Syntax("after array element");
        }
      }
      case '"': {
        std::string ignored;
        return String(&ignored);
      }
      default: {
        std::string_view tok;
        return Scalar(&tok);
      }
    }
  }

  // true, false, null or a number, as its text.
  bool Scalar(std::string_view* tok) {
    for (std::string_view lit : {"true", "false", "null"}) {
      if (s_.substr(i_, lit.size()) == lit) {
        *tok = s_.substr(i_, lit.size());
        i_ += lit.size();
        return true;
      }
    }
    const std::size_t start = i_;
    if (!AtEnd() && s_[i_] == '-') ++i_;
    if (AtEnd() || s_[i_] < '0' || s_[i_] > '9') {
      return Syntax(start == i_ ? "looking for beginning of value" : "in numeric literal");
    }
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (!AtEnd() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    }
    if (!AtEnd() && s_[i_] == '.') {
      ++i_;
      if (!Digits()) return false;
    }
    if (!AtEnd() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (!AtEnd() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!Digits()) return false;
    }
    *tok = s_.substr(start, i_ - start);
    return true;
  }
  bool Digits() {
    if (AtEnd() || s_[i_] < '0' || s_[i_] > '9') return Syntax("in numeric literal");
    while (!AtEnd() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return true;
  }

  // A JSON string; invalid UTF-8 and lone surrogates become U+FFFD.
  bool String(std::string* out) {
    const text::JsonStringScan scan = text::ScanJsonString(s_, i_, out, {.repair_utf8 = true});
    i_ = scan.pos;
    if (scan.fault == text::JsonStringFault::kNone) return true;
    return Syntax(text::JsonStringFaultPlace(scan.fault));
  }

  // ---- fields --------------------------------------------------------------------------------

  bool Mismatch(std::string_view what, const pb::Message& m, const FD* f) {
    return Fail("cannot unmarshal " + std::string(what) + " into field " +
                m.GetDescriptor()->name() + "." + std::string(f->name()) + " of type " +
                TypeName(f));
  }

  bool Field(pb::Message* m, const FD* f, int depth) {
    if (AtEnd()) return Fail("unexpected end of JSON input");
    const pb::Reflection* r = m->GetReflection();
    if (f->is_map()) return Mismatch("value", *m, f);
    if (!f->is_repeated()) return Value(m, r, f, depth, false);
    if (s_.substr(i_, 4) == "null") {
      i_ += 4;
      r->ClearField(m, f);
      return true;
    }
    if (s_[i_] != '[') {
      std::string_view kind = s_[i_] == '{' ? "object" : s_[i_] == '"' ? "string" : "value";
      return (Skip(depth + 1) && Mismatch(kind, *m, f));
    }
    r->ClearField(m, f);
    ++i_;
    SkipSpace();
    if (!AtEnd() && s_[i_] == ']') return (++i_, true);
    for (;;) {
      SkipSpace();
      if (!Value(m, r, f, depth + 1, true)) return false;
      SkipSpace();
      if (AtEnd()) return Fail("unexpected end of JSON input");
      if (s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (s_[i_] == ']') return (++i_, true);
      return Syntax("after array element");
    }
  }

  // One value: the field itself, or one more element of a list (add).
  bool Value(pb::Message* m, const pb::Reflection* r, const FD* f, int depth, bool add) {
    if (AtEnd()) return Fail("unexpected end of JSON input");
    const char c = s_[i_];
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      if (c == '{') return Object(add ? r->AddMessage(m, f) : r->MutableMessage(m, f), depth + 1);
      if (s_.substr(i_, 4) == "null") {
        i_ += 4;
        if (add) r->AddMessage(m, f);
        return true;
      }
      return Skip(depth + 1) && Mismatch(c == '"' ? "string" : c == '[' ? "array" : "value", *m, f);
    }
    if (f->cpp_type() == FD::CPPTYPE_STRING) {
      if (c == '"') {
        std::string v;
        if (!String(&v)) return false;
        add ? r->AddString(m, f, std::move(v)) : r->SetString(m, f, std::move(v));
        return true;
      }
      return Other(m, r, f, depth, add);
    }
    if (c == '"' || c == '{' || c == '[') {
      return Skip(depth + 1) && Mismatch(c == '"'   ? "string"
                                         : c == '{' ? "object"
                                                    : "array",
                                         *m, f);
    }
    std::string_view tok;
    if (!Scalar(&tok)) return false;
    if (tok == "null") {
      if (add) AddZero(m, r, f);
      return true;
    }
    if (tok == "true" || tok == "false") {
      if (f->cpp_type() != FD::CPPTYPE_BOOL) return Mismatch("bool", *m, f);
      add ? r->AddBool(m, f, tok == "true") : r->SetBool(m, f, tok == "true");
      return true;
    }
    return Number(m, r, f, tok, add);
  }

  // A string field given something else: null keeps it, anything else is a mismatch.
  bool Other(pb::Message* m, const pb::Reflection* r, const FD* f, int depth, bool add) {
    const char c = s_[i_];
    if (c == '{' || c == '[')
      return Skip(depth + 1) && Mismatch(c == '{' ? "object" : "array", *m, f);
    std::string_view tok;
    if (!Scalar(&tok)) return false;
    if (tok == "null") {
      if (add) r->AddString(m, f, std::string());
      return true;
    }
    return Mismatch(tok == "true" || tok == "false" ? "bool" : "number", *m, f);
  }

  static void AddZero(pb::Message* m, const pb::Reflection* r, const FD* f) {
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        r->AddInt32(m, f, 0);
        break;
      case FD::CPPTYPE_INT64:
        r->AddInt64(m, f, 0);
        break;
      case FD::CPPTYPE_UINT32:
        r->AddUInt32(m, f, 0);
        break;
      case FD::CPPTYPE_UINT64:
        r->AddUInt64(m, f, 0);
        break;
      case FD::CPPTYPE_FLOAT:
        r->AddFloat(m, f, 0);
        break;
      case FD::CPPTYPE_DOUBLE:
        r->AddDouble(m, f, 0);
        break;
      case FD::CPPTYPE_BOOL:
        r->AddBool(m, f, false);
        break;
      case FD::CPPTYPE_ENUM:
        r->AddEnumValue(m, f, 0);
        break;
      default:
        break;
    }
  }

  bool Number(pb::Message* m, const pb::Reflection* r, const FD* f, std::string_view tok,
              bool add) {
    const std::string what = "number " + std::string(tok);
    switch (f->cpp_type()) {
      case FD::CPPTYPE_FLOAT: {
        float v = 0;
        if (!ReadFloat(tok, &v)) return Mismatch(what, *m, f);
        add ? r->AddFloat(m, f, v) : r->SetFloat(m, f, v);
        return true;
      }
      case FD::CPPTYPE_DOUBLE: {
        double v = 0;
        if (!ReadFloat(tok, &v)) return Mismatch(what, *m, f);
        add ? r->AddDouble(m, f, v) : r->SetDouble(m, f, v);
        return true;
      }
      case FD::CPPTYPE_UINT32:
      case FD::CPPTYPE_UINT64: {
        uint64_t v = 0;
        auto res = std::from_chars(tok.data(), tok.data() + tok.size(), v);
        if (res.ec != std::errc() || res.ptr != tok.data() + tok.size())
          return Mismatch(what, *m, f);
        if (f->cpp_type() == FD::CPPTYPE_UINT32) {
          if (v > std::numeric_limits<uint32_t>::max()) return Mismatch(what, *m, f);
          add ? r->AddUInt32(m, f, static_cast<uint32_t>(v))
              : r->SetUInt32(m, f, static_cast<uint32_t>(v));
        } else {
          add ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
        }
        return true;
      }
      case FD::CPPTYPE_INT32:
      case FD::CPPTYPE_INT64:
      case FD::CPPTYPE_ENUM: {
        int64_t v = 0;
        auto res = std::from_chars(tok.data(), tok.data() + tok.size(), v);
        if (res.ec != std::errc() || res.ptr != tok.data() + tok.size())
          return Mismatch(what, *m, f);
        if (f->cpp_type() == FD::CPPTYPE_INT64) {
          add ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
          return true;
        }
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
          return Mismatch(what, *m, f);
        }
        const auto v32 = static_cast<int32_t>(v);
        if (f->cpp_type() == FD::CPPTYPE_INT32) {
          add ? r->AddInt32(m, f, v32) : r->SetInt32(m, f, v32);
        } else {
          add ? r->AddEnumValue(m, f, v32) : r->SetEnumValue(m, f, v32);
        }
        return true;
      }
      default:
        return Mismatch(what, *m, f);
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  Error err_;
};

}  // namespace

Error DecodeDoc(std::string_view text, google::protobuf::Message* doc) {
  return Decoder(text).Document(doc);
}

}  // namespace lr::settings
