// The workbook reader over hand-made archives: sheet lookup through the workbook, shared and
// inline strings, cells placed by reference, the unpacked-size bound; and the sheet readers.
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "internal/service/common/sheet_items.h"
#include "internal/util/xlsx/reader.h"
#include "internal/util/xlsx/writer.h"

namespace lr::xlsx {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

std::string Zip(const Parts& parts) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  for (const auto& [name, text] : parts) {
    void* copy = std::malloc(text.size() + 1);
    std::memcpy(copy, text.data(), text.size());
    zip_file_add(za, name.c_str(), zip_source_buffer(za, copy, text.size(), 1), 0);
  }
  zip_close(za);
  zip_stat_t st;
  zip_source_stat(out, &st);
  std::string bytes(st.size, '\0');
  zip_source_open(out);
  zip_source_read(out, bytes.data(), st.size);
  zip_source_close(out);
  zip_source_free(out);
  return bytes;
}

const char* kWorkbook = R"(<workbook xmlns:r="urn:r"><sheets><sheet name="Other" r:id="rId1"/>)"
                        R"(<sheet name="Sheet1" r:id="rId2"/></sheets></workbook>)";
const char* kRels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
                    R"(<Relationship Id="rId2" Target="/xl/worksheets/data.xml"/></Relationships>)";

TEST(XlsxReaderTest, FindsTheSheetThroughTheWorkbookAndPlacesCells) {
  std::string bytes = Zip({
      {"xl/workbook.xml", kWorkbook},
      {"xl/_rels/workbook.xml.rels", kRels},
      {"xl/sharedStrings.xml",
       R"(<sst><si><t>head</t></si><si><r><t>影</t></r><r><t>片</t></r><rPh><t>ying</t></rPh></si></sst>)"},
      {"xl/worksheets/sheet1.xml",
       R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>wrong</t></is></c></row>)"
       R"(</sheetData></worksheet>)"},
      {"xl/worksheets/data.xml",
       R"(<x:worksheet xmlns:x="urn:x"><x:sheetData>)"
       R"(<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c></x:row>)"
       R"(<x:row r="3"><x:c r="C3" t="inlineStr"><x:is><x:t>c</x:t></x:is></x:c>)"
       R"(<x:c r="B3" t="s"><x:v>1</x:v></x:c><x:c r="E3"><x:v></x:v></x:c></x:row>)"
       R"(<x:row r="4"><x:c><x:v>7</x:v></x:c><x:c><x:v>8</x:v></x:c></x:row>)"
       R"(<x:row r="6"/></x:sheetData></x:worksheet>)"},
  });
  auto wb = Workbook::Open(bytes);
  ASSERT_TRUE(wb.ok()) << wb.error().message();
  auto rows = wb->GetRows("Sheet1");
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  const std::vector<Row> want = {{"head"}, {}, {"", "影片", "c"}, {"7", "8"}};
  EXPECT_EQ(*rows, want);
  EXPECT_FALSE(wb->GetRows("Sheet2").ok());
}

