// XML documents as DocNode trees: the root element holds the message, child elements its
// fields (a repeated element is a list), an element without child elements a value.
#pragma once

#include <string>
#include <string_view>

#include "internal/server/contract/doc_node.h"

namespace lr::contract {

// Returns the error text, empty on success. Attributes are not read.
std::string ParseXml(std::string_view text, DocNode* out);

// root names the document element; null members are left out.
std::string WriteXml(const DocNode& doc, const std::string& root);

}  // namespace lr::contract
