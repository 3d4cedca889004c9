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

// Checks the workbook reader on archives built in memory, and the tag and area readers that work
// on its rows. Zip packs named parts into an archive; SheetBook and Data wrap a piece of sheet
// markup into the smallest workbook, while SheetOf goes through the real writer. Opening reads the
// shared strings, and a sheet's own markup is judged only when GetRows is called, so tests expect
// some failures at the first step and others at the second.
std::string Zip(const Parts& parts) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  // Closing the archive gives up its reference to the source. This extra one keeps the buffer
  // alive so that the finished bytes can be read back, and zip_source_free releases it at the end.
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  for (const auto& [name, text] : parts) {
    // libzip reads the data only in zip_close, so each part needs memory that lasts until then;
    // the final 1 passed to zip_source_buffer makes libzip free it. The extra byte keeps malloc
    // from being asked for zero bytes when a part is empty.
    void* copy = std::malloc(text.size() + 1);
    std::memcpy(copy, text.data(), text.size());
    zip_file_add(za, name.c_str(), zip_source_buffer(za, copy, text.size(), 1), 0);
  }
  // The archive is written into the source here, so the size and the bytes can be asked for only
  // afterwards.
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

// Sheet1 is listed second and leads through rId2 to data.xml. A reader that took the first sheet,
// or guessed sheet1.xml from the name, would return the text "wrong".
const char* kWorkbook = R"(<workbook xmlns:r="urn:r"><sheets><sheet name="Other" r:id="rId1"/>)"
                        R"(<sheet name="Sheet1" r:id="rId2"/></sheets></workbook>)";
// One target is relative to the xl folder and the other starts at the archive root; both forms
// have to resolve.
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
  // Row 2 is missing from the markup and comes back empty, so indexes still match row numbers. C3
  // stands before B3 but is placed by its reference, and A3 is filled in. The empty E3 and the
  // empty row 6 are trailing and dropped. Cells without a reference follow one another from column
  // A, and the phonetic text "ying" is not part of the string.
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
  // Makes sure that the input really is small, under 1 MiB, so that the refusal below comes from
  // the unpacked size and not from the archive's own.
  ASSERT_LT(bomb.size(), size_t{1} << 20);
  auto inflated = Workbook::Open(bomb);
  ASSERT_FALSE(inflated.ok());
  EXPECT_TRUE(IsOverBudget(inflated.error()));

  // The same archive claiming tiny unpacked sizes is still never read whole.
  auto patch32 = [&](size_t at, uint32_t v) {
    // Zip headers store their numbers in little-endian order, lowest byte first.
    for (int i = 0; i < 4; ++i) bomb[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // The unpacked size is at offset 24 of a central directory header and at offset 22 of a local
  // one; both are set to 10 so that they agree. Stopping 30 bytes before the end keeps the four
  // written bytes, at most up to at + 27, inside the string.
  for (size_t at = 0; at + 30 < bomb.size(); ++at) {
    if (bomb.compare(at, 4, "PK\x01\x02") == 0) patch32(at + 24, 10);
    if (bomb.compare(at, 4, "PK\x03\x04") == 0) patch32(at + 22, 10);
  }
  auto lying = Workbook::Open(bomb);
  // Either step may refuse the false sizes; what must not happen is that both succeed.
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
  // Not an exact round trip: the empty cell that ends the second row is lost, while the leading
  // ones of the third are kept because they place "c" in its column. Callers must expect rows
  // shorter than the header.
  const std::vector<Row> want = {{"序号", "模块", "标签名称"}, {"1", "<&>"}, {"", "", "c"}};
  EXPECT_EQ(*got, want);
}

// A workbook whose Sheet1 is the given sheet part, with an optional shared-string part.
std::string SheetBook(const std::string& sheet, const std::string& shared = "") {
  // The sheet has no relationship id and the archive no relationships part, so the tests using
  // this also depend on Sheet1 being found at xl/worksheets/sheet1.xml without them.
  Parts parts = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="Sheet1"/></sheets></workbook>)"},
      {"xl/worksheets/sheet1.xml", sheet}};
  if (!shared.empty()) parts.emplace_back("xl/sharedStrings.xml", shared);
  return Zip(parts);
}

