// Writes the descriptor header of every table into the given folder:
//   lr_query_descgen internal/data/query/gen
#include <fstream>
#include <iostream>

#include "internal/data/query/descgen/descriptor_source.h"
#include "internal/model/table_list.h"

// Exits with 2 on a wrong argument count, 1 at the first header that fails, and 0 when the loops
// finish. Headers written before a failure stay on disk.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lr_query_descgen <folder>\n";
    return 2;
  }
  auto write = [&](const lr::model::TableInfo* t) {
    // The folder must already exist, since ofstream creates the file but no missing directories.
    std::string path = std::string(argv[1]) + "/" + lr::query::descgen::HeaderFileName(*t);
    std::ofstream f(path, std::ios::trunc);
    f << lr::query::descgen::DescriptorHeader(*t);
    return static_cast<bool>(f);
  };
  for (const auto* t : lr::model::TableList()) {
    if (!write(t)) return 1;
  }
  for (const auto* t : lr::model::BackupTableList()) {
    if (!write(t)) return 1;
  }
  for (const auto* t : lr::model::InternalTableList()) {
    if (!write(t)) return 1;
  }
  return 0;
}
