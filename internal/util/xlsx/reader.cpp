/*
 * Opens an XLSX archive with libzip and turns one sheet into rows of text. Opening first adds up
 * the sizes the archive declares, then reads the workbook part for the sheet names, its
 * relationships for their part paths, and the shared strings, which must be in place before a
 * sheet can be read. Each part is streamed through an XML handler by one function, which also
 * counts the bytes really unpacked. That count belongs to the workbook, so later sheet reads add
 * to what opening used.
 */
#include "internal/util/xlsx/reader.h"

#include <zip.h>

#include <cstring>
#include <map>
#include <utility>

namespace lr::xlsx {
namespace {

// Sheets and relationships a workbook part may name.
constexpr size_t kMaxSheets = 4096;

// Relationships > Relationship: id -> target part.
class RelsHandler final : public XmlHandler {
 public:
  explicit RelsHandler(std::map<std::string, std::string>* out) : out_(out) {}
  Error Start(std::string_view name, std::span<const XmlAttr> attrs) override {
    // The depth is raised for elements that are skipped too, since End lowers it for each one.
    if (++depth_ != 2 || name != "Relationship") return {};
    const std::string* id = Attr(attrs, "Id");
    const std::string* target = Attr(attrs, "Target");
    // An entry lacking either attribute is skipped. A target starting with a slash counts from the
    // archive root, any other from "xl/": "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml".
    if (id == nullptr || target == nullptr) return {};
    if (out_->size() >= kMaxSheets) return OverBudget("too many relationships");
    (*out_)[*id] = target->rfind('/', 0) == 0 ? target->substr(1) : "xl/" + *target;
    return {};
  }
  Error End(std::string_view) override {
    --depth_;
    return {};
  }
  Error Text(std::string_view) override { return {}; }

 private:
  std::map<std::string, std::string>* out_;
  size_t depth_ = 0;
};

// workbook > sheets > sheet: name and relationship id, in order.
class WorkbookHandler final : public XmlHandler {
 public:
  struct Sheet {
    std::string name, rid;
    // Tell a missing attribute from an empty one.
    bool named = false, has_rid = false;
  };
  Error Start(std::string_view name, std::span<const XmlAttr> attrs) override {
    ++depth_;
    if (depth_ == 1) root_ = name == "workbook";
    // Only the first "sheets" list directly under the workbook root counts.
    if (depth_ == 2 && root_ && name == "sheets" && !sheets_done_) in_sheets_ = true;
    if (depth_ != 3 || !in_sheets_ || name != "sheet") return {};
    if (sheets.size() >= kMaxSheets) return OverBudget("too many sheets");
    Sheet& s = sheets.emplace_back();
    if (const std::string* n = Attr(attrs, "name")) s.name = *n, s.named = true;
    if (const std::string* id = Attr(attrs, "id")) s.rid = *id, s.has_rid = true;
    return {};
  }
  Error End(std::string_view) override {
    if (depth_ == 2 && in_sheets_) in_sheets_ = false, sheets_done_ = true;
    --depth_;
    return {};
  }
  Error Text(std::string_view) override { return {}; }
  std::vector<Sheet> sheets;

 private:
  size_t depth_ = 0;
  bool root_ = false, in_sheets_ = false, sheets_done_ = false;
};

}  // namespace

struct Workbook::Impl {
  zip_t* za = nullptr;
  std::string owned;       // the archive's copy, when Open made one
  // Views owned after Open, or the caller's memory after OpenInPlace. Impl stays at one heap
  // address, so moving the Workbook does not disturb the view.
  std::string_view bytes;  // the archive, which libzip reads in place
  Budget budget;
  // Mutable because GetRows is const yet its reading counts; reading the same sheet twice counts
  // twice.
  mutable uint64_t total_read = 0;
  std::map<std::string, std::string> sheets;  // name -> part path
  std::vector<std::string> shared;
  size_t shared_bytes = 0;

  ~Impl() {
    // Closes the archive without writing. This runs before the members are destroyed, so the bytes
    // libzip reads are still there.
    if (za != nullptr) zip_discard(za);
  }

