// XML documents as trees: the root element holds the message, child elements its
// fields (a repeated element is a list), an element without child elements a value.
#pragma once

#include <string>
#include <string_view>

#include "internal/server/contract/doc_node.h"
#include "internal/server/contract/doc_tree.h"

namespace lr::contract {

// Returns the error text, empty on success. Attributes are not read.
std::string ParseXml(std::string_view text, DocTree* out);

// root names the document element; null members are left out.
std::string WriteXml(const DocNode& doc, const std::string& root);

}  // namespace lr::contract
