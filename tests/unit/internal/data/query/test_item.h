// A small table of the tests' own, with every habit the layer must honour: a declared default
// on an integer and a text column, creation and update stamps, soft delete and a unique index
// that leads with the deletion time.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/schema.h"

namespace lr::model {

// A new object has status 0 and an empty note, which differ from the column defaults of 1 and
// 'none'.
struct TestItem {
  static constexpr const char* kTableName = "t_test_item";

  int64_t id = 0;
  std::string name;
  int32_t status = 0;
  int64_t hits = 0;
  std::string note;
  int64_t site_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // 0 marks a live row; another value is the deletion time, which is why tests delete by setting 5
  // or 7.
  uint64_t deleted_at = 0;
};

template <>
struct Schema<TestItem> {
  // A column's position here is its index in kMembers and in the Col calls of TestItemDesc, so
  // inserting or moving one means changing all three. The unique index i_uq_test_name covers
  // f_deleted_at, then f_name: two live rows, both at 0, cannot share a name, while a deleted row
  // leaves its name free for a new one. Text defaults carry their own SQL quotes, as in 'none'.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_uq_test_name", true, 4}}},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "1"},
      {.name = "f_hits",
       .field = "Hits",
       .json_name = "hits",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_note",
       .field = "Note",
       .json_name = "note",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .default_value = "'none'"},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
      {.name = "f_updated_at",
       .field = "UpdatedAt",
       .json_name = "updated_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kUpdate},
      {.name = "f_deleted_at",
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_uq_test_name", true, 2}}},
  };
  // Must follow the order of kColumns. Several members share a type, such as hits and site_id, so
  // types alone would not reveal a swap.
  static constexpr Member<TestItem> kMembers[] = {
      &TestItem::id,         &TestItem::name,       &TestItem::status,
      &TestItem::hits,       &TestItem::note,       &TestItem::site_id,
      &TestItem::created_at, &TestItem::updated_at, &TestItem::deleted_at};
  static constexpr TableInfo kTable{TestItem::kTableName, "", kColumns};
};

// Checked while compiling, so a mismatch it detects stops the build before a test can run.
static_assert(SchemaMatchesRow<TestItem>());

}  // namespace lr::model

namespace lr::query {

using TestItemDo = TableDo<model::TestItem>;

// The inherited constructors still run the initialisers below, and the base is complete by then,
// so Col can be called from them.
class TestItemDesc final : public Descriptor<model::TestItem, TestItemDesc> {
 public:
  using Descriptor::Descriptor;

  // The number is the position in kColumns and the type has to suit that column: Col<4>() is
  // f_note, hence text, and Col<8>() is f_deleted_at, the one unsigned column.
  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int32_t> Status = Col<2>();
  Column<int64_t> Hits = Col<3>();
  Column<std::string> Note = Col<4>();
  Column<int64_t> SiteID = Col<5>();
  Column<int64_t> CreatedAt = Col<6>();
  Column<int64_t> UpdatedAt = Col<7>();
  Column<uint64_t> DeletedAt = Col<8>();
};

}  // namespace lr::query
