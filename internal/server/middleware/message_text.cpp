#include "internal/server/middleware/message_text.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "common/log/clip.h"
#include "common/text/escape.h"

namespace lr::middleware {

namespace {

namespace pb = google::protobuf;

// Keeps the first bytes of the text and only counts the rest, so that a large message costs
// time linear in its size and no memory past the kept part. The text form repeats a field's
// name for every element of a list, which makes it many times longer than the request.
class BoundedText {
 public:
  explicit BoundedText(size_t limit) : limit_(limit) {}

  BoundedText& operator+=(std::string_view s) {
    total_ += s.size();
    // One character past the limit tells Finish whether anything was cut.
    const size_t room = limit_ + 4;
    if (kept_.size() < room) kept_.append(s.substr(0, room - kept_.size()));
    return *this;
  }
  BoundedText& operator+=(char c) { return *this += std::string_view(&c, 1); }

  // The text escaped between quotes, a piece at a time: the policy escapes byte by byte, so the
  // pieces join to the escaped whole.
  void AppendQuoted(std::string_view s) {
    constexpr size_t kPiece = 4096;
    *this += '"';
    std::string piece;
    for (size_t at = 0; at < s.size(); at += kPiece) {
      piece.clear();
      text::AppendEscaped(&piece, s.substr(at, kPiece), text::kLogMessage);
      *this += piece;
    }
    *this += '"';
  }

  std::string Finish() && {
    if (total_ <= limit_) return std::move(kept_);
    kept_.resize(lr::log::Utf8Prefix(kept_, limit_));
    kept_ += lr::log::ClipMarker(total_);
    return std::move(kept_);
  }

 private:
  size_t limit_;
  uint64_t total_ = 0;
  std::string kept_;
};

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

void AppendMessage(BoundedText& out, const pb::Message& msg);

void AppendValue(BoundedText& out, const pb::Message& msg, const pb::FieldDescriptor* f,
                 int index) {
  const pb::Reflection* r = msg.GetReflection();
  bool rep = f->is_repeated();
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32:
      out += std::to_string(rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_INT64:
      out += std::to_string(rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      out += std::to_string(rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      out += std::to_string(rep ? r->GetRepeatedUInt64(msg, f, index) : r->GetUInt64(msg, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_DOUBLE: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.17g",
                    rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f));
      out += buf;
      break;
    }
    case pb::FieldDescriptor::CPPTYPE_FLOAT: {
      char buf[32];
      std::snprintf(
          buf, sizeof buf, "%.9g",
          static_cast<double>(rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f)));
      out += buf;
      break;
    }
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      out += (rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f)) ? "true" : "false";
      break;
    case pb::FieldDescriptor::CPPTYPE_ENUM: {
      const pb::EnumValueDescriptor* v =
          rep ? r->GetRepeatedEnum(msg, f, index) : r->GetEnum(msg, f);
      out += v != nullptr ? std::string_view(v->name()) : std::string_view("0");
      break;
    }
    case pb::FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s = rep ? r->GetRepeatedStringReference(msg, f, index, &scratch)
                                 : r->GetStringReference(msg, f, &scratch);
      out.AppendQuoted(s);
      break;
    }
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      out += "{";
      AppendMessage(out, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f));
      out += "}";
      break;
  }
}

void AppendMessage(BoundedText& out, const pb::Message& msg) {
  std::vector<const pb::FieldDescriptor*> fields;
  msg.GetReflection()->ListFields(msg, &fields);
  bool first = true;
  for (const pb::FieldDescriptor* f : fields) {
    int count = f->is_repeated() ? msg.GetReflection()->FieldSize(msg, f) : 1;
    for (int i = 0; i < count; ++i) {
      if (!first) out += ' ';
      first = false;
      out += f->name();
      if (IsSecretField(f->name())) {
        out += ": \"***\"";
      } else {
        out += f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE ? " " : ": ";
        AppendValue(out, msg, f, i);
      }
    }
  }
}

}  // namespace

bool IsSecretField(std::string_view field_name) {
  std::string n;
  n.reserve(field_name.size());
  for (char c : field_name) {
    if (c == '_' || c == '-') continue;
    n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // "cmscode" is the station check code the platform proves itself with.
  for (std::string_view s :
       {"password", "passwd", "pwd", "key", "keys", "token", "tokens", "cmscode", "checkcode"}) {
    if (EndsWith(n, s)) return true;
  }
  return n.find("secret") != std::string::npos || n.find("password") != std::string::npos;
}

std::string RedactedText(const contract::Message& msg) {
  BoundedText out(lr::log::kQuotedMax);
  AppendMessage(out, msg);
  return std::move(out).Finish();
}

}  // namespace lr::middleware
