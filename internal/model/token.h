#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A signed token that is currently accepted, keyed by its text.
// clang-format off
#define LR_TOKEN_COLUMNS(X)                                                                        \
  X(std::string, token, Token, "TEXT", .not_null = true, .primary_key = true)                      \
  X(int64_t, admin_id, AdminID, "INTEGER", .not_null = true)                                       \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate)
// clang-format on
LR_MODEL_TABLE(Token, "t_token", "token", LR_TOKEN_COLUMNS);

}  // namespace lr::model
