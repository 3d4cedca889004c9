#include "internal/util/xlsx/reader.h"

#include <zip.h>

#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <utility>

namespace lr::xlsx {
namespace {

// Element names compared without their namespace prefix.
std::string_view Local(const char* name) {
  std::string_view n(name);
  size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node Child(pugi::xml_node parent, std::string_view local) {
  for (pugi::xml_node c : parent.children()) {
    if (c.type() == pugi::node_element && Local(c.name()) == local) return c;
  }
  return {};
}

// An attribute by local name ("r:id" and "id" alike when asked for "id").
const char* Attr(pugi::xml_node n, std::string_view local) {
  for (pugi::xml_attribute a : n.attributes()) {
    if (Local(a.name()) == local) return a.value();
  }
  return nullptr;
}

// Every text of the <t> elements below n, phonetic runs left out.
void Texts(pugi::xml_node n, std::string* out) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = Local(c.name());
    if (name == "rPh") continue;
    if (name == "t") {
      out->append(c.text().get());
    } else {
      Texts(c, out);
    }
  }
}

// "B12" -> column 1 (from 0); -1 when the reference names no column.
int ColumnOf(std::string_view ref) {
  int col = 0;
  size_t i = 0;
  for (; i < ref.size(); ++i) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
    if (col > 16384) return -1;
  }
  return i == 0 ? -1 : col - 1;
}

}  // namespace

struct Workbook::Impl {
  zip_t* za = nullptr;
  std::string owned;       // the archive's copy, when Open made one
  std::string_view bytes;  // the archive, which libzip reads in place
  mutable uint64_t total_read = 0;
  std::map<std::string, std::string> sheets;  // name -> part path
  std::vector<std::string> shared;

  ~Impl() {
    if (za != nullptr) zip_discard(za);
  }

  Result<std::string> Read(const std::string& name) const {
    zip_file_t* f = zip_fopen(za, name.c_str(), ZIP_FL_NOCASE);
    if (f == nullptr) return Error::Plain("xlsx: no part " + name);
    std::string out;
    char buf[64 * 1024];
    while (true) {
      zip_int64_t n = zip_fread(f, buf, sizeof buf);
      if (n < 0) {
        zip_fclose(f);
        return Error::Plain("xlsx: cannot read " + name);
      }
      if (n == 0) break;
      out.append(buf, static_cast<size_t>(n));
      total_read += static_cast<uint64_t>(n);
      if (out.size() > kMaxPartBytes || total_read > kMaxTotalBytes) {
        zip_fclose(f);
        return Error::Plain("xlsx: " + name + " unpacks beyond the size read");
      }
    }
    zip_fclose(f);
    return out;
  }

  Result<pugi::xml_document*> Parse(const std::string& name, pugi::xml_document* doc) const {
    auto text = Read(name);
    if (!text.ok()) return text.TakeError();
    pugi::xml_parse_result r = doc->load_buffer(text->data(), text->size());
    if (!r) return Error::Plain("xlsx: " + name + ": " + r.description());
    return doc;
  }
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Result<Workbook> Workbook::Open(std::string_view bytes) {
  auto impl = std::make_unique<Impl>();
  impl->owned.assign(bytes.data(), bytes.size());
  impl->bytes = impl->owned;
  return OpenImpl(std::move(impl));
}

Result<Workbook> Workbook::OpenInPlace(std::string_view bytes) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = bytes;
  return OpenImpl(std::move(impl));
}