  // Streams the part through the handler, unpacking it a chunk at a time.
  Error Stream(const std::string& name, XmlHandler* handler) const {
    zip_file_t* f = zip_fopen(za, name.c_str(), ZIP_FL_NOCASE);
    if (f == nullptr) return Error::Plain("xlsx: no part " + name);
    uint64_t part_read = 0;
    XmlSource source = [&](char* buf, size_t cap) -> Result<size_t> {
      // Returns 0 at the end of the part.
      const zip_int64_t n = zip_fread(f, buf, cap);
      if (n < 0) return Error::Plain("xlsx: cannot read " + name);
      part_read += static_cast<uint64_t>(n);
      total_read += static_cast<uint64_t>(n);
      // Checked after each chunk is unpacked but before the XML reader sees it, so a part can pass
      // the bound by one chunk at most.
      if (part_read > kMaxPartBytes || total_read > kMaxTotalBytes) {
        return OverBudget(name + " unpacks beyond the size read");
      }
      return static_cast<size_t>(n);
    };
    Error err = ReadXml(source, handler);
    zip_fclose(f);
    // The part's name is added to ordinary failures only: a new error would lose the mark that
    // IsOverBudget looks for.
    if (err && !IsOverBudget(err)) return Error::Plain("xlsx: " + name + ": " + err.message());
    return err;
  }
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, as unique_ptr needs in order to delete it.
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Result<Workbook> Workbook::Open(std::string_view bytes, const Budget& budget) {
  auto impl = std::make_unique<Impl>();
  impl->budget = budget;
  impl->owned.assign(bytes.data(), bytes.size());
  impl->bytes = impl->owned;
  return OpenImpl(std::move(impl));
}

Result<Workbook> Workbook::OpenInPlace(std::string_view bytes, const Budget& budget) {
  auto impl = std::make_unique<Impl>();
  impl->budget = budget;
  impl->bytes = bytes;
  return OpenImpl(std::move(impl));
}

Result<Workbook> Workbook::OpenImpl(std::unique_ptr<Impl> impl) {
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to free the buffer, which stays with Impl or the caller.
  zip_source_t* src = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &err);
  if (src == nullptr) {
    zip_error_fini(&err);
    return Error::Plain("zip: not a valid zip file");
  }
  impl->za = zip_open_from_source(src, ZIP_RDONLY, &err);
  zip_error_fini(&err);
  if (impl->za == nullptr) {
    // Once opened, the archive owns the source; after a failed open it must still be freed here.
    zip_source_free(src);
    return Error::Plain("zip: not a valid zip file");
  }

  // An archive that says it unpacks beyond the bound is no workbook; one that lies about it is
  // caught while its parts are read.
  uint64_t declared = 0;
  zip_int64_t entries = zip_get_num_entries(impl->za, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Entries that state no size are passed over, as the count kept while streaming covers them.
    if (zip_stat_index(impl->za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if ((st.valid & ZIP_STAT_SIZE) == 0) continue;
    declared += st.size;
    if (st.size > kMaxPartBytes || declared > kMaxTotalBytes) {
      return OverBudget("the archive unpacks beyond the size read");
    }
  }

  // Sheet names through the workbook and its relationships.
  WorkbookHandler wb;
  if (Error e = impl->Stream("xl/workbook.xml", &wb)) return e;
  std::map<std::string, std::string> targets;
  if (zip_name_locate(impl->za, "xl/_rels/workbook.xml.rels", ZIP_FL_NOCASE) >= 0) {
    RelsHandler rels(&targets);
    Error e = impl->Stream("xl/_rels/workbook.xml.rels", &rels);
    // An excess still fails the opening, while any other trouble with the relationships is
    // tolerated.
    if (IsOverBudget(e)) return e;
    if (e) targets.clear();  // unreadable relationships: the sheets' default parts
  }
  int index = 0;
  for (const WorkbookHandler::Sheet& s : wb.sheets) {
    // Unnamed sheets are counted too, so that a third sheet falls back to "sheet3.xml" even when
    // the second has no name.
    ++index;
    if (!s.named) continue;
    auto t = s.has_rid ? targets.find(s.rid) : targets.end();
    // emplace keeps the first sheet of a repeated name.
    impl->sheets.emplace(s.name, t != targets.end()
                                     ? t->second
                                     : "xl/worksheets/sheet" + std::to_string(index) + ".xml");
  }

  if (zip_name_locate(impl->za, "xl/sharedStrings.xml", ZIP_FL_NOCASE) >= 0) {
    SharedStringsHandler sst(impl->budget, &impl->shared);
    if (Error e = impl->Stream("xl/sharedStrings.xml", &sst)) return e;
    // Handed to the sheet handler on each read along with the strings themselves.
    impl->shared_bytes = sst.text_bytes();
  }
  return Workbook(std::move(impl));
}

Result<std::vector<Row>> Workbook::GetRows(std::string_view sheet) const {
  // Names must match exactly, letter case included.
  auto it = impl_->sheets.find(std::string(sheet));
  if (it == impl_->sheets.end())
    return Error::Plain("sheet " + std::string(sheet) + " does not exist");
  std::vector<Row> rows;
  SheetHandler handler(impl_->budget, impl_->shared, impl_->shared_bytes, &rows);
  if (Error e = impl_->Stream(it->second, &handler)) return e;
  return rows;
}

}  // namespace lr::xlsx
