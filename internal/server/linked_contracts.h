#pragma once

#include <vector>

namespace google::protobuf {
class FileDescriptor;
}

namespace lr::server {

// The contract files linked into the server whose services no feature binds yet.
std::vector<const google::protobuf::FileDescriptor*> LinkedContracts();

}  // namespace lr::server
