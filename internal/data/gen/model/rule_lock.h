#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One row per rule that spans requests and must hold across server processes. A transaction
// that checks and then changes what a rule guards first updates the rule's row, so on every
// engine such transactions run one after the other. The server's own bookkeeping: never listed
// to operators nor backed up.
struct RuleLock {
  static constexpr const char* kTableName = "t_rule_lock";
  static constexpr const char* kTableComment = "规则锁";

  std::string name;
  int64_t serial = 0;  // how often the lock was taken
};

template <>
struct Schema<RuleLock> {
  static constexpr Column kColumns[] = {
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .primary_key = true},
      {.name = "f_serial",
       .field = "Serial",
       .json_name = "serial",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .default_value = "0"},
  };
  static constexpr Member<RuleLock> kMembers[] = {&RuleLock::name, &RuleLock::serial};
  static constexpr TableInfo kTable{RuleLock::kTableName, RuleLock::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<RuleLock>());

}  // namespace lr::model
