// How an engine ran one statement: each access to a table, the index it went through and the
// rows it read there. The statement runs for real (PostgreSQL EXPLAIN ANALYZE, MariaDB ANALYZE)
// in a transaction that is rolled back, so the counts are the rows touched, not estimates, and
// a write leaves nothing behind. SQLite names its accesses but counts nothing.
#pragma once

#include <string>
#include <vector>

#include "common/base/result.h"
#include "common/db/driver.h"
#include "tests/unit/internal/data/app/recorded_statements.h"

namespace lr::testing {

struct TableAccess {
  std::string table;
  std::string how;         // the engine's word for the access ("Index Scan", "ref", "SEARCH", ...)
  std::string index;       // empty: the rows themselves are read
  bool full_scan = false;  // every row of the table (Seq Scan, type ALL, SCAN)
  double touched = -1;     // rows (or index entries) read over every loop; -1 when not counted
};

struct StatementPlan {
  std::vector<TableAccess> accesses;
  std::string text;  // the engine's own account, for failure messages
};

// can_index: PostgreSQL prices sequential scans out (enable_seqscan off), for a table too small
// for its statistics to favour any index, where the question is whether an index can serve the
// access at all: a sequential scan still chosen then means none can.
Result<StatementPlan> PlanOf(db::Conn& conn, db::Dialect dialect, const RecordedStatement& st,
                             bool can_index = false);

}  // namespace lr::testing
