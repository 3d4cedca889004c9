// The row type, column table and member table that a column list makes, against the columns
// written out by hand: the naming rule, a column that names itself, a shared group and every
// attribute, and each column reading and writing its own field.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "internal/model/schema.h"

// A group two lists share.
// clang-format off
#define LR_LIST_TEST_STAMP_COLUMNS(X)                                                              \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate)          \
  X(uint64_t, deleted_at, DeletedAt, "INTEGER", .not_null = true, .soft_delete = true,             \
    .indexes = {{"i_list_test_name", true, 2}, {"i_list_test_site", false, 0}})
// clang-format on

// clang-format off
#define LR_LIST_TEST_COLUMNS(X)                                                                    \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true, .default_value = "'it''s'",                 \
    .indexes = {{"i_list_test_name", true, 10}})                                                   \
  /* named apart from the rule */                                                                  \
  X##_AS(int32_t, delete_at, DeleteAt, "state", "state_json", "Text")                              \
  X(int64_t, site_id, SiteID, "INTEGER", .indexes = {{"i_list_test_site", false, 4}})              \
  LR_LIST_TEST_STAMP_COLUMNS(X)
// clang-format on

namespace lr::model {

LR_MODEL_TABLE(ListTestRow, "t_list_test", "列表测试", LR_LIST_TEST_COLUMNS);

// The split form: a field of the row that is no column.
struct ListTestWithExtra {
  static constexpr const char* kTableName = "t_list_test_extra";
  static constexpr const char* kTableComment = "";

  LR_LIST_TEST_STAMP_COLUMNS(LR_MODEL_FIELD)
  int64_t not_a_column = 0;
};
LR_MODEL_SCHEMA(ListTestWithExtra, LR_LIST_TEST_STAMP_COLUMNS);

namespace {

// One line per column: name, field, JSON name, declared type, value type, then what is set.
std::string DescribeListed(const Column& c) {
  static constexpr const char* kTypes[] = {"int64", "int32", "text", "uint64"};
  std::string out = std::string(c.name) + " " + c.field + " " + c.json_name + " [" + c.sql_type +
                    "] " + kTypes[static_cast<int>(c.type)];
  if (c.size != 0) out += " size=" + std::to_string(c.size);
  if (c.not_null) out += " not-null";
  if (c.default_value != nullptr) out += " default=" + std::string(c.default_value);
  if (c.primary_key) out += " key";
  if (c.auto_time == AutoTime::kCreate) out += " created";
  if (c.auto_time == AutoTime::kUpdate) out += " updated";
  if (c.soft_delete) out += " soft-delete";
  for (const IndexMember& m : c.indexes) {
    if (m.name == nullptr) continue;
    out += std::string(" ") + m.name + (m.unique ? "/unique/" : "/") + std::to_string(m.priority);
  }
  return out;
}

std::vector<std::string> DescribeListed(const TableInfo& t) {
  std::vector<std::string> out;
  for (const Column& c : t.columns) out.push_back(DescribeListed(c));
  return out;
}

const std::vector<std::string> kListTestStamps = {
    "f_created_at CreatedAt created_at [] int64 not-null created",
    "f_deleted_at DeletedAt deleted_at [INTEGER] uint64 not-null soft-delete "
    "i_list_test_name/unique/2 i_list_test_site/0",
};

TEST(ModelColumnListTest, MadeTableEqualsTheHandWrittenOne) {
  const TableInfo& t = TableOf<ListTestRow>();
  EXPECT_STREQ(t.name, "t_list_test");
  EXPECT_STREQ(t.comment, "列表测试");
  std::vector<std::string> expected = {
      "f_id ID id [] int64 not-null key",
      "f_name Name name [TEXT] text not-null default='it''s' i_list_test_name/unique/10",
      "state DeleteAt state_json [Text] int32",
      "f_site_id SiteID site_id [INTEGER] int64 i_list_test_site/4",
  };
  expected.insert(expected.end(), kListTestStamps.begin(), kListTestStamps.end());
  EXPECT_EQ(DescribeListed(t), expected);
  EXPECT_EQ(t.PrimaryKeyColumn(), 0);
  EXPECT_EQ(t.SoftDeleteColumn(), 5);
}

TEST(ModelColumnListTest, EachColumnReadsAndWritesItsOwnField) {
  ListTestRow row;
  const TableInfo& t = TableOf<ListTestRow>();
  for (size_t i = 0; i < t.columns.size(); ++i) EXPECT_TRUE(IsZero(row, i)) << t.columns[i].name;

  // Distinct values, so that a member table out of step with the columns shows.
  const std::vector<db::Value> values = {db::Value(int64_t{11}), db::Value(std::string("n")),
                                         db::Value(int64_t{33}), db::Value(int64_t{44}),
                                         db::Value(int64_t{55}), db::Value(int64_t{66})};
  ASSERT_EQ(values.size(), t.columns.size());
  for (size_t i = 0; i < values.size(); ++i) SetValue(row, i, values[i]);
  EXPECT_EQ(row.id, 11);
  EXPECT_EQ(row.name, "n");
  EXPECT_EQ(row.delete_at, 33);
  EXPECT_EQ(row.site_id, 44);
  EXPECT_EQ(row.created_at, 55);
  EXPECT_EQ(row.deleted_at, 66u);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(GetValue(row, i), values[i]) << i;

  // The fields stand in column order, so designated initialisers follow the column list.
  const ListTestRow made{.id = 1, .name = "a", .delete_at = 2, .deleted_at = 3};
  EXPECT_EQ(made.site_id, 0);
  EXPECT_EQ(made.delete_at, 2);
}

TEST(ModelColumnListTest, SplitFormKeepsItsExtraFieldOutOfTheColumns) {
  const TableInfo& t = TableOf<ListTestWithExtra>();
  EXPECT_STREQ(t.name, "t_list_test_extra");
  EXPECT_EQ(DescribeListed(t), kListTestStamps);
  ListTestWithExtra row;
  row.not_a_column = 9;
  SetValue(row, 1, db::Value(int64_t{7}));
  EXPECT_EQ(row.deleted_at, 7u);
  EXPECT_EQ(row.not_a_column, 9);
}

}  // namespace
}  // namespace lr::model
