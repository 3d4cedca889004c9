#include "internal/biz/settings/doc_encoder.h"

#include "common/pbutil/presence.h"

#include <cmath>
#include <string_view>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "common/text/escape.h"
#include "internal/biz/settings/doc_text.h"

namespace lr::settings {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

class Encoder {
 public:
  explicit Encoder(std::string* out) : out_(out) {}

  Error Object(const pb::Message& m) {
    const pb::Descriptor* d = m.GetDescriptor();
    const pb::Reflection* r = m.GetReflection();
    *out_ += '{';
    bool first = true;
    for (int i = 0; i < d->field_count(); ++i) {
      const FD* f = d->field(i);
      if (f->is_map() || f->type() == FD::TYPE_BYTES) {
        return Error::Plain("unsupported field in a setting document: " + f->full_name());
      }
      if (!Present(m, r, f)) continue;
      if (!first) *out_ += ',';
      first = false;
      text::AppendQuoted(out_, f->name(), text::kSettingsDocument);
      *out_ += ':';
      if (Error err = f->is_repeated() ? List(m, r, f) : Single(m, r, f)) return err;
    }
    *out_ += '}';
    return {};
  }

 private:
  // Zero values are left out; a message field only when it is absent.
  static bool Present(const pb::Message& m, const pb::Reflection* r, const FD* f) {
    if (f->is_repeated()) return r->FieldSize(m, f) > 0;
    if (f->has_presence()) return r->HasField(m, f);
    return pbutil::HoldsNonZero(m, f);
  }

  Error List(const pb::Message& m, const pb::Reflection* r, const FD* f) {
    *out_ += '[';
    for (int i = 0, n = r->FieldSize(m, f); i < n; ++i) {
      if (i > 0) *out_ += ',';
      Error err;
      switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32:
          Int(r->GetRepeatedInt32(m, f, i));
          break;
        case FD::CPPTYPE_INT64:
          Int(r->GetRepeatedInt64(m, f, i));
          break;
        case FD::CPPTYPE_UINT32:
          Int(r->GetRepeatedUInt32(m, f, i));
          break;
        case FD::CPPTYPE_UINT64:
          Int(r->GetRepeatedUInt64(m, f, i));
          break;
        case FD::CPPTYPE_FLOAT:
          err = Float32(r->GetRepeatedFloat(m, f, i));
          break;
        case FD::CPPTYPE_DOUBLE:
          err = Float64(r->GetRepeatedDouble(m, f, i));
          break;
        case FD::CPPTYPE_BOOL:
          *out_ += r->GetRepeatedBool(m, f, i) ? "true" : "false";
          break;
        case FD::CPPTYPE_ENUM:
          Int(r->GetRepeatedEnumValue(m, f, i));
          break;
        case FD::CPPTYPE_STRING:
          text::AppendQuoted(out_, r->GetRepeatedString(m, f, i), text::kSettingsDocument);
          break;
        case FD::CPPTYPE_MESSAGE:
          err = Object(r->GetRepeatedMessage(m, f, i));
          break;
      }
      if (err) return err;
    }
    *out_ += ']';
    return {};
  }

  Error Single(const pb::Message& m, const pb::Reflection* r, const FD* f) {
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        Int(r->GetInt32(m, f));
        break;
      case FD::CPPTYPE_INT64:
        Int(r->GetInt64(m, f));
        break;
      case FD::CPPTYPE_UINT32:
        Int(r->GetUInt32(m, f));
        break;
      case FD::CPPTYPE_UINT64:
        Int(r->GetUInt64(m, f));
        break;
      case FD::CPPTYPE_FLOAT:
        return Float32(r->GetFloat(m, f));
      case FD::CPPTYPE_DOUBLE:
        return Float64(r->GetDouble(m, f));
      case FD::CPPTYPE_BOOL:
        *out_ += r->GetBool(m, f) ? "true" : "false";
        break;
      case FD::CPPTYPE_ENUM:
        Int(r->GetEnumValue(m, f));
        break;
      case FD::CPPTYPE_STRING:
        text::AppendQuoted(out_, r->GetString(m, f), text::kSettingsDocument);
        break;
      case FD::CPPTYPE_MESSAGE:
        return Object(r->GetMessage(m, f));
    }
    return {};
  }

  template <class I>
  void Int(I v) {
    *out_ += std::to_string(v);
  }
  Error Float32(float v) {
    if (!std::isfinite(v)) return Unsupported(v);
    AppendFloat32(out_, v);
    return {};
  }
  Error Float64(double v) {
    if (!std::isfinite(v)) return Unsupported(v);
    AppendFloat64(out_, v);
    return {};
  }
  static Error Unsupported(double v) {
    std::string_view text = std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf");
    return Error::Plain("json: unsupported value: " + std::string(text));
  }

  std::string* out_;
};

}  // namespace

Result<std::string> EncodeDoc(const google::protobuf::Message& doc) {
  std::string out;
  if (Error err = Encoder(&out).Object(doc)) return err;
  return out;
}

}  // namespace lr::settings
