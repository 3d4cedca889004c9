/*
 * Works out the message a codec should hand back after writing and reading one, and lists the
 * codecs as pairs of write and read functions. CarriedForm changes a message in place: it walks
 * the set fields by reflection, recurses into embedded messages and rebuilds map fields entry by
 * entry. Canonical turns a message into bytes, so that a carried message and one read back can be
 * compared as strings. Two further walks find undeclared enumeration numbers and broken UTF-8,
 * which not every codec takes.
 */
#include "tests/unit/internal/server/contract/codec_views.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cmath>
#include <map>
#include <memory>

#include "common/pbutil/plain_json.h"
#include "common/text/utf8.h"
#include "internal/server/contract/operation.h"

namespace lr::contracttest {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// Expects UTF-8 that is already repaired. Characters that may stay are copied byte for byte, so
// a\x01b grows from 3 bytes to 5 as 01 becomes EF BF BD.
std::string XmlChars(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const text::Rune r = text::DecodeRune(s, i);
    const bool control = r.value < 0x20 && r.value != '\t' && r.value != '\n' && r.value != '\r';
    if (control || r.value == 0xFFFE || r.value == 0xFFFF) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s, i, r.size);
    }
    i += r.size;
  }
  return out;
}

// The repair comes first, so that XmlChars meets whole characters only.
std::string CarriedText(const std::string& s, Carrier c) {
  std::string t = text::RepairedUtf8(s);
  return c == Carrier::kXml ? XmlChars(t) : t;
}

// Text and bytes fields share CPPTYPE_STRING. Bytes may hold anything and must not be repaired, so
// they are told apart by type().
bool IsText(const FD* f) {
  return f->cpp_type() == FD::CPPTYPE_STRING && f->type() != FD::TYPE_BYTES;
}

bool Formish(Carrier c) {
  return c == Carrier::kForm || c == Carrier::kQuery;
}

// -0 reads back as 0 through protobuf's own JSON reader, and the plain writer leaves it out
// as a zero field; forms and the plain reader keep its sign.
bool NegativeZero(double v, Carrier c, bool item) {
  // v == 0 holds for both zeros, and only signbit tells them apart. A list item in plain JSON is
  // excepted and keeps its sign, because it is written even when it is zero.
  return v == 0 && std::signbit(v) && !Formish(c) && !(item && c == Carrier::kPlain);
}

// A form value of f that is empty, and so not carried.
bool EmptyValue(const pb::Message& m, const FD* f, int i) {
  if (f->cpp_type() != FD::CPPTYPE_STRING) return false;
  std::string scratch;
  const pb::Reflection* r = m.GetReflection();
  return (i < 0 ? r->GetStringReference(m, f, &scratch)
                : r->GetRepeatedStringReference(m, f, i, &scratch))
      .empty();
}

// A map key is an integer, a bool or a string, so the default branch is the string. Numbers are
// ordered by this text too: "10" comes before "9".
std::string KeyText(const pb::Message& e, const FD* kf) {
  const pb::Reflection* r = e.GetReflection();
  switch (kf->cpp_type()) {
    case FD::CPPTYPE_INT32:
      return std::to_string(r->GetInt32(e, kf));
    case FD::CPPTYPE_INT64:
      return std::to_string(r->GetInt64(e, kf));
    case FD::CPPTYPE_UINT32:
      return std::to_string(r->GetUInt32(e, kf));
    case FD::CPPTYPE_UINT64:
      return std::to_string(r->GetUInt64(e, kf));
    case FD::CPPTYPE_BOOL:
      return r->GetBool(e, kf) ? "true" : "false";
    default:
      return r->GetString(e, kf);
  }
}

