// The template styles the embedded editor offers: one per entry of the style folder, read
// afresh on every call and passed through unread.
#pragma once

#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"

namespace lr::biz {

// The style folder under the working folder.
inline constexpr char kTemplateStyleDir[] = "./share/file/template_style";

struct TemplateStyle {
  std::string style_name;  // the entry's name without its last extension
  std::string style_img;   // the cover among the embedded images
  std::string style_data;  // the file's whole text; empty when it cannot be read
};

// Every entry of dir, files and folders alike, in name order. A folder that cannot be read
// answers 500 "SYSTEM_ERROR"; an entry that cannot be read is listed with no text. Both are
// written to the operations log.
Result<std::vector<TemplateStyle>> ReadTemplateStyles(const Ctx& ctx, const std::string& dir);

}  // namespace lr::biz
