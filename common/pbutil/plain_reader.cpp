// DecodePlain: the JSON text parsed into a small tree, then a reflective walk that assigns the
// tree to the message with the type rules of the general encoding.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "common/encrypt/base64.h"
#include "common/pbutil/plain_json.h"
#include "common/text/json_doc.h"
#include "common/text/json_record.h"

namespace lr::pbutil {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

using Node = text::JsonValue;

const char* KindName(Node::Kind k) {
  return text::JsonKindName(k);
}

// The field a key names: its proto name exactly, else in another letter case.
const FD* FieldFor(const pb::Descriptor* d, std::string_view key) {
  // The exact name goes first, so that of two fields differing only in letter case each can be
  // reached by its own spelling. The loop then takes the first match in declaration order.
  if (const FD* f = d->FindFieldByName(std::string(key))) return f;
  for (int i = 0; i < d->field_count(); ++i) {
    if (text::AsciiEqualFold(d->field(i)->name(), key)) return d->field(i);
  }
  return nullptr;
}

// Used in the Mismatch text; bytes, float and double get their Go spellings.
std::string TypeName(const FD* f) {
  switch (f->type()) {
    case FD::TYPE_BYTES:
      return "[]byte";
    case FD::TYPE_ENUM:
      return f->enum_type()->name();
    case FD::TYPE_MESSAGE:
    case FD::TYPE_GROUP:
      return f->message_type()->name();
    case FD::TYPE_FLOAT:
      return "float32";
    case FD::TYPE_DOUBLE:
      return "float64";
    default:
      return f->cpp_type_name();
  }
}

// Standard base64 with "=" fill, as a bytes field is written.
bool DecodeStdBase64(std::string_view s, std::string* out) {
  if (s.size() % 4 != 0) return false;
  bool fill = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Fill is accepted only in the last two places, and no digit may follow it: "QQ==" passes,
    // "QQ=Q" fails.
    if (c == '=' && i + 2 >= s.size()) {
      fill = true;
      continue;
    }
    const bool digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '/';
    if (!digit || fill) return false;
  }
  lr::encrypt::AppendBase64Decoded(s, out);
  return true;
}

// The whole text must be an integer within T's range: "12" passes, while "1.0" and "1e3" fail, as
// do "3000000000" for int32_t and "-1" for an unsigned T.
template <class T>
bool ParseInteger(const std::string& text, T* out) {
  const char* b = text.data();
  const char* e = b + text.size();
  auto [end, ec] = std::from_chars(b, e, *out);
  return ec == std::errc() && end == e;
}

// Walks the parsed tree and the message together by reflection. Message matches the keys of one
// object to fields, Field sorts out maps, lists and nulls, and Single converts one value, calling
// back into Message for a nested object. The first error ends the walk and is passed straight up.
class Assigner {
 public:
  // top is set for the outermost message only; nested calls pass null, so their fields never enter
  // the given list.
  Error Message(const Node& n, pb::Message* m, PlainRead* top) {
    const pb::Descriptor* d = m->GetDescriptor();
    const pb::Reflection* r = m->GetReflection();
    for (const auto& [key, value] : n.members) {
      const FD* f = FieldFor(d, key);
      if (f == nullptr) continue;
      if (top != nullptr && value.kind != Node::Kind::kNull) {
        // A field named twice, perhaps in different letter case, is listed once at its first
        // place. A later null for it does not take it off the list.
        bool seen = false;
        for (const FD* g : top->given) seen = seen || g == f;
        if (!seen) top->given.push_back(f);
      }
      if (Error err = Field(value, m, r, f)) return err;
    }
    return {};
  }

 private:
  Error Mismatch(const Node& n, const FD* f) {
    std::string what = KindName(n.kind);
    // The number's own text is shown because a number can also fail by its range or its fraction,
    // not just by its kind.
    if (n.kind == Node::Kind::kNumber) what += " " + n.text;
    return Error::Plain("json: cannot unmarshal " + what + " into field " +
                        f->containing_type()->name() + "." + f->name() + " of type " + TypeName(f));
  }

