// Writes the two import template workbooks (tag.xlsx, area.xlsx) into the given folder.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "internal/util/xlsx/writer.h"

// Exits with 2 on wrong usage and 1 on the first workbook that fails; one written before it stays
// in the folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  struct Template {
    const char* name;
    std::vector<std::vector<std::string>> rows;
  };
  // Each sheet has a heading row and one sample row.
  const Template templates[] = {
      {"tag.xlsx",
       {{"序号", "模块（影片/图集/文章/影人/角色）", "标签名称"}, {"1", "影片", "动作"}}},
      {"area.xlsx", {{"序号", "地区名称"}, {"1", "大陆"}}},
  };
  for (const Template& t : templates) {
    auto bytes = lr::xlsx::WriteWorkbook("Sheet1", t.rows);
    if (!bytes.ok()) {
      std::fprintf(stderr, "%s: %s\n", t.name, bytes.error().message().c_str());
      return 1;
    }
    std::ofstream out(folder + "/" + t.name, std::ios::binary | std::ios::trunc);
    out << *bytes;
    // A failed open or write leaves the stream in a failed state, and flushing brings out errors
    // on buffered bytes, so this one test covers all three steps.
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write\n", t.name);
      return 1;
    }
  }
  return 0;
}
