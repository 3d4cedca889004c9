/*
 * Turns one table's schema into the text of its C++ descriptor header, by string building alone
 * and with no file access. DescriptorHeader gets the class names from RowTypeName and the model
 * include from HeaderFileName; both start from Stem, so type names and file names stay in
 * agreement. Columns are emitted in schema order because each generated member is bound by its
 * index.
 */
#include "internal/data/query/descgen/descriptor_source.h"

#include <cctype>
#include <string_view>

namespace lr::query::descgen {

namespace {

std::string_view Stem(const model::TableInfo& table) {
  std::string_view name = table.name;
  // substr stops at the end of the name, so a name shorter than two characters simply passes
  // through unchanged.
  if (name.substr(0, 2) == "t_") name.remove_prefix(2);
  return name;
}

const char* KindName(model::ValueType t) {
  switch (t) {
    case model::ValueType::kInt64:
      return "Column<int64_t>";
    case model::ValueType::kInt32:
      return "Column<int32_t>";
    case model::ValueType::kText:
      return "Column<std::string>";
    case model::ValueType::kUint64:
      return "Column<uint64_t>";
  }
  // Reached only for a value outside the listed kinds. With no default in the switch, a compiler
  // can warn when a new kind lacks a case.
  return "";
}

}  // namespace

std::string RowTypeName(const model::TableInfo& table) {
  std::string out;
  bool up = true;
  for (char c : Stem(table)) {
    if (c == '_') {
      up = true;
      continue;
    }
    // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    up = false;
  }
  return out;
}

std::string HeaderFileName(const model::TableInfo& table) {
  return std::string(Stem(table)) + ".h";
}

std::string DescriptorHeader(const model::TableInfo& table) {
  const std::string row = RowTypeName(table);
  const std::string desc = row + "Desc";
  std::string out;
  out += "// The descriptor of " + std::string(table.name) +
         ": its query object and a typed column object per column.\n"
         "// Made from the row type's schema by descgen (field order); a test keeps the two in "
         "step.\n";
  out += "#pragma once\n\n#include <cstdint>\n#include <iterator>\n#include <string>\n\n";
  out += "#include \"internal/data/query/descriptor.h\"\n";
  out += "#include \"internal/model/" + HeaderFileName(table) + "\"\n\n";
  out += "namespace lr::query {\n\n";
  out += "using " + row + "Do = TableDo<model::" + row + ">;\n\n";
  std::string head =
      "class " + desc + " final : public Descriptor<model::" + row + ", " + desc + "> {";
  // The one-line form takes 53 characters plus three times the row name: 15 letters give 98 and
  // stay whole, 16 give 101 and are split.
  if (head.size() > 100) {
    head = "class " + desc + " final\n    : public Descriptor<model::" + row + ", " + desc + "> {";
  }
  out += head + "\n";
  out += " public:\n  using Descriptor::Descriptor;\n\n";
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const model::Column& c = table.columns[i];
    out += "  " + std::string(KindName(c.type)) + " " + c.field + " = Col<" + std::to_string(i) +
           ">();\n";
  }
  out += "};\n\n";
  // The generated assertion breaks the build when the schema's column count changes and the header
  // was not made again.
  out += "static_assert(std::size(model::Schema<model::" + row +
         ">::kColumns) == " + std::to_string(table.columns.size()) + ");\n\n";
  out += "}  // namespace lr::query\n";
  return out;
}

}  // namespace lr::query::descgen
