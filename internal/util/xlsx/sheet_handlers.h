// What the streaming reader makes of the shared-string table and of a worksheet, counted
// against the workbook's budget as they stream.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "internal/util/xlsx/budget.h"
#include "internal/util/xlsx/xml_stream.h"

namespace lr::xlsx {

using Row = std::vector<std::string>;

// sst > si: the texts of the <t> elements of each entry, phonetic runs left out.
class SharedStringsHandler final : public XmlHandler {
 public:
  SharedStringsHandler(const Budget& budget, std::vector<std::string>* out)
      : budget_(budget), out_(out) {}
  Error Start(std::string_view name, std::span<const XmlAttr> attrs) override;
  Error End(std::string_view name) override;
  Error Text(std::string_view text) override;
  size_t text_bytes() const { return bytes_; }

 private:
  const Budget& budget_;
  std::vector<std::string>* out_;
  size_t depth_ = 0;
  size_t si_depth_ = 0;   // depth of the open <si>, 0 when none
  size_t rph_depth_ = 0;  // depth of the open <rPh>, 0 when none
  size_t t_depth_ = 0;    // depth of the open <t> that is read, 0 when none
  size_t bytes_ = 0;
};

// worksheet > sheetData > row > c: each row's cell texts from column A up to its last
// non-empty cell, rows the sheet skips empty, trailing empty rows left out.
class SheetHandler final : public XmlHandler {
 public:
  SheetHandler(const Budget& budget, const std::vector<std::string>& shared, size_t shared_bytes,
               std::vector<Row>* out)
      : budget_(budget), shared_(shared), bytes_(shared_bytes), out_(out) {}
  Error Start(std::string_view name, std::span<const XmlAttr> attrs) override;
  Error End(std::string_view name) override;
  Error Text(std::string_view text) override;

 private:
  Error EndCell();

  const Budget& budget_;
  const std::vector<std::string>& shared_;
  size_t bytes_;  // texts kept so far, the shared strings' included
  std::vector<Row>* out_;
  size_t depth_ = 0;
  bool in_data_ = false;  // inside the first sheetData of the worksheet
  bool data_done_ = false;
  bool in_row_ = false;
  size_t row_at_ = 0;  // the open row's index (from 0)
  size_t next_row_ = 0;
  Row cells_;
  int next_col_ = 0;
  size_t cells_seen_ = 0;
  // The open cell.
  bool in_cell_ = false;
  int col_ = 0;
  enum class Kind { kValue, kShared, kInline } kind_ = Kind::kValue;
  bool v_seen_ = false;    // its first <v> has ended: later ones are not read
  size_t read_depth_ = 0;  // depth of the open <v> or inline <t> that is read, 0 when none
  size_t is_depth_ = 0;    // depth of the open <is>
  size_t rph_depth_ = 0;   // depth of an open <rPh> in the inline string
  std::string value_;
};

}  // namespace lr::xlsx
