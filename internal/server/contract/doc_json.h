// The JSON text that a document tree (an XML or YAML body) stands for, for the protobuf JSON
// parser: the same field names, numbers and enumeration rules as JSON bodies.
#pragma once

#include <string>

#include "internal/server/contract/doc_tree.h"

namespace google::protobuf {
class Descriptor;
}  // namespace google::protobuf

namespace lr::contract {

// How a document gives a list field: XML repeats the element, so one element is a list of one;
// YAML writes a sequence, so a single value or a map is not a list (JSON's rule).
enum class ListForm { kRepeatedNames, kSequence };

// The JSON text that the protobuf JSON parser reads into message type d. Names that no field
// has are left out; a name given several times fills a list. A value that cannot be a list
// field by the form is written as it is, for the JSON path to refuse.
std::string DocToJson(const DocTree& doc, const google::protobuf::Descriptor* d, ListForm form);

}  // namespace lr::contract
