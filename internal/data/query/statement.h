// The statement tree of one table query object: everything the building operations added. A
// renderer turns it into SQL text for one dialect; values stay outside the text as parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/data/query/expr.h"

namespace lr::query {

struct Assign {
  ColumnRef column;
  NodePtr value;
};

// Conflict handling of an insert: skip the row, or update columns from the row that was refused.
struct OnConflict {
  std::vector<ColumnRef> columns;  // conflict target; empty: any conflict
  bool do_nothing = false;
  bool update_all = false;          // every written column but the key and the creation time
  std::vector<Assign> assignments;  // these columns take the given values
};

// An inner join.
struct JoinClause {
  Qualifier table;  // empty for a derived table
  Qualifier alias;
  std::shared_ptr<const Statement> derived;
  std::vector<NodePtr> on;
};

struct OrderItem {
  NodePtr expr;
  bool desc = false;
};

struct Statement {
  const model::TableInfo* table = nullptr;
  Qualifier table_name;  // the schema's name unless overridden
  Qualifier alias;

  std::vector<NodePtr> select;
  bool distinct = false;
  std::vector<JoinClause> joins;
  std::vector<WhereEntry> where;
  std::vector<NodePtr> group;
  std::vector<OrderItem> order;
  std::optional<int64_t> limit;
  std::optional<int64_t> offset;
  bool unscoped = false;
  bool joins_lead = false;           // the joined tables lead; this one is reached by its key
  const char* lead_index = nullptr;  // with joins_lead or by_key: the key is read in this index
  bool by_key = false;               // reached by its primary key alone, joined or not
  bool for_update = false;           // a read that write-locks the rows it returns
  std::vector<const model::Column*> omit;
  // A derived table made of these statements' rows one after the other (UNION ALL), each with its
  // own order and limit; the rest of this statement is then empty.
  std::vector<std::shared_ptr<const Statement>> union_all;
  std::shared_ptr<const OnConflict> conflict;
  bool debug = false;

  // The first refused addition; a statement that carries one is never sent.
  std::shared_ptr<const std::string> failure;

  void Fail(std::string text) {
    if (!failure) failure = std::make_shared<const std::string>(std::move(text));
  }
  // The name columns of this table are qualified by: the alias, else the table name.
  std::string_view qualifier() const { return alias.empty() ? table_name.view() : alias.view(); }
  bool SoftDeleted() const { return table && table->SoftDeleteColumn() >= 0; }
};

}  // namespace lr::query
