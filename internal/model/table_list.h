// The ordered lists of tables: the 36 of the main database, in the order they are created,
// and the two of the backup catalogue.
#pragma once

#include <span>
#include <string_view>

#include "internal/model/schema.h"

namespace lr::model {

// What every main table answers: its name and the comment operators see for it.
class Models {
 public:
  constexpr explicit Models(const TableInfo& table) : table_(&table) {}

  constexpr std::string_view TableName() const { return table_->name; }
  constexpr std::string_view TableComment() const { return table_->comment; }
  constexpr const TableInfo& Table() const { return *table_; }

 private:
  const TableInfo* table_;
};

// The 36 main tables in creation order.
std::span<const TableInfo* const> TableList();

// The main tables as Models, in the same order.
std::span<const Models> ModelsList();

// The backup catalogue's tables: t_back_table, then t_back_info.
std::span<const TableInfo* const> BackupTableList();

// The server's own bookkeeping in the main database, created after the main tables: the rule
// locks. Not among the 36, so never listed to operators nor backed up.
std::span<const TableInfo* const> InternalTableList();

}  // namespace lr::model
