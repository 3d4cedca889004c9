/*
 * Ties the struct for a t_collect_detail row to a compile-time description of its columns, so that
 * generic code can handle rows without naming their fields. The Schema specialization holds two
 * parallel lists: kColumns describes the columns and kMembers points at the struct fields that
 * store them, so position 7 is data_type in both. kTable bundles the table name, its comment and
 * the columns. Nothing here runs or keeps changing state, and an assertion at the end tests the
 * pairing during compilation.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One film handled in a harvest run. Three columns carry no prefix.
struct CollectDetail {
  static constexpr const char* kTableName = "t_collect_detail";
  // Chinese for "collection detail table".
  static constexpr const char* kTableComment = "采集详情表";

  int64_t id = 0;
  // log_id and resource_name are indexed apart, under i_cd_log_id and i_cd_name, not as one
  // combined index.
  int64_t log_id = 0;
  std::string resource_name;
  std::string category;
  std::string sub_category;
  // The JSON name is site_category, without the id that the column name has; site_sub_category_id
  // follows the same pattern.
  int64_t site_category_id = 0;
  int64_t site_sub_category_id = 0;
  // data_type, status and remark are the unprefixed columns, so an SQL name cannot be formed by
  // putting f_ before the field name.
  int32_t data_type = 0;
  // A fresh object holds 0, while the column declares a default of 1.
  int32_t status = 0;
  std::string remark;
  int64_t created_at = 0;
};

template <>
struct Schema<CollectDetail> {
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_log_id",
       .field = "LogID",
       .json_name = "log_id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_cd_log_id", false, 0}}},
      {.name = "f_resource_name",
       .field = "ResourceName",
       .json_name = "resource_name",
       .sql_type = "",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_cd_name", false, 0}}},
      {.name = "f_category",
       .field = "Category",
       .json_name = "category",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_sub_category",
       .field = "SubCategory",
       .json_name = "sub_category",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_site_category_id",
       .field = "SiteCategoryId",
       .json_name = "site_category",
       .sql_type = "",
       .type = ValueType::kInt64},
      {.name = "f_site_sub_category_id",
       .field = "SiteSubCategoryId",
       .json_name = "site_sub_category",
       .sql_type = "",
       .type = ValueType::kInt64},
      {.name = "data_type",
       .field = "DataType",
       .json_name = "data_type",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "1"},
      {.name = "remark",
       .field = "Remark",
       .json_name = "remark",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
  };
  // Position is the only link to kColumns, so a new field goes at the same place in both lists.
  static constexpr Member<CollectDetail> kMembers[] = {&CollectDetail::id,
                                                       &CollectDetail::log_id,
                                                       &CollectDetail::resource_name,
                                                       &CollectDetail::category,
                                                       &CollectDetail::sub_category,
                                                       &CollectDetail::site_category_id,
                                                       &CollectDetail::site_sub_category_id,
                                                       &CollectDetail::data_type,
                                                       &CollectDetail::status,
                                                       &CollectDetail::remark,
                                                       &CollectDetail::created_at};
  static constexpr TableInfo kTable{CollectDetail::kTableName, CollectDetail::kTableComment,
                                    kColumns};
};

// The build stops here if SchemaMatchesRow does not hold, so change the struct and its schema
// together.
static_assert(SchemaMatchesRow<CollectDetail>());

}  // namespace lr::model
