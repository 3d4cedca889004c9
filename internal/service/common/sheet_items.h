// The items of the tag and area import workbooks: "Sheet1", a header row, then one item a row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "internal/util/xlsx/reader.h"
#include "lumenreel/v1/content/tag/tag.pb.h"

namespace lr::service::common {

inline constexpr size_t kMaxImportNameRunes = 30;

// What an operator reads when the upload is no workbook, or its sheet exceeds what an import
// reads (xlsx::Budget).
inline constexpr const char* kNotAWorkbook = "文件不是有效的xlsx表格，请按模板填写后上传";
std::string ImportOverBudgetMessage();

// White space at both ends removed, Unicode spaces included.
std::string TrimSpace(std::string_view s);

// Column B the module name, column C the tag name; rows without a name are skipped.
Result<std::vector<::api::duvevi_vovi::v1::content::tag::SimpleTag>> GetTagFromExcel(
    const xlsx::Workbook& wb);

// Column B the area name; rows without one are skipped.
Result<std::vector<std::string>> GetAreaFromExcel(const xlsx::Workbook& wb);

}  // namespace lr::service::common
