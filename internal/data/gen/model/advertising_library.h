/*
 * Maps rows of t_advertising_library to a plain C++ struct and describes the table in constants
 * built at compile time. AdvertisingLibrary carries the values of one row; its Schema
 * specialization pairs a list of column descriptions with a list of member pointers, so generic
 * code can reach a value without naming its field. The two lists correspond by position, and the
 * assertion at the end stops the build if SchemaMatchesRow rejects them.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A library of advertisements.
struct AdvertisingLibrary {
  static constexpr const char* kTableName = "t_advertising_library";
  // Means "advertising library table"; kTable passes it on as the table's comment.
  static constexpr const char* kTableComment = "广告库表";

  int64_t id = 0;
  std::string name;
  // A new object starts at 0, while the column declares "1" as its default. The two are set
  // separately, so changing one leaves the other as it was.
  int32_t icon_type = 0;
  std::string icon_url;
  std::string intro;
  int32_t order = 0;
  int32_t status = 0;
  std::string create_user;
  int64_t create_id = 0;
  // Spelled differently by layer: the column is f_carousel_adv_duration and the JSON key
  // carousel_adv_duration, but the schema's field name is CarouselAdvDurationdvDuration. It starts
  // at 0 here, against a column default of "5".
  int32_t carousel_adv_durationdv_duration = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<AdvertisingLibrary> {
  // Designators must follow the order in which Column declares its fields, or the entry does not
  // compile; fields left out keep Column's own defaults.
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
       .indexes = {{"i_advlib_name", false, 0}}},
      {.name = "f_icon_type",
       .field = "IconType",
       .json_name = "icon_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "1"},
      {.name = "f_icon_url",
       .field = "IconUrl",
       .json_name = "icon_url",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_intro",
       .field = "Intro",
       .json_name = "intro",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_order",
       .field = "Order",
       .json_name = "order",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_create_user",
       .field = "CreateUser",
       .json_name = "create_user",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_create_id",
       .field = "CreateID",
       .json_name = "create_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_carousel_adv_duration",
       .field = "CarouselAdvDurationdvDuration",
       .json_name = "carousel_adv_duration",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .default_value = "5"},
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
  // A member pointer carries no column name, so position is the link: the tenth entry here belongs
  // to the tenth column, f_carousel_adv_duration.
  static constexpr Member<AdvertisingLibrary> kMembers[] = {
      &AdvertisingLibrary::id,         &AdvertisingLibrary::name,
      &AdvertisingLibrary::icon_type,  &AdvertisingLibrary::icon_url,
      &AdvertisingLibrary::intro,      &AdvertisingLibrary::order,
      &AdvertisingLibrary::status,     &AdvertisingLibrary::create_user,
      &AdvertisingLibrary::create_id,  &AdvertisingLibrary::carousel_adv_durationdv_duration,
      &AdvertisingLibrary::created_at, &AdvertisingLibrary::updated_at,
      &AdvertisingLibrary::deleted_at};
  static constexpr TableInfo kTable{AdvertisingLibrary::kTableName,
                                    AdvertisingLibrary::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<AdvertisingLibrary>());

}  // namespace lr::model
