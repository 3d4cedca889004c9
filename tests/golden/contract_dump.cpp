/*
 * Walks protobuf descriptors and the wired route table and appends each fact to one growing
 * string, so that equal contracts give equal text. DumpContract drives it: routes first, then each
 * file through File, which hands its enums and messages to Enum and Message, and those reach Field
 * for the single lines. The helpers share no state beyond the output string passed by reference,
 * so the order of calls is the order of the text. Any change to spacing, labels or order here
 * changes the output for an unchanged contract.
 */
#include "tests/golden/contract_dump.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/server/contract/registry.h"
#include "internal/server/middleware/open_operations.h"
#include "internal/server/routes.h"
#include "lumenreel/options.pb.h"
#include "tests/unit/support/wired_routes.h"

namespace lr::golden {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::MethodDescriptor;

// A type of the file's own package by its name below the package, any other by its full name.
std::string TypeName(const std::string& full, const FileDescriptor* file) {
  const std::string prefix = file->package() + ".";
  // The dot in the prefix keeps the match on a whole package name: in package a.b, "a.b.C.D"
  // becomes "C.D", while "a.bc.E" stays whole.
  if (!file->package().empty() && full.rfind(prefix, 0) == 0) return full.substr(prefix.size());
  return full;
}

// Messages and enums are tried first because type_name() gives only the kind for them, "message"
// or "enum"; for scalars it gives the type itself, such as "int32".
std::string FieldType(const FieldDescriptor* f, const FileDescriptor* file) {
  if (f->message_type() != nullptr) return TypeName(f->message_type()->full_name(), file);
  if (f->enum_type() != nullptr) return TypeName(f->enum_type()->full_name(), file);
  return f->type_name();
}

// Single-line mode ends its output with a space, which is trimmed so that the closing brace in
// Field follows the last value directly.
std::string OneLine(const google::protobuf::Message& m) {
  google::protobuf::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  std::string out;
  printer.PrintToString(m, &out);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A method without the http option and one whose option sets neither get nor post give different
// texts, so the two cases stay apart in the dump.
std::string Route(const MethodDescriptor* m) {
  if (!m->options().HasExtension(lumenreel::http)) return "(no route)";
  const auto& rule = m->options().GetExtension(lumenreel::http);
  if (rule.has_get()) return "GET " + rule.get();
  if (rule.has_post()) return "POST " + rule.post();
  return "(empty route)";
}

void Field(const FieldDescriptor* f, const FileDescriptor* file, std::string& out) {
  out += "  " + std::to_string(f->number()) + " ";
  // Must come before the repeated test: a map field is also a repeated field of a generated entry
  // message and would otherwise print as that.
  if (f->is_map()) {
    const Descriptor* entry = f->message_type();
    out += "map<" + FieldType(entry->map_key(), file) + ", " + FieldType(entry->map_value(), file) +
           ">";
  } else {
    if (f->is_repeated()) out += "repeated ";
    if (f->has_optional_keyword()) out += "optional ";
    out += FieldType(f, file);
  }
  out += " " + f->name() + " json=" + f->json_name();
  // Reports the encoding in effect, so a proto3 repeated int32 shows as packed without an explicit
  // option.
  if (f->is_packed()) out += " packed";
  // The "real" variant skips the synthetic oneof that protobuf makes for a proto3 optional field,
  // which already shows by its keyword.
  if (f->real_containing_oneof() != nullptr) out += " oneof=" + f->real_containing_oneof()->name();
  if (f->options().HasExtension(lumenreel::rules)) {
    out += " rules={" + OneLine(f->options().GetExtension(lumenreel::rules)) + "}";
  }
  out += "\n";
}

void Enum(const EnumDescriptor* e, const FileDescriptor* file, std::string& out) {
  out += "enum " + TypeName(e->full_name(), file) + "\n";
  for (int i = 0; i < e->value_count(); ++i) {
    out += "  " + e->value(i)->name() + " = " + std::to_string(e->value(i)->number()) + "\n";
  }
}

// Nested types follow their parent, in declaration order; map entries show as map fields.
void Message(const Descriptor* d, const FileDescriptor* file, std::string& out) {
  if (d->options().map_entry()) return;
  out += "message " + TypeName(d->full_name(), file) + "\n";
  for (int i = 0; i < d->field_count(); ++i) Field(d->field(i), file, out);
  for (int i = 0; i < d->enum_type_count(); ++i) Enum(d->enum_type(i), file, out);
  for (int i = 0; i < d->nested_type_count(); ++i) Message(d->nested_type(i), file, out);
}

// Imports, services and methods keep their declaration order, so merely reordering them in a
// .proto changes the text.
void File(const FileDescriptor* file, std::string& out) {
  out += "package " + file->package() + "\n";
  for (int i = 0; i < file->dependency_count(); ++i) {
    out += "import " + file->dependency(i)->name() + "\n";
  }
  for (int i = 0; i < file->service_count(); ++i) {
    const auto* svc = file->service(i);
    out += "service " + svc->name() + "\n";
    for (int j = 0; j < svc->method_count(); ++j) {
      const MethodDescriptor* m = svc->method(j);
      out += "  rpc " + m->name() + "(" + TypeName(m->input_type()->full_name(), file) +
             ") returns (" + TypeName(m->output_type()->full_name(), file) + ") " + Route(m) + "\n";
    }
  }
  for (int i = 0; i < file->enum_type_count(); ++i) Enum(file->enum_type(i), file, out);
  for (int i = 0; i < file->message_type_count(); ++i) Message(file->message_type(i), file, out);
}

// The operations in the order the server registers them, from the table start-up wires.
void RouteTable(std::string& out) {
  const testing::WiredRoutes wired;
  for (const contract::Operation& op : wired.routes().operations) {
    // The parentheses are needed: + binds tighter than ?:, so without them the whole concatenation
    // would become the condition.
    out += op.verb + " " + op.path + " " + op.name +
           (middleware::IsOpenOperation(op.name) ? " open" : "") + "\n";
  }
}

}  // namespace

std::string DumpContract(const std::vector<std::string>& files) {
  std::string out =
      "# The API contract as the server reads it. A change here is a change of the contract.\n"
      "# Rewrite after changing a .proto: cmake --build build --target contract_golden\n"
      "\n"
      "== route table (registration order; \"open\": no token check)\n";
  RouteTable(out);
  // Sorting a copy makes the text independent of the caller's order; a name given twice is still
  // printed twice.
  std::vector<std::string> sorted = files;
  std::sort(sorted.begin(), sorted.end());
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  for (const std::string& name : sorted) {
    out += "\n== file " + name + "\n";
    const FileDescriptor* file = pool->FindFileByName(name);
    if (file == nullptr) {
      out += "(not linked)\n";
      continue;
    }
    File(file, out);
  }
  return out;
}

}  // namespace lr::golden