  Error Field(const Node& n, pb::Message* m, const pb::Reflection* r, const FD* f) {
    // Must come before the list test, since a map field also counts as repeated.
    if (f->is_map()) return Map(n, m, r, f);
    if (f->is_repeated()) {
      if (n.kind == Node::Kind::kNull) {
        r->ClearField(m, f);
        return {};
      }
      if (n.kind != Node::Kind::kArray) return Mismatch(n, f);
      // The list replaces what the field held, so a second key for the same field does not add to
      // the first one's items.
      r->ClearField(m, f);
      for (const Node& item : n.items) {
        if (Error err = Single(item, m, r, f, true)) return err;
      }
      return {};
    }
    if (n.kind == Node::Kind::kNull) {
      // A scalar keeps its value on null; only a message field is cleared.
      if (f->cpp_type() == FD::CPPTYPE_MESSAGE) r->ClearField(m, f);
      return {};
    }
    return Single(n, m, r, f, false);
  }

  Error Map(const Node& n, pb::Message* m, const pb::Reflection* r, const FD* f) {
    if (n.kind == Node::Kind::kNull) {
      r->ClearField(m, f);
      return {};
    }
    if (n.kind != Node::Kind::kObject) return Mismatch(n, f);
    r->ClearField(m, f);
    const FD* kf = f->message_type()->map_key();
    const FD* vf = f->message_type()->map_value();
    // The last value given for a key wins.
    std::map<std::string, const Node*> last;
    std::vector<std::string> order;
    // order keeps the place of a key's first appearance and last its final value:
    // {"a":1,"b":2,"a":3} yields a=3, then b=2. The pointers refer into n.members, which stays
    // unchanged during the call.
    for (const auto& [key, value] : n.members) {
      if (last.emplace(key, &value).second) order.push_back(key);
      last[key] = &value;
    }
    for (const std::string& key : order) {
      // Reflection presents a map as a list of entry messages, each with a key field and a value
      // field.
      pb::Message* entry = r->AddMessage(m, f);
      const pb::Reflection* er = entry->GetReflection();
      // JSON keys are strings, so the key is wrapped in a node of the kind its field expects and
      // sent through Single: for an integer key "7" becomes 7, and "x" fails.
      Node key_node;
      key_node.kind =
          kf->cpp_type() == FD::CPPTYPE_STRING ? Node::Kind::kString : Node::Kind::kNumber;
      key_node.text = key;
      // Handled apart because Single reads a boolean from the node's flag, not from its text.
      if (kf->cpp_type() == FD::CPPTYPE_BOOL) {
        if (key != "true" && key != "false") return Mismatch(key_node, kf);
        er->SetBool(entry, kf, key == "true");
      } else if (Error err = Single(key_node, entry, er, kf, false)) {
        return err;
      }
      const Node& value = *last[key];
      // A null value still leaves its key in the map, with a zero value or an empty message.
      if (value.kind == Node::Kind::kNull) {
        if (vf->cpp_type() == FD::CPPTYPE_MESSAGE) (void)er->MutableMessage(entry, vf);
        continue;
      }
      if (Error err = Single(value, entry, er, vf, false)) return err;
    }
    return {};
  }

  // "NaN", "Infinity" or "-Infinity" into a floating-point field.
  Error NonFinite(const Node& n, pb::Message* m, const pb::Reflection* r, const FD* f, bool rep) {
    double v = 0;
    if (n.text == "NaN") {
      v = std::numeric_limits<double>::quiet_NaN();
    } else if (n.text == "Infinity" || n.text == "-Infinity") {
      v = n.text[0] == '-' ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
    } else {
      // Any other string fails, a quoted number such as "12" included.
      return Mismatch(n, f);
    }
    if (f->cpp_type() == FD::CPPTYPE_FLOAT) {
      rep ? r->AddFloat(m, f, static_cast<float>(v)) : r->SetFloat(m, f, static_cast<float>(v));
    } else if (f->cpp_type() == FD::CPPTYPE_DOUBLE) {
      rep ? r->AddDouble(m, f, v) : r->SetDouble(m, f, v);
    } else {
      // Single sends strings for integer and enum fields here too, and those types have no such
      // values.
      return Mismatch(n, f);
    }
    return {};
  }

