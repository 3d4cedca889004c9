/*
 * Turns the rows of a workbook's Sheet1 into tags or area names. Both readers skip the first row
 * as the header, trim cells with TrimSpace and pass over rows that are too short or have no name.
 * The first bad row ends the import with a request error, so a caller gets the whole list or none
 * of it. Duplicate names are kept, in sheet order.
 */
#include "internal/service/common/sheet_items.h"

#include "common/base/ctx.h"
#include "common/log/log.h"
#include "common/text/utf8.h"
#include "internal/constant/tables.h"
#include "internal/xerror/xerror.h"

namespace lr::service::common {
namespace {

constexpr const char* kBadLayout = "导入失败！请检查文件表头是否与模板一致。";

// Any failure other than an exceeded budget is answered as a layout mismatch; the real cause
// appears only in the line the callers log first.
Error RowsFailure(const Error& failed) {
  if (xlsx::IsOverBudget(failed))
    return xerror::RequestParamErr.ErrWithMsg(ImportOverBudgetMessage());
  return xerror::RequestParamErr.ErrWithMsg(kBadLayout);
}

}  // namespace

std::string ImportOverBudgetMessage() {
  // The figures shown are those of a default Budget, so the message follows a change of its
  // defaults.
  const xlsx::Budget budget;
  return "表格内容超出导入上限：最多读取" + std::to_string(budget.rows) + "行、" +
         std::to_string(budget.cells) + "个单元格";
}

std::string TrimSpace(std::string_view s) {
  size_t begin = 0, end = s.size();
  // Forward over leading spaces.
  while (begin < end) {
    text::Rune r = text::DecodeRune(s, begin);
    if (!text::IsSpace(r.value)) break;
    begin += r.size;
  }
  // The end of the last code point that is no space.
  size_t last_end = begin;
  // Decoding runs forwards, so the end is found by passing over the rest of the text: for " a b "
  // begin is 1 and last_end moves to 2, then 4, giving "a b". Text of spaces alone gives an empty
  // string.
  for (size_t at = begin; at < end;) {
    text::Rune r = text::DecodeRune(s, at);
    at += r.size;
    if (!text::IsSpace(r.value)) last_end = at;
  }
  return std::string(s.substr(begin, last_end - begin));
}

Result<std::vector<::api::duvevi_vovi::v1::content::tag::SimpleTag>> GetTagFromExcel(
    const xlsx::Workbook& wb) {
  auto rows = wb.GetRows("Sheet1");
  if (!rows.ok()) {
    log::Warn(Ctx::Background(), "msg",
              "GetTagFromExcel err: GetRows err: " + rows.error().message());
    return RowsFailure(rows.error());
  }
  std::vector<::api::duvevi_vovi::v1::content::tag::SimpleTag> tags;
  for (size_t i = 1; i < rows->size(); ++i) {
    const xlsx::Row& row = (*rows)[i];
    if (row.size() < 3) continue;
    std::string name = TrimSpace(row[2]);
    if (name.empty()) continue;
    if (text::RuneCount(name) > kMaxImportNameRunes) {
      return xerror::RequestParamErr.ErrWithMsg("标签名称过长：" + name);
    }
    // Looked up after the name check, so a row without a name is skipped even if its module is
    // unknown.
    std::string module = TrimSpace(row[1]);
    auto it = constant::ModuleValue().find(module);
    if (it == constant::ModuleValue().end()) {
      return xerror::RequestParamErr.ErrWithMsg("未知的模块：" + module);
    }
    auto& tag = tags.emplace_back();
    tag.set_tag_name(name);
    tag.set_tag_module(it->second);
  }
  return tags;
}

Result<std::vector<std::string>> GetAreaFromExcel(const xlsx::Workbook& wb) {
  auto rows = wb.GetRows("Sheet1");
  if (!rows.ok()) {
    log::Warn(Ctx::Background(), "msg", "GetAreaFromExcel err", "err", rows.error());
    return RowsFailure(rows.error());
  }
  std::vector<std::string> names;
  for (size_t i = 1; i < rows->size(); ++i) {
    const xlsx::Row& row = (*rows)[i];
    if (row.size() < 2) continue;
    std::string name = TrimSpace(row[1]);
    if (name.empty()) continue;
    // Counted in code points, so a Chinese character counts as one, not as its three bytes.
    if (text::RuneCount(name) > kMaxImportNameRunes) {
      return xerror::RequestParamErr.ErrWithMsg("地区名称过长：" + name);
    }
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace lr::service::common
