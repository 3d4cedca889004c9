// Writing a minimal XLSX workbook of one sheet with inline texts (the import templates).
#pragma once

#include <string>
#include <vector>

#include "common/base/result.h"

namespace lr::xlsx {

Result<std::string> WriteWorkbook(const std::string& sheet_name,
                                  const std::vector<std::vector<std::string>>& rows);

}  // namespace lr::xlsx