  // One value into a singular field, or appended to a list when rep.
  Error Single(const Node& n, pb::Message* m, const pb::Reflection* r, const FD* f, bool rep) {
    using K = Node::Kind;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_MESSAGE: {
        // A null item still takes a place in the list, as an empty message, so the items after it
        // keep their index.
        if (rep && n.kind == K::kNull) {
          (void)r->AddMessage(m, f);
          return {};
        }
        if (n.kind != K::kObject) return Mismatch(n, f);
        // MutableMessage returns a sub-message that is already set, so a singular object is merged
        // into it and fields without a key keep their old values.
        pb::Message* sub = rep ? r->AddMessage(m, f) : r->MutableMessage(m, f);
        return Message(n, sub, nullptr);
      }
      case FD::CPPTYPE_STRING: {
        if (rep && n.kind == K::kNull) {
          r->AddString(m, f, "");
          return {};
        }
        if (n.kind != K::kString) return Mismatch(n, f);
        std::string value = n.text;
        // A bytes field shares the string C++ type, so only the declared type tells that the text
        // needs decoding.
        if (f->type() == FD::TYPE_BYTES) {
          value.clear();
          if (!DecodeStdBase64(n.text, &value)) {
            return Error::Plain("illegal base64 data in field " + f->containing_type()->name() +
                                "." + f->name());
          }
        }
        rep ? r->AddString(m, f, std::move(value)) : r->SetString(m, f, std::move(value));
        return {};
      }
      case FD::CPPTYPE_BOOL:
        if (rep && n.kind == K::kNull) {
          r->AddBool(m, f, false);
          return {};
        }
        if (n.kind != K::kBool) return Mismatch(n, f);
        rep ? r->AddBool(m, f, n.flag) : r->SetBool(m, f, n.flag);
        return {};
      default:
        break;
    }
    // Numbers: a null list item is a zero; anything but a number fails, save the words that
    // PrintPlain writes for the floating-point values that have no number.
    const bool zero = rep && n.kind == K::kNull;
    if (n.kind == K::kString) return NonFinite(n, m, r, f, rep);
    if (!zero && n.kind != K::kNumber) return Mismatch(n, f);
    // Giving a null item the text "0" lets it run through the same parsing as a real number.
    const std::string text = zero ? "0" : n.text;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
      // Enums are read by number only; a value's name arrives as a string and has already failed
      // in NonFinite.
      case FD::CPPTYPE_ENUM: {
        int32_t v = 0;
        if (!ParseInteger(text, &v)) return Mismatch(n, f);
        if (f->cpp_type() == FD::CPPTYPE_ENUM) {
          rep ? r->AddEnumValue(m, f, v) : r->SetEnumValue(m, f, v);
        } else {
          rep ? r->AddInt32(m, f, v) : r->SetInt32(m, f, v);
        }
        return {};
      }
      case FD::CPPTYPE_INT64: {
        int64_t v = 0;
        if (!ParseInteger(text, &v)) return Mismatch(n, f);
        rep ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
        return {};
      }
      case FD::CPPTYPE_UINT32: {
        uint32_t v = 0;
        if (!ParseInteger(text, &v)) return Mismatch(n, f);
        rep ? r->AddUInt32(m, f, v) : r->SetUInt32(m, f, v);
        return {};
      }
      case FD::CPPTYPE_UINT64: {
        uint64_t v = 0;
        if (!ParseInteger(text, &v)) return Mismatch(n, f);
        rep ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
        return {};
      }
      case FD::CPPTYPE_DOUBLE: {
        errno = 0;
        const double v = std::strtod(text.c_str(), nullptr);
        // ERANGE can also mean underflow, so the infinity test singles out overflow: 1e999 fails,
        // while 1e-999 is accepted as a value at or near zero.
        if (errno == ERANGE && std::isinf(v)) return Mismatch(n, f);
        rep ? r->AddDouble(m, f, v) : r->SetDouble(m, f, v);
        return {};
      }
      case FD::CPPTYPE_FLOAT: {
        // Rounded once, straight to a float: the shortest text of FLT_MAX ("3.4028235e+38") is a
        // little above it and must still read back as it.
        errno = 0;
        const float v = std::strtof(text.c_str(), nullptr);
        // The limit here is that of float: 1e39 fails, though a double field would take it.
        if (errno == ERANGE && std::isinf(v)) return Mismatch(n, f);
        rep ? r->AddFloat(m, f, v) : r->SetFloat(m, f, v);
        return {};
      }
      default:
        return Mismatch(n, f);
    }
  }
};

}  // namespace

Result<PlainRead> DecodePlain(std::string_view json, pb::Message* msg) {
  auto doc = text::ParseJsonDocument(json);
  if (!doc.ok()) return doc.TakeError();
  PlainRead read;
  if (doc->kind == Node::Kind::kNull) return read;
  if (doc->kind != Node::Kind::kObject) {
    return Error::Plain(std::string("json: cannot unmarshal ") + KindName(doc->kind) +
                        " into value of type " + msg->GetDescriptor()->name());
  }
  read.present = true;
  // Passing read as top fills its list during the walk; on an error the list is dropped and the
  // caller gets only the error.
  if (Error err = Assigner().Message(*doc, msg, &read)) return err;
  return read;
}

}  // namespace lr::pbutil
