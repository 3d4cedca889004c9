/*
 * Turns a protobuf message into one line of text by walking its set fields through reflection.
 * RedactedText starts the walk, and AppendMessage and AppendValue call each other for nested
 * messages. They share one Bounded, so a single byte limit holds for the whole tree and a cut at
 * any depth stops the levels above it too.
 */
#include "internal/server/middleware/message_text.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text/escape.h"

namespace lr::middleware {

namespace {

namespace pb = google::protobuf;

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The text grows up to limit bytes; what would pass it is left out.
struct Bounded {
  std::string out;
  std::size_t limit;
  bool cut = false;
  // Asked only when another value is due, so a text that ends exactly at the limit is not marked
  // as cut. Once cut is set it stays set, and nothing more is added.
  bool Full() {
    if (out.size() >= limit) cut = true;
    return cut;
  }
};

void AppendMessage(Bounded& b, const pb::Message& msg);

// index counts only for a repeated field; reflection has separate getters for single and repeated
// fields, and the wrong kind is a fatal error.
void AppendValue(Bounded& b, const pb::Message& msg, const pb::FieldDescriptor* f, int index) {
  std::string& out = b.out;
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
      // 17 significant digits are enough to read the same double back, as 9 are for a float below;
      // the longest such text fits the 32 bytes.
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
      out += v != nullptr ? v->name() : std::string("0");
      break;
    }
    case pb::FieldDescriptor::CPPTYPE_STRING: {
      // Must outlive s, which refers to it when the field is not stored as a std::string.
      std::string scratch;
      const std::string& s = rep ? r->GetRepeatedStringReference(msg, f, index, &scratch)
                                 : r->GetStringReference(msg, f, &scratch);
      // Only as much of a long text as can be shown.
      std::size_t room = b.limit > out.size() ? b.limit - out.size() : 0;
      // With limit 10 and "name: " already written, room is 4. For "ab€cd" byte 4 is inside the
      // three-byte "€", so room steps back to 2 and "ab" is shown. Reading s[room] is in range
      // because s is longer than room.
      if (s.size() > room) {
        b.cut = true;
        // Cut between characters.
        while (room > 0 && (static_cast<unsigned char>(s[room]) & 0xC0) == 0x80) --room;
      }
      text::AppendQuoted(&out, std::string_view(s).substr(0, room), text::kLogMessage);
      break;
    }
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      out += "{";
      AppendMessage(b, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f));
      out += "}";
      break;
  }
}

void AppendMessage(Bounded& b, const pb::Message& msg) {
  std::string& out = b.out;
  std::vector<const pb::FieldDescriptor*> fields;
  // Lists only the fields that are set, so a plain proto3 number left at 0 does not appear.
  msg.GetReflection()->ListFields(msg, &fields);
  bool first = true;
  for (const pb::FieldDescriptor* f : fields) {
    // A repeated field is written once per element with its name each time, as in "ids: 1 ids: 2",
    // so the limit is tested between elements as well.
    int count = f->is_repeated() ? msg.GetReflection()->FieldSize(msg, f) : 1;
    for (int i = 0; i < count; ++i) {
      if (b.Full()) return;
      if (!first) out += ' ';
      first = false;
      out += f->name();
      // Tested before the value is read, so a nested message under a secret name is hidden whole.
      if (IsSecretField(f->name())) {
        out += ": \"***\"";
      } else {
        out += f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE ? " " : ": ";
        AppendValue(b, msg, f, i);
      }
    }
  }
}

}  // namespace

// Case and separators are dropped before comparing: "Seed-Key" becomes "seedkey" and ends with
// "key". "secret" and "password" count anywhere in the name, so "password_hash" is hidden too.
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

std::string RedactedText(const contract::Message& msg, std::size_t limit) {
  Bounded b{.out = {}, .limit = limit};
  AppendMessage(b, msg);
  // The mark comes on top of the limit.
  if (b.cut) b.out += " ...";
  // A member is not moved on return by itself; without the move the text would be copied.
  return std::move(b.out);
}

}  // namespace lr::middleware