TEST(XlsxReaderTest, RefusesWhatIsNoWorkbookAndArchivesThatInflateTooFar) {
  EXPECT_FALSE(Workbook::Open("not a zip").ok());
  EXPECT_FALSE(Workbook::Open(Zip({{"a.txt", "x"}})).ok());

  // Zeros compress a thousandfold: a small archive whose sheet unpacks past the bound.
  std::string huge =
      "<worksheet><sheetData>" + std::string(kMaxPartBytes, ' ') + "</sheetData></worksheet>";
  std::string bomb = Zip({{"xl/workbook.xml", kWorkbook},
                          {"xl/_rels/workbook.xml.rels", kRels},
                          {"xl/worksheets/data.xml", huge}});
  huge.clear();
  huge.shrink_to_fit();
  ASSERT_LT(bomb.size(), size_t{1} << 20);
  EXPECT_FALSE(Workbook::Open(bomb).ok());

  // The same archive claiming tiny unpacked sizes is still never read whole.
  auto patch32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bomb[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  for (size_t at = 0; at + 30 < bomb.size(); ++at) {
    if (bomb.compare(at, 4, "PK\x01\x02") == 0) patch32(at + 24, 10);
    if (bomb.compare(at, 4, "PK\x03\x04") == 0) patch32(at + 22, 10);
  }
  auto lying = Workbook::Open(bomb);
  if (lying.ok()) {
    EXPECT_FALSE(lying->GetRows("Sheet1").ok());
  }
}

TEST(XlsxReaderTest, ReadsBackWhatTheWriterWrites) {
  const std::vector<Row> rows = {{"序号", "模块", "标签名称"}, {"1", "<&>", ""}, {"", "", "c"}};
  auto bytes = WriteWorkbook("Sheet1", rows);
  ASSERT_TRUE(bytes.ok());
  auto wb = Workbook::Open(*bytes);
  ASSERT_TRUE(wb.ok());
  auto got = wb->GetRows("Sheet1");
  ASSERT_TRUE(got.ok());
  const std::vector<Row> want = {{"序号", "模块", "标签名称"}, {"1", "<&>"}, {"", "", "c"}};
  EXPECT_EQ(*got, want);
}

Workbook SheetOf(const std::vector<Row>& rows) {
  auto bytes = WriteWorkbook("Sheet1", rows);
  EXPECT_TRUE(bytes.ok());
  auto wb = Workbook::Open(*bytes);
  EXPECT_TRUE(wb.ok());
  return std::move(*wb);
}

TEST(SheetItemsTest, TagRowsGiveNameAndModuleOrTheFirstFailure) {
  const std::string n30(30, 'n');
  struct Case {
    std::vector<Row> rows;
    std::vector<std::pair<std::string, int>> want;
    std::string failure;
  };
  const Case cases[] = {
      {{{"h"}}, {}, ""},
      {{{"h"},
        {"x", " 影片 ", "动作"},
        {"x", "角色", ""},
        {"x", "图集"},
        {"x", "\u3000文章\t", n30}},
       {{"动作", 1}, {n30, 3}},
       ""},
      {{{"h"}, {"x", "影片", "a"}, {"x", "未知", "b"}}, {}, "未知的模块：未知"},
      {{{"h"}, {"x", "影片", n30 + "x"}}, {}, "标签名称过长：" + n30 + "x"},
  };
  for (const Case& c : cases) {
    auto tags = service::common::GetTagFromExcel(SheetOf(c.rows));
    if (!c.failure.empty()) {
      ASSERT_FALSE(tags.ok());
      EXPECT_EQ(tags.error().message(), c.failure);
      continue;
    }
    ASSERT_TRUE(tags.ok()) << tags.error().message();
    std::vector<std::pair<std::string, int>> got;
    for (const auto& t : *tags) got.emplace_back(t.tag_name(), t.tag_module());
    EXPECT_EQ(got, c.want);
  }
}

TEST(SheetItemsTest, AreaRowsSkipEmptyOnesAndBoundTheName) {
  const std::string n30 = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "区";
    return s;
  }();
  auto names = service::common::GetAreaFromExcel(
      SheetOf({{"h"}, {"1", " 大陆 "}, {}, {"only A"}, {"2", n30}}));
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(*names, (std::vector<std::string>{"大陆", n30}));
  auto too_long = service::common::GetAreaFromExcel(SheetOf({{"h"}, {"1", n30 + "区"}}));
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().message(), "地区名称过长：" + n30 + "区");

  auto no_sheet = WriteWorkbook("Data", {{"h"}});
  auto wb = Workbook::Open(*no_sheet);
  ASSERT_TRUE(wb.ok());
  auto missing = service::common::GetAreaFromExcel(*wb);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "导入失败！请检查文件表头是否与模板一致。");
}

}  // namespace
}  // namespace lr::xlsx