std::string Data(const std::string& rows) {
  return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

TEST(XlsxReaderTest, ReadsTheMarkupASheetMayHoldAsItStreams) {
  // A byte-order mark, a declaration, comments, CDATA, references and quoted ">" in values.
  const std::string sheet =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->"
      "<worksheet a='x>y'><sheetData>"
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&lt;&amp;&gt;&quot;&apos;&#20320;&#x597D;</t></is></c>)"
      R"(<c r="B1" t="inlineStr"><is><t><![CDATA[<b>&amp;]]></t></is></c>)"
      R"(<c r="C1" t="s"><v>1</v></c></row>)"
      // A long text crosses the reader's chunks.
      R"(<row r="2"><c r="A2" t="inlineStr"><is><t>)" +
      std::string(200000, 'q') + R"(</t></is></c></row></sheetData></worksheet>)";
  auto wb = Workbook::Open(
      SheetBook(sheet, "<sst><si><t>a</t></si><si><t xml:space=\"preserve\"> b </t></si></sst>"));
  ASSERT_TRUE(wb.ok()) << wb.error().message();
  auto rows = wb->GetRows("Sheet1");
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  // References are resolved in ordinary text, decimal 20320 and hexadecimal 597D giving 你好, but
  // "&amp;" inside CDATA stays as written. Index 1 picks the second shared string, with its outer
  // spaces kept.
  const std::vector<Row> want = {{"<&>\"'你好", "<b>&amp;", " b "}, {std::string(200000, 'q')}};
  EXPECT_EQ(*rows, want);

  // What is no well-formed XML is unreadable, and not over the budget.
  for (const std::string& bad : std::vector<std::string>{
           Data("<row><c><v>1</v></row>"),
           Data("<row><c><v>&bogus;</v></c></row>"),
           "<!DOCTYPE worksheet [<!ENTITY a \"b\">]>" + Data(""),
           Data("<row><c><v>1</v></c></row>").substr(0, 40),
           Data("<row r=1/>"),
       }) {
    SCOPED_TRACE(bad);
    auto open = Workbook::Open(SheetBook(bad));
    // Opening succeeds because the sheet's markup is not parsed yet; the error belongs to GetRows.
    ASSERT_TRUE(open.ok());
    auto got = open->GetRows("Sheet1");
    ASSERT_FALSE(got.ok());
    EXPECT_FALSE(IsOverBudget(got.error())) << got.error().message();
  }
}

TEST(XlsxReaderTest, StopsAtTheFirstExcessOfTheBudget) {
  // Small enough to reach each bound with a few tags. A count equal to its bound is still allowed;
  // one more is refused.
  const Budget small{.rows = 3, .cells = 4, .text_bytes = 10};
  const std::string cell = R"(<c t="inlineStr"><is><t>x</t></is></c>)";
  struct Case {
    std::string what, sheet, shared;
    bool over;
  };
  // Rows are counted by number, so a single row with r="4" is past a bound of 3. Empty cells
  // count, and they add up over rows: 2 + 3 is past 4. Shared text counts at each use: six bytes
  // used twice make 12, past 10, although the string is stored once.
  const Case cases[] = {
      {"rows at the budget", Data("<row/><row/><row>" + cell + "</row>"), "", false},
      {"a row past it", Data("<row/><row/><row/><row/>"), "", true},
      {"a row numbered past it", Data(R"(<row r="4"/>)"), "", true},
      {"cells at the budget", Data("<row><c/><c/><c/>" + cell + "</row>"), "", false},
      {"empty cells past it", Data("<row><c/><c/><c/><c/><c/></row>"), "", true},
      {"cells past it over rows", Data("<row><c/><c/></row><row><c/><c/><c/></row>"), "", true},
      {"text past it", Data(R"(<row><c t="inlineStr"><is><t>12345678901</t></is></c></row>)"), "",
       true},
      {"shared texts past it", Data(R"(<row><c t="s"><v>0</v></c><c t="s"><v>0</v></c></row>)"),
       "<sst><si><t>123456</t></si></sst>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto wb = Workbook::Open(SheetBook(c.sheet, c.shared), small);
    // The shared text of six bytes fits the budget by itself, so each of these workbooks opens and
    // the excess appears only while rows are read.
    ASSERT_TRUE(wb.ok()) << wb.error().message();
    auto rows = wb->GetRows("Sheet1");
    if (!c.over) {
      EXPECT_TRUE(rows.ok()) << rows.error().message();
      continue;
    }
    ASSERT_FALSE(rows.ok());
    EXPECT_TRUE(IsOverBudget(rows.error())) << rows.error().message();
  }
  // Too many shared strings already fail the opening.
  auto shared = Workbook::Open(
      SheetBook(Data(""), "<sst>" + std::string("<si/><si/><si/><si/><si/>") + "</sst>"), small);
  // The five strings are empty, so it is their number and not their text that exceeds the budget.
  ASSERT_FALSE(shared.ok());
  EXPECT_TRUE(IsOverBudget(shared.error()));
}

Workbook SheetOf(const std::vector<Row>& rows) {
  auto bytes = WriteWorkbook("Sheet1", rows);
  EXPECT_TRUE(bytes.ok());
  auto wb = Workbook::Open(*bytes);
  EXPECT_TRUE(wb.ok());
  // The archive bytes end with this function, so a Workbook has to own whatever GetRows needs
  // later.
  return std::move(*wb);
}

TEST(SheetItemsTest, TagRowsGiveNameAndModuleOrTheFirstFailure) {
  const std::string n30(30, 'n');
  struct Case {
    std::vector<Row> rows;
    std::vector<std::pair<std::string, int>> want;
    std::string failure;
  };
  // The first row is a header and is skipped. Column B names the module and column C the tag;
  // spaces around the module, the ideographic space and tabs included, are trimmed. A row with an
  // empty or missing tag name is passed over without an error. An unknown module or a name of 31
  // characters fails the whole sheet, so the good row before it is not returned either.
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
  // Thirty characters of three bytes each in UTF-8, 90 bytes in all. That this is accepted and one
  // more character refused shows that the bound counts characters, not bytes.
  const std::string n30 = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "区";
    return s;
  }();
  // The name is taken from column B and trimmed. The empty row and the row with only column A are
  // skipped.
  auto names = service::common::GetAreaFromExcel(
      SheetOf({{"h"}, {"1", " 大陆 "}, {}, {"only A"}, {"2", n30}}));
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(*names, (std::vector<std::string>{"大陆", n30}));
  auto too_long = service::common::GetAreaFromExcel(SheetOf({{"h"}, {"1", n30 + "区"}}));
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().message(), "地区名称过长：" + n30 + "区");

  // The workbook is valid but has no Sheet1. The reader's own error is replaced by a fixed text
  // that asks the user to compare the file with the template.
  auto no_sheet = WriteWorkbook("Data", {{"h"}});
  auto wb = Workbook::Open(*no_sheet);
  ASSERT_TRUE(wb.ok());
  auto missing = service::common::GetAreaFromExcel(*wb);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "导入失败！请检查文件表头是否与模板一致。");
}

}  // namespace
}  // namespace lr::xlsx
