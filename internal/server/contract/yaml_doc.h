// YAML documents as DocNode trees.
#pragma once

#include <string>
#include <string_view>

#include "internal/server/contract/doc_node.h"

namespace lr::contract {

// Returns the error text, empty on success.
std::string ParseYaml(std::string_view text, DocNode* out);

std::string WriteYaml(const DocNode& doc);

}  // namespace lr::contract
