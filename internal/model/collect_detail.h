#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One film handled in a harvest run. Three columns carry no prefix.
// clang-format off
#define LR_COLLECT_DETAIL_COLUMNS(X)                                                               \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, log_id, LogID, "", .not_null = true, .indexes = {{"i_cd_log_id", false, 0}})          \
  X(std::string, resource_name, ResourceName, "", .not_null = true,                                \
    .indexes = {{"i_cd_name", false, 0}})                                                          \
  X(std::string, category, Category, "")                                                           \
  X(std::string, sub_category, SubCategory, "")                                                    \
  X##_AS(int64_t, site_category_id, SiteCategoryId, "f_site_category_id", "site_category", "")     \
  X##_AS(int64_t, site_sub_category_id, SiteSubCategoryId, "f_site_sub_category_id",               \
         "site_sub_category", "")                                                                  \
  X##_AS(int32_t, data_type, DataType, "data_type", "data_type", "", .not_null = true)             \
  X##_AS(int32_t, status, Status, "status", "status", "", .not_null = true, .default_value = "1")  \
  X##_AS(std::string, remark, Remark, "remark", "remark", "")                                      \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate)
// clang-format on
LR_MODEL_TABLE(CollectDetail, "t_collect_detail", "采集详情表", LR_COLLECT_DETAIL_COLUMNS);

}  // namespace lr::model
