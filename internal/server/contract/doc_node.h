// The tree a reply is written from by the XML and YAML codecs, with the values of the JSON reply
// mapping. (Bodies are read into the smaller DocTree.)
#pragma once

#include <string>
#include <vector>

#include "internal/server/contract/doc_tree.h"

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

// The reply mapping of msg as a tree: every field, zero values included, 64-bit integers and
// enumerations as decimal text, absent messages as null. Map fields become a list of
// {key, value} maps when entries_as_list (XML), else a map.
DocNode MessageToDoc(const google::protobuf::Message& msg, bool entries_as_list);

}  // namespace lr::contract