Result<Workbook> Workbook::OpenImpl(std::unique_ptr<Impl> impl) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &err);
  if (src == nullptr) {
    zip_error_fini(&err);
    return Error::Plain("zip: not a valid zip file");
  }
  impl->za = zip_open_from_source(src, ZIP_RDONLY, &err);
  zip_error_fini(&err);
  if (impl->za == nullptr) {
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
    if (zip_stat_index(impl->za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if ((st.valid & ZIP_STAT_SIZE) == 0) continue;
    declared += st.size;
    if (st.size > kMaxPartBytes || declared > kMaxTotalBytes) {
      return Error::Plain("xlsx: the archive unpacks beyond the size read");
    }
  }

  // Sheet names through the workbook and its relationships.
  pugi::xml_document wb, rels;
  if (auto r = impl->Parse("xl/workbook.xml", &wb); !r.ok()) return r.TakeError();
  std::map<std::string, std::string> targets;
  if (impl->Parse("xl/_rels/workbook.xml.rels", &rels).ok()) {
    for (pugi::xml_node rel : Child(rels, "Relationships").children()) {
      const char* id = Attr(rel, "Id");
      const char* target = Attr(rel, "Target");
      if (id == nullptr || target == nullptr) continue;
      std::string t = target;
      t = t.rfind('/', 0) == 0 ? t.substr(1) : "xl/" + t;
      targets[id] = t;
    }
  }
  int index = 0;
  for (pugi::xml_node s : Child(Child(wb, "workbook"), "sheets").children()) {
    if (s.type() != pugi::node_element || Local(s.name()) != "sheet") continue;
    ++index;
    const char* name = Attr(s, "name");
    if (name == nullptr) continue;
    const char* rid = Attr(s, "id");
    auto t = rid != nullptr ? targets.find(rid) : targets.end();
    impl->sheets.emplace(name, t != targets.end()
                                   ? t->second
                                   : "xl/worksheets/sheet" + std::to_string(index) + ".xml");
  }

  pugi::xml_document sst;
  if (zip_name_locate(impl->za, "xl/sharedStrings.xml", ZIP_FL_NOCASE) >= 0) {
    if (auto r = impl->Parse("xl/sharedStrings.xml", &sst); !r.ok()) return r.TakeError();
    for (pugi::xml_node si : Child(sst, "sst").children()) {
      if (si.type() != pugi::node_element || Local(si.name()) != "si") continue;
      std::string text;
      Texts(si, &text);
      impl->shared.push_back(std::move(text));
    }
  }
  return Workbook(std::move(impl));
}

Result<std::vector<Row>> Workbook::GetRows(std::string_view sheet) const {
  auto it = impl_->sheets.find(std::string(sheet));
  if (it == impl_->sheets.end())
    return Error::Plain("sheet " + std::string(sheet) + " does not exist");
  pugi::xml_document doc;
  if (auto r = impl_->Parse(it->second, &doc); !r.ok()) return r.TakeError();
  std::vector<Row> rows;
  size_t next_row = 0;
  for (pugi::xml_node row : Child(Child(doc, "worksheet"), "sheetData").children()) {
    if (row.type() != pugi::node_element || Local(row.name()) != "row") continue;
    size_t at = next_row;
    if (const char* r = Attr(row, "r"); r != nullptr && *r != '\0') {
      long n = std::strtol(r, nullptr, 10);
      if (n < 1 || n > 1048576) return Error::Plain("xlsx: bad row number");
      at = static_cast<size_t>(n - 1);
    }
    if (at < rows.size()) return Error::Plain("xlsx: rows out of order");
    next_row = at + 1;
    Row cells;
    int next_col = 0;
    for (pugi::xml_node c : row.children()) {
      if (c.type() != pugi::node_element || Local(c.name()) != "c") continue;
      int col = next_col;
      if (const char* ref = Attr(c, "r"); ref != nullptr && *ref != '\0') col = ColumnOf(ref);
      if (col < 0) return Error::Plain("xlsx: bad cell reference");
      next_col = col + 1;
      std::string value;
      const char* type = Attr(c, "t");
      std::string_view t = type != nullptr ? type : "";
      if (t == "inlineStr") {
        Texts(Child(c, "is"), &value);
      } else if (t == "s") {
        std::string_view v = Child(c, "v").text().get();
        char* end = nullptr;
        std::string vs(v);
        unsigned long idx = std::strtoul(vs.c_str(), &end, 10);
        if (vs.empty() || *end != '\0' || idx >= impl_->shared.size()) {
          return Error::Plain("xlsx: bad shared string index");
        }
        value = impl_->shared[idx];
      } else {
        value = Child(c, "v").text().get();
      }
      if (value.empty()) continue;
      if (cells.size() <= static_cast<size_t>(col)) cells.resize(static_cast<size_t>(col) + 1);
      cells[static_cast<size_t>(col)] = std::move(value);
    }
    if (cells.empty()) continue;  // placed only when it holds something
    rows.resize(at);
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace lr::xlsx
