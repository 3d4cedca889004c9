// YAML documents as trees: bodies are read into a DocTree, replies written from a DocNode.
#pragma once

#include <string>
#include <string_view>

#include "internal/server/contract/doc_node.h"
#include "internal/server/contract/doc_tree.h"

namespace lr::contract {

// Returns the error text, empty on success.
std::string ParseYaml(std::string_view text, DocTree* out);

std::string WriteYaml(const DocNode& doc);

}  // namespace lr::contract
