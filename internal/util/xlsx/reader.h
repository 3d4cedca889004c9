// Reading the rows of one sheet of an XLSX workbook (a zip of XML parts). The shared strings and
// the sheet are read as they unpack, counted against a budget (budget.h); the unpacked size of
// every part read is bounded too. Past a bound the failure is marked over the budget.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "internal/util/xlsx/budget.h"
#include "internal/util/xlsx/sheet_handlers.h"

namespace lr::xlsx {

inline constexpr uint64_t kMaxPartBytes = 64ull << 20;    // one unpacked XML part
inline constexpr uint64_t kMaxTotalBytes = 256ull << 20;  // every part read, together

class Workbook {
 public:
  ~Workbook();
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;

  // Fails when the bytes are no zip archive or hold no readable workbook part.
  static Result<Workbook> Open(std::string_view bytes, const Budget& budget = {});
  // The same without a copy: the bytes must stay valid while the workbook is used.
  static Result<Workbook> OpenInPlace(std::string_view bytes, const Budget& budget = {});

  // The rows of the named sheet from the first row on, each the cell texts from column A up to
  // its last non-empty cell; rows the sheet skips are empty, trailing empty rows left out.
  // Fails when no sheet has that name or the sheet cannot be read.
  Result<std::vector<Row>> GetRows(std::string_view sheet) const;

 private:
  struct Impl;
  explicit Workbook(std::unique_ptr<Impl> impl);
  static Result<Workbook> OpenImpl(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace lr::xlsx
