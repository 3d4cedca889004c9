/*
 * Turns a protobuf message into a DocNode tree by reflection, for writers that need names and text
 * instead of typed fields. MessageDoc walks the fields of one message and ValueDoc converts one
 * value; they call each other for nested messages, passing the map form and the depth down. Nodes
 * are built by value and moved into their parent, so the finished tree owns all its text and holds
 * no reference to the message.
 */
#include "internal/server/contract/doc_node.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <algorithm>

#include "common/encrypt/base64.h"
#include "common/text/utf8.h"
#include "internal/server/contract/json_filter.h"
#include "internal/server/contract/map_keys.h"
#include "internal/server/contract/number_text.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using Kind = DocNode::Kind;

DocNode ScalarNode(std::string text, bool quoted) {
  DocNode n;
  n.kind = Kind::kScalar;
  n.text = std::move(text);
  n.quoted = quoted;
  return n;
}

// Declared ahead because MessageDoc and ValueDoc call each other.
DocNode ValueDoc(const pb::Message& m, const FD* f, int i, bool entries_as_list, int depth);

DocNode MessageDoc(const pb::Message& m, bool entries_as_list, int depth) {
  const pb::Descriptor* d = m.GetDescriptor();
  if (IsWellKnown(d)) {
    pb::util::JsonPrintOptions opts;
    opts.preserve_proto_field_names = true;
    std::string s;
    (void)pb::util::MessageToJsonString(m, &s, opts);
    // A result that is a JSON string loses its outer quotes, so "abc" with five characters becomes
    // abc; objects, lists and bare numbers stay as JSON text in one scalar.
    if (s.size() >= 2 && s.front() == '"') s = s.substr(1, s.size() - 2);
    return ScalarNode(std::move(s), true);
  }
  DocNode n;
  n.kind = Kind::kMap;
  // The root has depth 0 and each nested message adds one; past the limit a message becomes an
  // empty map, which bounds the recursion.
  if (depth > kMaxDocDepth) return n;
  const pb::Reflection* r = m.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    // An unset oneof member is left out entirely, unlike other unset fields, which are written as
    // zero, null or empty.
    if (f->containing_oneof() != nullptr && !r->HasField(m, f)) continue;
    DocNode v;
    if (f->is_map()) {
      const FD* kf = f->message_type()->map_key();
      const FD* vf = f->message_type()->map_value();
      // With int32 keys, an entry 7 to "a" becomes the list item {key: 7, value: a} or the plain
      // member 7: a.
      v.kind = entries_as_list ? Kind::kList : Kind::kMap;
      std::vector<std::pair<std::string, DocNode>> entries;
      const int cnt = r->FieldSize(m, f);
      for (int j = 0; j < cnt; ++j) {
        const pb::Message& e = r->GetRepeatedMessage(m, f, j);
        // An entry is itself a message with two singular fields, hence the index -1. Only the
        // key's text is kept, so integer and boolean keys become names too.
        entries.emplace_back(ValueDoc(e, kf, -1, entries_as_list, depth).text,
                             ValueDoc(e, vf, -1, entries_as_list, depth));
      }
      // Must come before the loop below, which moves keys and values out of the entries.
      OneEntryPerWrittenKey(entries);
      for (auto& [key, value] : entries) {
        if (entries_as_list) {
          DocNode entry;
          entry.kind = Kind::kMap;
          entry.members.push_back(DocMember{"key", ScalarNode(key, true)});
          entry.members.push_back(DocMember{"value", std::move(value)});
          v.items.push_back(std::move(entry));
        } else {
          v.members.push_back(DocMember{std::move(key), std::move(value)});
        }
      }
    } else if (f->is_repeated()) {
      v.kind = Kind::kList;
      const int cnt = r->FieldSize(m, f);
      for (int j = 0; j < cnt; ++j) v.items.push_back(ValueDoc(m, f, j, entries_as_list, depth));
    } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE && !r->HasField(m, f)) {
      // GetMessage would return the default instance here, and a type that contains itself would
      // then expand down to the depth limit.
      v.kind = Kind::kNull;
    } else {
      v = ValueDoc(m, f, -1, entries_as_list, depth);
    }
    n.members.push_back(DocMember{f->name(), std::move(v)});
  }
  return n;
}

// An index of 0 or more picks an element of a repeated field; -1 reads a singular field. Calling
// the wrong kind of reflection getter is a fatal error in protobuf.
DocNode ValueDoc(const pb::Message& m, const FD* f, int i, bool entries_as_list, int depth) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = i >= 0;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      return ScalarNode(std::to_string(rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f)),
                        false);
    case FD::CPPTYPE_INT64:
      return ScalarNode(std::to_string(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f)),
                        false);
    case FD::CPPTYPE_UINT32:
      return ScalarNode(std::to_string(rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f)),
                        false);
    case FD::CPPTYPE_UINT64:
      return ScalarNode(std::to_string(rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f)),
                        false);
    case FD::CPPTYPE_FLOAT:
      return ScalarNode(FloatText(rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f), true),
                        false);
    case FD::CPPTYPE_DOUBLE:
      return ScalarNode(FloatText(rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f), false),
                        false);
    case FD::CPPTYPE_BOOL:
      return ScalarNode((rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f)) ? "true" : "false",
                        false);
    case FD::CPPTYPE_ENUM:
      // Read as a number, so a value without a declared name can still be written.
      return ScalarNode(
          std::to_string(rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f)), false);
    case FD::CPPTYPE_STRING: {
      std::string s = rep ? r->GetRepeatedString(m, f, i) : r->GetString(m, f);
      if (f->type() == FD::TYPE_BYTES) s = lr::encrypt::Base64Encode(s);
      // Marked as text so that a string such as true or 12 is not taken for a boolean or a number.
      return ScalarNode(std::move(s), true);
    }
    case FD::CPPTYPE_MESSAGE:
      return MessageDoc(rep ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f), entries_as_list,
                        depth + 1);
  }
  return {};
}

}  // namespace

DocNode MessageToDoc(const pb::Message& msg, bool entries_as_list) {
  return MessageDoc(msg, entries_as_list, 0);
}

}  // namespace lr::contract
