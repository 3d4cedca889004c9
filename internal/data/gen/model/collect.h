/*
 * Describes t_collect, the list of sources that films are harvested from. A Collect row holds
 * where a source is and how it is read, the site it belongs to, and its state. Two further fields
 * record which process holds the source for a harvest and until when, so the hold is kept in the
 * database row and not just in that process's memory. Schema<Collect> lists 22 columns and their
 * members in the same order, and declares no index on them.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A collection source: a seed site or outside address that films are harvested from.
struct Collect {
  static constexpr const char* kTableName = "t_collect";
  // Means "collection table", in the sense of gathering data.
  static constexpr const char* kTableComment = "采集表";

  int64_t id = 0;
  std::string name;
  int32_t resource_type = 0;
  std::string video_resource_type;
  int32_t content_type = 0;
  // Marked not_null, while seed_key and other_param beside it are not. A new object still holds
  // empty text, so not_null alone does not show that an address was given.
  std::string collect_addr;
  std::string seed_key;
  std::string other_param;
  int32_t data_handing = 0;
  // A new object holds 0, but the column declares "2" as its default. Code that builds a row and
  // means 2 cannot rely on the member's initial value.
  int32_t interface_type = 0;
  int64_t site_id = 0;
  // Kept as text beside site_id; the schema does not link the two, so a site renamed elsewhere
  // does not by itself change it.
  std::string site_name;
  int32_t status = 0;
  int32_t order = 0;
  std::string category_bind;
  // Has no auto_time mark and is not marked not_null; a new object holds 0, the same value as an
  // explicitly stored zero.
  int64_t collect_time = 0;
  std::string res_description;
  // The process whose operator's harvest holds the source at 3, and the Unix second its hold
  // lapses unless that process renews it.
  std::string harvest_holder;
  // Compared with the clock in whole seconds: a value of 1700000060 read at 1700000000 leaves the
  // holder 60 seconds. The initial 0 lies in 1970, so a row that was never held reads as already
  // lapsed. The column is not_null with default "0", which keeps that meaning for rows written
  // without the field.
  int64_t harvest_lease_until = 0;
  // Filled through the kCreate mark on its column, while updated_at has kUpdate. Neither is the
  // harvest time, which has its own field, collect_time.
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // Unsigned, to agree with kUint64 in the column marked soft_delete; the other times in this row
  // are signed, so a direct comparison mixes signedness.
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Collect> {
  // The value type and the SQL type are given separately in each entry, and neither is worked out
  // from the other. A change to a member's C++ type therefore means looking at both, as well as at
  // default_value, which is written as text even for numbers, as in "2" for f_interface_type.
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
       .not_null = true},
      {.name = "f_resource_type",
       .field = "ResourceType",
       .json_name = "resource_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_video_resource_type",
       .field = "VideoResourceType",
       .json_name = "video_resource_type",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_content_type",
       .field = "ContentType",
       .json_name = "content_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_collect_addr",
       .field = "CollectAddr",
       .json_name = "collect_addr",
       .sql_type = "INTEGER",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_seed_key",
       .field = "SeedKey",
       .json_name = "seed_key",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_other_param",
       .field = "OtherParam",
       .json_name = "other_param",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_data_handing",
       .field = "DataHanding",
       .json_name = "data_handing",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_interface_type",
       .field = "InterfaceType",
       .json_name = "interface_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .default_value = "2"},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_site_name",
       .field = "SiteName",
       .json_name = "site_name",
       .sql_type = "TEXTe",
       .type = ValueType::kText},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_order",
       .field = "Order",
       .json_name = "order",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_category_bind",
       .field = "CategoryBind",
       .json_name = "category_bind",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_collect_time",
       .field = "CollectTime",
       .json_name = "collect_time",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_res_description",
       .field = "ResDescription",
       .json_name = "res_description",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_harvest_holder",
       .field = "HarvestHolder",
       .json_name = "harvest_holder",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_harvest_lease_until",
       .field = "HarvestLeaseUntil",
       .json_name = "harvest_lease_until",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .default_value = "0"},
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
       .soft_delete = true},
  };
  // The two hold fields are entries 18 and 19, between res_description and created_at, in the same
  // places as f_harvest_holder and f_harvest_lease_until in kColumns. A field added at the end of
  // the struct still has to be listed here at its column's position, since the order in the struct
  // plays no part in the pairing.
  static constexpr Member<Collect> kMembers[] = {&Collect::id,
                                                 &Collect::name,
                                                 &Collect::resource_type,
                                                 &Collect::video_resource_type,
                                                 &Collect::content_type,
                                                 &Collect::collect_addr,
                                                 &Collect::seed_key,
                                                 &Collect::other_param,
                                                 &Collect::data_handing,
                                                 &Collect::interface_type,
                                                 &Collect::site_id,
                                                 &Collect::site_name,
                                                 &Collect::status,
                                                 &Collect::order,
                                                 &Collect::category_bind,
                                                 &Collect::collect_time,
                                                 &Collect::res_description,
                                                 &Collect::harvest_holder,
                                                 &Collect::harvest_lease_until,
                                                 &Collect::created_at,
                                                 &Collect::updated_at,
                                                 &Collect::deleted_at};
  // Built from the constants of Collect and the column list; kMembers is not passed, so code that
  // needs values as well as descriptions has to read it from Schema<Collect> itself.
  static constexpr TableInfo kTable{Collect::kTableName, Collect::kTableComment, kColumns};
};

// Evaluated wherever the header is included, so a rejected pair of lists shows up as a compile
// error and not as values read into the wrong fields at run time.
static_assert(SchemaMatchesRow<Collect>());

}  // namespace lr::model