// Replaces the entries of map field f by their carried copies. Under XML the keys a\x01 and a\x02
// both become a and U+FFFD; a\x02 sorts later, so its entry overwrites the other in kept.
void Map(pb::Message* m, const FD* f, Carrier c) {
  const pb::Reflection* r = m->GetReflection();
  const FD* kf = f->message_type()->map_key();
  const FD* vf = f->message_type()->map_value();
  // Entries by the key as written; of keys written alike, the greatest wins.
  std::map<std::string, std::unique_ptr<pb::Message>> kept;
  std::vector<const pb::Message*> order;
  const int n = r->FieldSize(*m, f);
  for (int j = 0; j < n; ++j) order.push_back(&r->GetRepeatedMessage(*m, f, j));
  // Sorted by the keys as they were before the repair, since that order decides which of two
  // colliding entries comes last and wins.
  std::stable_sort(order.begin(), order.end(), [kf](const pb::Message* a, const pb::Message* b) {
    return KeyText(*a, kf) < KeyText(*b, kf);
  });
  for (const pb::Message* entry : order) {
    std::unique_ptr<pb::Message> e(entry->New());
    e->CopyFrom(*entry);
    const pb::Reflection* er = e->GetReflection();
    std::string key;
    if (kf->cpp_type() == FD::CPPTYPE_STRING) {
      er->SetString(e.get(), kf, CarriedText(er->GetString(*e, kf), c));
      key = er->GetString(*e, kf);
    } else {
      key = KeyText(*e, kf);  // numbers and booleans are kept as they are
    }

    if (vf->cpp_type() == FD::CPPTYPE_MESSAGE) {
      CarriedForm(er->MutableMessage(e.get(), vf), c);
    } else if (IsText(vf)) {
      er->SetString(e.get(), vf, CarriedText(er->GetString(*e, vf), c));
    }
    // An empty value also removes an entry kept earlier under the same key: the last entry wins
    // even when it is not carried itself.
    if (Formish(c) && EmptyValue(*e, vf, -1)) {
      kept.erase(key);
      continue;
    }
    kept[key] = std::move(e);
  }
  // Must wait until the loop is done, because order points at entries inside this field.
  r->ClearField(m, f);
  for (auto& [key, e] : kept) r->AddMessage(m, f)->CopyFrom(*e);
}

}  // namespace

// ListFields names set fields only, and the list is taken before anything changes, so clearing a
// field below does not upset the walk.
void CarriedForm(pb::Message* m, Carrier c) {
  if (c == Carrier::kProto) return;
  const pb::Reflection* r = m->GetReflection();
  std::vector<const FD*> fields;
  r->ListFields(*m, &fields);
  for (const FD* f : fields) {
    // Asked before is_repeated, which is true for map fields as well.
    if (f->is_map()) {
      Map(m, f, c);
    } else if (f->is_repeated()) {
      const int n = r->FieldSize(*m, f);
      for (int j = 0; j < n; ++j) {
        if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
          CarriedForm(r->MutableRepeatedMessage(m, f, j), c);
        } else if (IsText(f)) {
          r->SetRepeatedString(m, f, j, CarriedText(r->GetRepeatedString(*m, f, j), c));
        } else if (f->cpp_type() == FD::CPPTYPE_FLOAT &&
                   NegativeZero(r->GetRepeatedFloat(*m, f, j), c, true)) {
          r->SetRepeatedFloat(m, f, j, 0);
        } else if (f->cpp_type() == FD::CPPTYPE_DOUBLE &&
                   NegativeZero(r->GetRepeatedDouble(*m, f, j), c, true)) {
          r->SetRepeatedDouble(m, f, j, 0);
        }
      }
      // Bytes count here as well as text. The list is rebuilt without its empty items, so a, "", b
      // becomes a, b.
      if (Formish(c) && f->cpp_type() == FD::CPPTYPE_STRING) {
        std::vector<std::string> items;
        for (int j = 0; j < n; ++j) {
          if (!EmptyValue(*m, f, j)) items.push_back(r->GetRepeatedString(*m, f, j));
        }
        r->ClearField(m, f);
        for (std::string& s : items) r->AddString(m, f, std::move(s));
      }
    } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      pb::Message* sub = r->MutableMessage(m, f);
      // The inner message goes first, because it may become empty only by losing its own empty
      // texts; then the field itself is dropped.
      CarriedForm(sub, c);
      if (Formish(c) && sub->ByteSizeLong() == 0) r->ClearField(m, f);
    } else if (f->cpp_type() == FD::CPPTYPE_FLOAT && NegativeZero(r->GetFloat(*m, f), c, false)) {
      r->SetFloat(m, f, 0);
    } else if (f->cpp_type() == FD::CPPTYPE_DOUBLE && NegativeZero(r->GetDouble(*m, f), c, false)) {
      r->SetDouble(m, f, 0);
    } else if (IsText(f)) {
      r->SetString(m, f, CarriedText(r->GetString(*m, f), c));
      if (Formish(c) && EmptyValue(*m, f, -1)) r->ClearField(m, f);
    } else if (Formish(c) && EmptyValue(*m, f, -1)) {
      r->ClearField(m, f);  // empty bytes with presence
    }
  }
}

