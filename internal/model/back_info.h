#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One backup made, naming its dump file (backup catalogue).
// clang-format off
#define LR_BACK_INFO_COLUMNS(X)                                                                    \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true)                                             \
  X(std::string, table_names, TableNames, "TEXT", .not_null = true)                                \
  X(int32_t, table_num, TableNum, "INTEGER")                                                       \
  X(int32_t, data_size, DataSize, "INTEGER")                                                       \
  X(std::string, bac_k_file_path, BacKFilePath, "TEXT", .not_null = true)                          \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate)          \
  X(int64_t, restore_time, RestoreTime, "INTEGER")
// clang-format on
LR_MODEL_TABLE(BackInfo, "t_back_info", "", LR_BACK_INFO_COLUMNS);

}  // namespace lr::model
