/*
 * Turns an engine's account of one statement into a flat list of table accesses. PlanOf chooses by
 * dialect: SQLite's plan rows are cut up as text, while PostgreSQL and MariaDB run the statement
 * in a transaction, hand back one JSON cell and are rolled back before that cell is examined. The
 * JSON becomes a protobuf Value, which a recursive walker searches for table reads, appending to
 * one shared vector. Row counts there are averages per loop, so both walkers multiply them by the
 * loops.
 */
#include "tests/unit/internal/data/app/engine_plans.h"

#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>

#include <string>
#include <variant>
#include <vector>

namespace lr::testing {
namespace {

using google::protobuf::Struct;
using google::protobuf::Value;

// The pointer leads into s, so it is good only while s lives unchanged; an absent name gives null.
const Value* Field(const Struct& s, const std::string& name) {
  auto it = s.fields().find(name);
  return it == s.fields().end() ? nullptr : &it->second;
}

// An absent field and one of another type both read as "", so callers test for empty text.
std::string TextField(const Struct& s, const std::string& name) {
  const Value* v = Field(s, name);
  return v && v->has_string_value() ? v->string_value() : "";
}

double NumberField(const Struct& s, const std::string& name, double otherwise) {
  const Value* v = Field(s, name);
  return v && v->has_number_value() ? v->number_value() : otherwise;
}

// The index names under a bitmap scan (its bitmap index scans, through any And/Or).
void BitmapIndexes(const Struct& node, std::string& out) {
  // Names join with commas in visiting order: an And over indexes a and b leaves "a,b" in out.
  if (const std::string name = TextField(node, "Index Name"); !name.empty()) {
    out += (out.empty() ? "" : ",") + name;
  }
  if (const Value* plans = Field(node, "Plans")) {
    for (const Value& p : plans->list_value().values()) BitmapIndexes(p.struct_value(), out);
  }
}

// PostgreSQL: every plan node that reads a relation; row counts are per loop.
void PgAccesses(const Struct& node, std::vector<TableAccess>& out) {
  const std::string type = TextField(node, "Node Type");
  const std::string table = TextField(node, "Relation Name");
  // ModifyTable names its target too, but the rows are read by the nodes below it; taking both
  // would count the table twice.
  if (!table.empty() && type != "ModifyTable") {
    TableAccess a;
    a.table = table;
    a.how = type;
    a.full_scan = type == "Seq Scan";
    if (type == "Bitmap Heap Scan") {
      // The heap scan node carries no index name itself; the names sit on its descendants.
      BitmapIndexes(node, a.index);
    } else {
      a.index = TextField(node, "Index Name");
    }
    // Actual Rows holds just the rows that passed, so the discarded ones are added back: 3 kept
    // and 7 filtered over 4 loops give (3 + 7) * 4 = 40 touched.
    const double per_loop = NumberField(node, "Actual Rows", 0) +
                            NumberField(node, "Rows Removed by Filter", 0) +
                            NumberField(node, "Rows Removed by Index Recheck", 0);
    a.touched = per_loop * NumberField(node, "Actual Loops", 0);
    out.push_back(a);
  }
  if (const Value* plans = Field(node, "Plans")) {
    for (const Value& p : plans->list_value().values()) PgAccesses(p.struct_value(), out);
  }
}

// MariaDB: every "table" object anywhere in the account; r_rows is per loop.
void MyAccesses(const Value& v, std::vector<TableAccess>& out) {
  if (v.has_list_value()) {
    for (const Value& item : v.list_value().values()) MyAccesses(item, out);
    return;
  }
  if (!v.has_struct_value()) return;
  const Struct& s = v.struct_value();
  if (const Value* t = Field(s, "table"); t && t->has_struct_value()) {
    const Struct& table = t->struct_value();
    TableAccess a;
    a.table = TextField(table, "table_name");
    a.how = TextField(table, "access_type");
    a.index = TextField(table, "key");
    a.full_scan = a.how == "ALL";
    a.touched = NumberField(table, "r_rows", 0) * NumberField(table, "r_loops", 0);
    out.push_back(a);
  }
  // The table object's own children are walked as well, so tables nested in it are found. A
  // protobuf map has no defined order, so neither have these accesses.
  for (const auto& [name, child] : s.fields()) MyAccesses(child, out);
}

std::string CellText(const db::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

// An error passes through unchanged; otherwise exactly one row with at least one column is
// required. A cell that is not text gives "".
Result<std::string> OnlyCell(Result<db::ResultSet> rs) {
  if (!rs.ok()) return rs.TakeError();
  if (rs->rows.size() != 1 || rs->rows[0].empty()) return Error::Plain("no plan came back");
  return CellText(rs->rows[0][0]);
}

Result<StatementPlan> ServerPlan(db::Conn& conn, db::Dialect dialect, const RecordedStatement& st,
                                 bool can_index) {
  const std::string explain = dialect == db::Dialect::kPostgres
                                  ? "EXPLAIN (ANALYZE, FORMAT JSON) " + st.sql
                                  : "ANALYZE FORMAT=JSON " + st.sql;
  if (Error e = conn.Begin(true)) return e;
  if (dialect == db::Dialect::kPostgres && can_index) {
    // SET LOCAL lasts until the transaction ends, so the rollback also restores the planner
    // setting for the connection's next user. If it fails, that error is returned and the
    // rollback's own is dropped.
    if (auto set = conn.Exec("SET LOCAL enable_seqscan = off", {}); !set.ok()) {
      static_cast<void>(conn.Rollback());
      return set.TakeError();
    }
  }
  auto text = OnlyCell(conn.Query(explain, st.args));
  // The rollback comes before text is checked, so a failed statement leaves no open transaction
  // either. When both fail, the rollback's error is the one returned.
  if (Error e = conn.Rollback()) return e;
  if (!text.ok()) return text.TakeError();
  StatementPlan plan;
  plan.text = *text;
  Value json;
  if (auto status = google::protobuf::util::JsonStringToMessage(*text, &json); !status.ok()) {
    return Error::Plain("unreadable plan: " + std::string(status.message()));
  }
  if (dialect == db::Dialect::kPostgres) {
    // PostgreSQL wraps its plan in an array, each element holding the root node under "Plan".
    for (const Value& top : json.list_value().values()) {
      if (const Value* root = Field(top.struct_value(), "Plan")) {
        PgAccesses(root->struct_value(), plan.accesses);
      }
    }
  } else {
    MyAccesses(json, plan.accesses);
  }
  return plan;
}

// SQLite: "SCAN t" and "SEARCH t USING ...", without counts.
Result<StatementPlan> SqlitePlan(db::Conn& conn, const RecordedStatement& st) {
  // EXPLAIN QUERY PLAN does not execute the statement, so no transaction is needed, even for a
  // write.
  auto rs = conn.Query("EXPLAIN QUERY PLAN " + st.sql, st.args);
  if (!rs.ok()) return rs.TakeError();
  StatementPlan plan;
  for (const auto& row : rs->rows) {
    const std::string detail = CellText(row.back());
    plan.text += detail + "\n";
    const bool scan = detail.rfind("SCAN ", 0) == 0;
    // Other steps, such as a temporary B-tree for sorting, stay in the text but are no table
    // access.
    if (!scan && detail.rfind("SEARCH ", 0) != 0) continue;
    TableAccess a;
    const size_t name = detail.find(' ') + 1;
    // "SEARCH t USING INDEX i (a=?)" gives "t". In a bare "SCAN t" the second find returns npos,
    // and the huge length then takes the rest of the string.
    a.table = detail.substr(name, detail.find(' ', name) - name);
    a.how = scan ? "SCAN" : "SEARCH";
    // The pattern also hits "USING COVERING INDEX i"; the 7 skips " INDEX " itself, and the name
    // runs to the next space or the end.
    if (const size_t at = detail.find(" INDEX "); at != std::string::npos) {
      a.index = detail.substr(at + 7, detail.find(' ', at + 7) - at - 7);
    } else if (detail.find("PRIMARY KEY") != std::string::npos) {
      a.index = "PRIMARY KEY";
    }
    // A scan along an index still visits all its entries, so it counts as full even with an index
    // named. The touched field keeps its -1.
    a.full_scan = scan;
    plan.accesses.push_back(a);
  }
  return plan;
}

}  // namespace

// can_index has no effect on SQLite.
Result<StatementPlan> PlanOf(db::Conn& conn, db::Dialect dialect, const RecordedStatement& st,
                             bool can_index) {
  return dialect == db::Dialect::kSqlite ? SqlitePlan(conn, st)
                                         : ServerPlan(conn, dialect, st, can_index);
}

}  // namespace lr::testing
