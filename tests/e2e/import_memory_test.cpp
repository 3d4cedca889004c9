// What a spreadsheet import costs the real binary: a small workbook whose sheet unpacks into
// millions of cells or rows is refused at the first excess of the import's budget with a message
// an operator can read, and the server's peak resident memory grows by a bounded amount, not by
// what the sheet stands for.
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/multipart.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Far below the gigabyte the empty-cell sheet took when its tree was built whole, and above
// what the upload, the rows of the budget and a busy allocator need.
constexpr int64_t kMaxGrowthKiB = 64 << 10;

const std::string kOverBudget = "表格内容超出导入上限：最多读取20000行、200000个单元格";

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

// A workbook whose Sheet1 holds the given sheetData content after a header row.
std::string SheetWorkbook(const std::string& rows) {
  std::string sheet =
      R"(<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>h</t></is></c></row>)" + rows +
      "</sheetData></worksheet>";
  return Zip(
      {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="Sheet1"/></sheets></workbook>)"},
       {"xl/worksheets/sheet1.xml", sheet}});
}

std::string Repeat(const std::string& piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

struct ImportCase {
  std::string what, path, workbook;
};

void MeasureImport(const ImportCase& c) {
  SCOPED_TRACE(c.what);
  Workdir dir;
  ServerConfig cfg;
  cfg.timeout = 60;
  ServerProcess server = ServerProcess::Start(dir, cfg);
  const std::string token = MakeOperatorToken(dir);
  auto upload = [&](const std::string& bytes) {
    HttpRequest req =
        MultipartRequest("POST", server.base_url() + c.path,
                         {{"file", "t.xlsx", bytes}, {"site_id", "", "5"}}, kFormBoundary);
    req.headers.push_back(Bearer(token));
    req.timeout_seconds = 60;
    return server.Do(req);
  };
  // A small import first, so that what the route sets up once is in place.
  ASSERT_EQ(upload(SheetWorkbook("")).status, 200);
  const int64_t before = ResidentKiB(server.pid());
  ASSERT_GT(before, 0);
  HttpResponse res = upload(c.workbook);
  ASSERT_EQ(res.error, "");
  EXPECT_EQ(res.status, 400);
  EXPECT_EQ(res.body, PlainFailure(400, "REQUEST_PARAMETER_ERROR", kOverBudget));
  const int64_t peak = PeakResidentKiB(server.pid());
  EXPECT_LE(peak - before, kMaxGrowthKiB)
      << "upload " << (c.workbook.size() >> 10) << " KiB, resident before " << before
      << " KiB, peak " << peak << " KiB";
  // Nothing of a refused sheet is stored.
  EXPECT_EQ(MainDbText(dir, "SELECT COUNT(*) FROM t_tag"), "0");
  EXPECT_EQ(MainDbText(dir, "SELECT COUNT(*) FROM t_video_area"), "0");
}

TEST(ImportMemoryTest, ASheetOfMillionsOfEmptyCellsIsRefusedAtABoundedCost) {
  // 60 MiB of empty cells in one row, a zip of some tens of KiB.
  const std::string bomb = SheetWorkbook("<row>" + Repeat("<c/>", (60u << 20) / 4) + "</row>");
  ASSERT_LT(bomb.size(), size_t{1} << 20);
  MeasureImport({"empty cells, tags", "/v1/tag/batchadd", bomb});
  MeasureImport({"empty cells, areas", "/v1/video/area/batchadd", bomb});
}

TEST(ImportMemoryTest, ASheetOfTooManyRowsIsRefusedAtABoundedCost) {
  // 400,000 rows that would each be a tag, a zip of a few MiB.
  const std::string rows = SheetWorkbook(Repeat(
      R"(<row><c/><c t="inlineStr"><is><t>影片</t></is></c><c t="inlineStr"><is><t>标签</t></is></c></row>)",
      400000));
  ASSERT_LT(rows.size(), size_t{8} << 20);
  MeasureImport({"many rows, tags", "/v1/tag/batchadd", rows});
  // A single row far down stands for as many rows.
  MeasureImport({"one far row, areas", "/v1/video/area/batchadd",
                 SheetWorkbook(R"(<row r="1000000"><c r="B1000000"><v>1</v></c></row>)")});
}

TEST(ImportMemoryTest, ASheetAtTheBudgetIsImportedWhole) {
  // The header and 19,999 tags fill the 20,000 rows an import reads.
  std::string rows;
  for (int i = 0; i < 19999; ++i) {
    rows += R"(<row><c/><c t="inlineStr"><is><t>影片</t></is></c><c t="inlineStr"><is><t>标签)" +
            std::to_string(i) + "</t></is></c></row>";
  }
  Workdir dir;
  ServerConfig cfg;
  cfg.timeout = 60;
  ServerProcess server = ServerProcess::Start(dir, cfg);
  HttpRequest req = MultipartRequest(
      "POST", server.base_url() + "/v1/tag/batchadd",
      {{"file", "t.xlsx", SheetWorkbook(rows)}, {"site_id", "", "5"}}, kFormBoundary);
  req.headers.push_back(Bearer(MakeOperatorToken(dir)));
  req.timeout_seconds = 60;
  HttpResponse res = server.Do(req);
  EXPECT_EQ(res.status, 200) << res.error << res.body;
  EXPECT_EQ(res.body, "{}");
  EXPECT_EQ(MainDbText(dir, "SELECT COUNT(*) FROM t_tag WHERE f_site_id = 5"), "19999");
}

}  // namespace
}  // namespace lr::e2e
