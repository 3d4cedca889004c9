// A neutral document tree for the XML and YAML codecs. Decoding maps a tree onto the JSON
// path (the same field names, numbers and enumeration rules as JSON bodies); encoding writes a
// reply as a tree with the values of the JSON reply mapping.
#pragma once

#include <string>
#include <vector>

namespace google::protobuf {
class Descriptor;
class Message;
}  // namespace google::protobuf

namespace lr::contract {

struct DocMember;

struct DocNode {
  enum class Kind { kNull, kScalar, kList, kMap };
  Kind kind = Kind::kNull;
  std::string text;                // kScalar
  bool quoted = false;             // kScalar that is text for sure (written quoted in YAML)
  std::vector<DocNode> items;      // kList
  std::vector<DocMember> members;  // kMap, in document order; names may repeat
};

struct DocMember {
  std::string name;
  DocNode node;
};

constexpr int kMaxDocDepth = 100;

// How a document gives a list field: XML repeats the element, so one element is a list of one;
// YAML writes a sequence, so a single value or a map is not a list (JSON's rule).
enum class ListForm { kRepeatedNames, kSequence };

// The JSON text that the protobuf JSON parser reads into message type d. Names that no field
// has are left out; a name given several times fills a list. A value that cannot be a list
// field by the form is written as it is, for the JSON path to refuse.
std::string DocToJson(const DocNode& doc, const google::protobuf::Descriptor* d, ListForm form);

// The reply mapping of msg as a tree: every field, zero values included, 64-bit integers and
// enumerations as decimal text, absent messages as null. Map fields become a list of
// {key, value} maps when entries_as_list (XML), else a map.
DocNode MessageToDoc(const google::protobuf::Message& msg, bool entries_as_list);

}  // namespace lr::contract