// Map fields need no case of their own: they are walked as lists of entry messages, so their
// values are reached by the recursion. The raw number is read, and one without a descriptor ends
// the search.
bool HasUndeclaredNumber(const pb::Message& m) {
  const pb::Reflection* r = m.GetReflection();
  std::vector<const FD*> fields;
  r->ListFields(m, &fields);
  for (const FD* f : fields) {
    const int n = f->is_repeated() ? r->FieldSize(m, f) : 1;
    for (int j = 0; j < n; ++j) {
      if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
        if (HasUndeclaredNumber(f->is_repeated() ? r->GetRepeatedMessage(m, f, j)
                                                 : r->GetMessage(m, f)))
          return true;
      } else if (f->cpp_type() == FD::CPPTYPE_ENUM) {
        const int v = f->is_repeated() ? r->GetRepeatedEnumValue(m, f, j) : r->GetEnumValue(m, f);
        if (f->enum_type()->FindValueByNumber(v) == nullptr) return true;
      }
    }
  }
  return false;
}

// Reaches map keys and values through their entry messages; bytes fields are passed over.
bool HasBrokenUtf8(const pb::Message& m) {
  const pb::Reflection* r = m.GetReflection();
  std::vector<const FD*> fields;
  r->ListFields(m, &fields);
  for (const FD* f : fields) {
    const int n = f->is_repeated() ? r->FieldSize(m, f) : 1;
    for (int j = 0; j < n; ++j) {
      if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
        if (HasBrokenUtf8(f->is_repeated() ? r->GetRepeatedMessage(m, f, j) : r->GetMessage(m, f)))
          return true;
      } else if (IsText(f)) {
        const std::string s = f->is_repeated() ? r->GetRepeatedString(m, f, j) : r->GetString(m, f);
        if (!text::ValidUtf8(s)) return true;
      }
    }
  }
  return false;
}

std::string Canonical(const pb::Message& m) {
  std::string out;
  {
    // The inner scope destroys both streams before out is returned. Until then the string may be
    // longer than what was written, as the coded stream gives back its unused buffer when it goes.
    pb::io::StringOutputStream os(&out);
    pb::io::CodedOutputStream cos(&os);
    // Orders map entries by key; otherwise equal messages could give different bytes.
    cos.SetSerializationDeterministic(true);
    m.SerializeToCodedStream(&cos);
  }
  return out;
}

const std::vector<RoundTripCodec>& RoundTripCodecs() {
  // The lambdas keep only the pointer to the type, which is enough because the callers pass string
  // literals and the list is static.
  auto body = [](const char* type) {
    return [type](const std::string& text, pb::Message* m) {
      return contract::DecodeBody(type, text, m);
    };
  };
  auto reply = [](const char* accept) {
    return [accept](const pb::Message& m) { return contract::EncodeReply(accept, m).body; };
  };
  static const std::vector<RoundTripCodec> codecs = {
      {"reply JSON", Carrier::kReply, reply("application/json"), body("application/json")},
      {"plain JSON", Carrier::kPlain, [](const pb::Message& m) { return contract::PrintPlain(m); },
       [](const std::string& text, pb::Message* m) -> Error {
         auto read = pbutil::DecodePlain(text, m);
         return read.ok() ? Error() : read.TakeError();
       }},
      {"XML", Carrier::kXml, reply("application/xml"), body("application/xml")},
      {"YAML", Carrier::kYaml, reply("application/yaml"), body("application/yaml")},
      {"form", Carrier::kForm, reply("application/x-www-form-urlencoded"),
       body("application/x-www-form-urlencoded")},
      {"query", Carrier::kQuery, reply("application/x-www-form-urlencoded"),
       [](const std::string& text, pb::Message* m) { return contract::DecodeQuery(text, m); }},
      {"proto", Carrier::kProto, reply("application/proto"), body("application/proto")},
  };
  return codecs;
}

}  // namespace lr::contracttest
