// ipdb_gen: writes an IPv4 location database.
//   ipdb_gen --default OUT   the small default database
#include <cstdio>
#include <cstring>

#include "tools/ipdb/builder.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--default") != 0) {
    std::fprintf(stderr, "usage: %s --default OUT\n", argv[0]);
    return 2;
  }
  auto bytes = lr::ipdb::Build(lr::ipdb::DefaultRanges());
  if (!bytes.ok()) {
    std::fprintf(stderr, "ipdb_gen: %s\n", bytes.error().message().c_str());
    return 1;
  }
  if (lr::Error err = lr::ipdb::WriteFile(argv[2], *bytes)) {
    std::fprintf(stderr, "ipdb_gen: %s\n", err.message().c_str());
    return 1;
  }
  return 0;
}
