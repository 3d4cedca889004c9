// The API contract as one text: the route table in registration order, then every contract
// file with its services, messages (field numbers, types, JSON names, rules) and enumerations.
// The text is the same on every run, so it can be kept beside the sources and compared.
#pragma once

#include <string>
#include <vector>

namespace lr::golden {

// files: the contract files by import path ("lumenreel/v1/admin/admin.proto"), each linked into
// the caller. A file missing from the generated pool is named in the text instead of its body.
std::string DumpContract(const std::vector<std::string>& files);

// The contract files found under api/ when the build was configured.
const std::vector<std::string>& ContractFiles();

}  // namespace lr::golden
