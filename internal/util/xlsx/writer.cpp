/*
 * Builds a one-sheet XLSX archive in memory and returns its bytes. WriteWorkbook first composes
 * the sheet XML, using Escape for texts and ColumnName for cell references, then puts it beside
 * the fixed package parts and hands them all to libzip. The archive goes into a buffer source that
 * is read back after zip_close, so that source must outlive the archive handle. A short read
 * counts as a failure, so partial bytes are not returned.
 */
#include "internal/util/xlsx/writer.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace lr::xlsx {
namespace {

// The quote is replaced as well because the sheet name lands inside a quoted attribute. Other
// bytes are copied one by one, which leaves multi-byte UTF-8 sequences intact.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Takes a column index from 0 and works in base 26 without a zero digit, hence the increment first
// and the "- 1" in each step. Index 25 becomes 26 and gives "Z"; index 26 becomes 27, gives "A",
// leaves 1, and gives a second "A" in front: "AA".
std::string ColumnName(size_t col) {
  std::string name;
  ++col;
  while (col > 0) {
    name.insert(name.begin(), static_cast<char>('A' + (col - 1) % 26));
    col = (col - 1) / 26;
  }
  return name;
}

}  // namespace

Result<std::string> WriteWorkbook(const std::string& sheet_name,
                                  const std::vector<std::vector<std::string>>& rows) {
  std::string sheet =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string n = std::to_string(r + 1);
    sheet += "<row r=\"" + n + "\">";
    for (size_t c = 0; c < rows[r].size(); ++c) {
      // A skipped cell leaves no gap to fill, since each written cell names its own place: {"x",
      // "", "y"} in the first row gives A1 and C1.
      if (rows[r][c].empty()) continue;
      sheet += "<c r=\"" + ColumnName(c) + n + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
               Escape(rows[r][c]) + "</t></is></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";

  // The parts refer to each other by name: the root relationships lead to xl/workbook.xml, whose
  // sheet uses rId1, which the workbook's relationships resolve to worksheets/sheet1.xml. Renaming
  // a part means changing its content type override and its relationship target too.
  const std::pair<const char*, std::string> parts[] = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
       R"(</Relationships>)"},
      {"xl/workbook.xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
       R"(<sheets><sheet name=")" +
           Escape(sheet_name) + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml", sheet},
  };

  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_error_fini(&err);
  if (out == nullptr) return Error::Plain("xlsx: cannot make an archive");
  // The archive takes over one reference to the source and drops it when closed or discarded. This
  // second one keeps the written bytes alive for reading back.
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  if (za == nullptr) {
    zip_source_free(out);
    return Error::Plain("xlsx: cannot make an archive");
  }
  for (const auto& [name, text] : parts) {
    // The extra byte keeps the request above zero, so null can only mean that memory ran out.
    void* copy = std::malloc(text.size() + 1);
    if (copy == nullptr) {
      zip_discard(za);
      zip_source_free(out);
      return Error::Plain("xlsx: out of memory");
    }
    std::memcpy(copy, text.data(), text.size());
    // The last argument makes the source own the copy and release it with free, which is why it
    // comes from malloc.
    zip_source_t* s = zip_source_buffer(za, copy, text.size(), 1);
    if (s == nullptr || zip_file_add(za, name, s, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive owns the source only after a successful add. Until then it is freed here, and
      // the copy with it; without a source the copy is freed directly.
      if (s != nullptr)
        zip_source_free(s);
      else
        std::free(copy);
      zip_discard(za);
      zip_source_free(out);
      return Error::Plain("xlsx: cannot add " + std::string(name));
    }
  }
  if (zip_close(za) != 0) {
    // A failed zip_close leaves the handle open, so it still has to be discarded.
    zip_discard(za);
    zip_source_free(out);
    return Error::Plain("xlsx: cannot write the archive");
  }
  std::string bytes;
  zip_stat_t st;
  if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
    bytes.resize(static_cast<size_t>(st.size));
    zip_int64_t n = zip_source_read(out, bytes.data(), st.size);
    zip_source_close(out);
    // Clearing sends a failed or short read to the error below.
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) bytes.clear();
  }
  zip_source_free(out);
  if (bytes.empty()) return Error::Plain("xlsx: cannot read the archive back");
  return bytes;
}

}  // namespace lr::xlsx
