// The columns of a keyword row: the searched row's id and site, and the texts a keyword search
// looks in joined by a line feed. A keyword row is narrow and kept by the database itself
// (triggers on the searched table), so that a keyword search never reads the wide rows. Keyword
// tables are not among the main tables: never listed, backed up or restored; made by the keyword
// index step at start (internal/data/migrate/keyword_index.h).
#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

// clang-format off
#define LR_KEYWORD_ROW_COLUMNS(X)                                                                  \
  X(int64_t, id, ID, "INTEGER", .not_null = true, .primary_key = true)                             \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true)                                         \
  X(std::string, doc, Doc, "TEXT", .not_null = true)
// clang-format on
