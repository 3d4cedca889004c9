// The keyword rows beside a searched table: one narrow row per source row holding the searched
// texts, kept by triggers on the source table, so that a "%keyword%" search reads them instead
// of the wide rows. SQLite holds them in an FTS5 trigram table (LIKE of three or more
// characters goes through its index, shorter ones scan its narrow content); PostgreSQL in a
// table with a pg_trgm GIN index (where the extension may be created); MySQL in a plain table
// that is scanned. A search still tests the source rows with its own LIKE, so the rows only
// need to hold every match.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/base/error.h"
#include "common/db/driver.h"
#include "internal/model/schema.h"

namespace lr::migrate {

struct KeywordDoc {
  const model::TableInfo* source;  // t_video
  const model::TableInfo* rows;    // t_video_kw: f_id, f_site_id, f_doc
  std::vector<std::string> texts;  // the source's searched columns, joined into f_doc
};

// Every searched table with its keyword rows.
std::span<const KeywordDoc> KeywordDocs();

// The statements that (re)make the keyword rows of doc and what keeps them: drops of an older
// set, the table, the triggers and the fill from the source.
std::vector<std::string> KeywordDocBuild(db::Dialect dialect, const KeywordDoc& doc);

// PostgreSQL's trigram index over the rows (needs the pg_trgm extension).
std::string KeywordDocTrigramIndex(const KeywordDoc& doc);

// The names of the triggers that keep doc's rows.
std::vector<std::string> KeywordDocTriggers(db::Dialect dialect, const KeywordDoc& doc);

// Makes the keyword rows of every searched table among tables where they or any trigger that
// keeps them is missing (a database of an older version, or a restore that made the source
// table anew), and fills them from the source; otherwise changes nothing. On PostgreSQL also
// adds the trigram index where it is missing and the extension can be had; where it cannot,
// one warning is logged and searches scan the narrow rows.
Error EnsureKeywordDocs(db::Conn& conn, db::Dialect dialect,
                        std::span<const model::TableInfo* const> tables);

}  // namespace lr::migrate
