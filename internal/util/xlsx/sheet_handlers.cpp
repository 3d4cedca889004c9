/*
 * Turns XML events into shared strings and sheet rows without building a tree. Both handlers track
 * the current depth and remember the depth at which an element of interest opened, with 0 for
 * none, so its closing tag is known by depth alone. A cell's text is gathered first and resolved
 * when the cell ends; a row is placed when the row ends. Limits are checked before anything is
 * stored, and the first failure is returned to the XML reader.
 */
#include "internal/util/xlsx/sheet_handlers.h"

#include <cstdlib>

namespace lr::xlsx {
namespace {

// "B12" -> column 1 (from 0); -1 when the reference names no column.
int ColumnOf(std::string_view ref) {
  int col = 0;
  size_t i = 0;
  for (; i < ref.size(); ++i) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    // Letters are base-26 digits from 1 to 26: "AA" is 1 * 26 + 1 = 27, so column 26.
    col = col * 26 + (c - 'A' + 1);
    // The widest sheet ends at column XFD, the 16384th; stopping here also keeps a long run of
    // letters from overflowing.
    if (col > 16384) return -1;
  }
  return i == 0 ? -1 : col - 1;
}

}  // namespace

Error SharedStringsHandler::Start(std::string_view name, std::span<const XmlAttr>) {
  ++depth_;
  if (depth_ == 2 && name == "si") {
    if (out_->size() >= budget_.cells) return OverBudget("too many shared strings");
    // Added even if no text follows, because cells refer to strings by position.
    out_->emplace_back();
    si_depth_ = depth_;
  } else if (si_depth_ != 0 && rph_depth_ == 0 && name == "rPh") {
    // Text under "rPh" is a reading aid, not part of the string, so it is left out.
    rph_depth_ = depth_;
  } else if (si_depth_ != 0 && rph_depth_ == 0 && t_depth_ == 0 && name == "t") {
    t_depth_ = depth_;
  }
  return {};
}

Error SharedStringsHandler::End(std::string_view) {
  // The marks are compared before the depth drops, while it is still that of the closing element.
  if (depth_ == t_depth_) t_depth_ = 0;
  if (depth_ == rph_depth_) rph_depth_ = 0;
  if (depth_ == si_depth_) si_depth_ = 0;
  --depth_;
  return {};
}

Error SharedStringsHandler::Text(std::string_view text) {
  if (t_depth_ == 0 || depth_ != t_depth_) return {};
  bytes_ += text.size();
  if (bytes_ > budget_.text_bytes) return OverBudget("shared strings too long");
  out_->back().append(text);
  return {};
}

Error SheetHandler::Start(std::string_view name, std::span<const XmlAttr> attrs) {
  ++depth_;
  if (depth_ == 2 && name == "sheetData" && !data_done_) {
    in_data_ = true;
  } else if (in_data_ && depth_ == 3 && name == "row") {
    size_t at = next_row_;
    if (const std::string* r = Attr(attrs, "r"); r != nullptr && !r->empty()) {
      const long n = std::strtol(r->c_str(), nullptr, 10);
      if (n < 1 || n > 1048576) return Error::Plain("xlsx: bad row number");
      // Rows are numbered from 1 in the sheet; one without a number follows the row before it.
      at = static_cast<size_t>(n - 1);
    }
    // Guarantees that placing this row later only lengthens the list.
    if (at < out_->size()) return Error::Plain("xlsx: rows out of order");
    if (at >= budget_.rows) return OverBudget("more rows than the budget");
    next_row_ = at + 1;
    row_at_ = at;
    in_row_ = true;
    cells_.clear();
    next_col_ = 0;
  } else if (in_row_ && depth_ == 4 && name == "c") {
    if (++cells_seen_ > budget_.cells) return OverBudget("more cells than the budget");
    col_ = next_col_;
    if (const std::string* ref = Attr(attrs, "r"); ref != nullptr && !ref->empty()) {
      col_ = ColumnOf(*ref);
    }
    if (col_ < 0) return Error::Plain("xlsx: bad cell reference");
    // A cell without a reference takes the column right of the previous cell.
    next_col_ = col_ + 1;
    const std::string* type = Attr(attrs, "t");
    kind_ = type == nullptr        ? Kind::kValue
            : *type == "inlineStr" ? Kind::kInline
            : *type == "s"         ? Kind::kShared
                                   : Kind::kValue;
    in_cell_ = true;
    v_seen_ = false;
    read_depth_ = is_depth_ = rph_depth_ = 0;
    value_.clear();
  } else if (in_cell_ && depth_ == 5) {
    if (kind_ == Kind::kInline) {
      // Inline text sits in "is", every other kind in "v"; only the first one in a cell is read.
      if (name == "is" && !v_seen_) is_depth_ = depth_;
    } else if (name == "v" && !v_seen_) {
      read_depth_ = depth_;
    }
  } else if (is_depth_ != 0 && depth_ > is_depth_ && rph_depth_ == 0 && read_depth_ == 0) {
    if (name == "rPh") rph_depth_ = depth_;
    if (name == "t") read_depth_ = depth_;
  }
  return {};
}

Error SheetHandler::Text(std::string_view text) {
  if (read_depth_ == 0 || depth_ != read_depth_) return {};
  // Bounds a single value while it grows, before EndCell adds it to the running total.
  if (value_.size() + text.size() > budget_.text_bytes) return OverBudget("cell text too long");
  value_.append(text);
  return {};
}

Error SheetHandler::EndCell() {
  in_cell_ = false;
  if (kind_ == Kind::kShared) {
    char* end = nullptr;
    const unsigned long idx = std::strtoul(value_.c_str(), &end, 10);
    // The whole text must be a number within the list, so "12x" is refused as well.
    if (value_.empty() || *end != '\0' || idx >= shared_.size()) {
      return Error::Plain("xlsx: bad shared string index");
    }
    // A copy, so a string shared by many cells counts against the text budget at each use.
    value_ = shared_[idx];
  }
  // Leaves before the row is widened, so empty cells at its end add no columns.
  if (value_.empty()) return {};
  bytes_ += value_.size();
  if (bytes_ > budget_.text_bytes) return OverBudget("cell texts too long");
  const auto col = static_cast<size_t>(col_);
  // Fills skipped columns with empty texts: A1 followed by D1 gives four cells.
  if (cells_.size() <= col) cells_.resize(col + 1);
  cells_[col] = std::move(value_);
  value_.clear();
  return {};
}

Error SheetHandler::End(std::string_view) {
  Error failed;
  if (depth_ == read_depth_) {
    read_depth_ = 0;
    // Inline text may come in several "t" runs, so it is finished only when "is" closes.
    if (kind_ != Kind::kInline) v_seen_ = true;
  } else if (depth_ == rph_depth_) {
    rph_depth_ = 0;
  } else if (depth_ == is_depth_) {
    is_depth_ = 0;
    v_seen_ = true;
  } else if (in_cell_ && depth_ == 4) {
    failed = EndCell();
  } else if (in_row_ && depth_ == 3) {
    in_row_ = false;
    if (!cells_.empty()) {  // placed only when it holds something
      // Adds empty rows for the gap: with one row placed and row 4 next, row_at_ is 3, so two are
      // added and this one becomes the fourth.
      out_->resize(row_at_);
      out_->push_back(std::move(cells_));
      cells_.clear();
    }
  } else if (in_data_ && depth_ == 2) {
    in_data_ = false;
    // A second "sheetData" is ignored from here on.
    data_done_ = true;
  }
  --depth_;
  return failed;
}

}  // namespace lr::xlsx
