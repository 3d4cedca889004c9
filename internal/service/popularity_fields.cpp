/*
 * Moves popularity values between the flattened message fields and the stored record by looking
 * fields up by name through protobuf reflection. Both directions walk the kPopCounts table, so a
 * new count needs a row there and matching field names in the messages, not new code here. A field
 * that a message lacks, or that has another type than expected, is passed over.
 */
#include "internal/service/popularity_fields.h"

#include <string>

#include "internal/biz/score_tenths.h"

namespace lr::service {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Joins the parts into the full field name: "video" and "add_total" give "video_pop_add_total",
// while an empty module and "total" give "pop_total". The result is null when the message type
// declares no such field.
const FieldDescriptor* PopField(const Message& msg, std::string_view module,
                                std::string_view name) {
  std::string full(module);
  if (!full.empty()) full += '_';
  full += "pop_";
  full += name;
  return msg.GetDescriptor()->FindFieldByName(full);
}

std::string Added(std::string_view name) {
  return "add_" + std::string(name);
}

// The value of an integer field; untouched where the message has none.
template <class T>
void ReadInteger(const Message& msg, std::string_view module, std::string_view name, T* out) {
  const FieldDescriptor* f = PopField(msg, module, name);
  if (f == nullptr) return;
  // Reflection getters must match the declared type, otherwise protobuf aborts, so the type is
  // tested before each call.
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
    *out = msg.GetReflection()->GetInt32(msg, f);
  } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
    *out = static_cast<T>(msg.GetReflection()->GetInt64(msg, f));
  }
}

void ReadFloat(const Message& msg, std::string_view module, std::string_view name, float* out) {
  const FieldDescriptor* f = PopField(msg, module, name);
  // A null out is allowed because add_score is optional for the caller.
  if (out != nullptr && f != nullptr && f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT) {
    *out = msg.GetReflection()->GetFloat(msg, f);
  }
}

// Stars and score are stored as ten times their value.
void SetTenths(Message* msg, std::string_view module, std::string_view name, int64_t tenths) {
  const FieldDescriptor* f = PopField(*msg, module, name);
  if (f != nullptr && f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT) {
    // A stored 85 is shown as 8.5.
    msg->GetReflection()->SetFloat(msg, f, biz::FromTenths(tenths));
  }
}

}  // namespace

// Fields of any type other than int32 and int64 count as absent and give false. For an int32 field
// the value has to fit in 32 bits, as it is narrowed by the cast.
bool SetPopInteger(Message* msg, std::string_view module, std::string_view name, int64_t value) {
  const FieldDescriptor* f = PopField(*msg, module, name);
  if (f == nullptr) return false;
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
    msg->GetReflection()->SetInt32(msg, f, static_cast<int32_t>(value));
  } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
    msg->GetReflection()->SetInt64(msg, f, value);
  } else {
    return false;
  }
  return true;
}

// A field that the message type declares but the sender left out reads as its default and
// overwrites the target; only undeclared fields leave it alone. The stars and score come back as
// plain floats, so turning them into tenths is left to the caller.
void ReadPopForm(const Message& req, std::string_view module, model::Extra* extra, float* add_star,
                 float* add_score) {
  ReadInteger(req, module, "compensated", &extra->pop_compensated);
  ReadFloat(req, module, "add_star", add_star);
  ReadFloat(req, module, "add_score", add_score);
  for (const PopCount& c : kPopCounts) ReadInteger(req, module, Added(c.name), &(extra->*c.add));
}

void WritePopDetail(const model::Extra& x, const biz::PopWindows& periods, std::string_view module,
                    Message* res) {
  SetPopInteger(res, module, "compensated", x.pop_compensated);
  SetTenths(res, module, "add_star", x.pop_add_star);
  SetTenths(res, module, "add_score", x.pop_add_score);
  SetTenths(res, module, "star", x.pop_star);
  SetTenths(res, module, "score", x.pop_score);
  for (const PopCount& c : kPopCounts) {
    SetPopInteger(res, module, Added(c.name), x.*c.add);
    // Exactly one of kept and period is set in each table row: "view" comes from the record's
    // pop_view, "day" from the day sum in periods. A row with neither would dereference a null
    // member pointer.
    SetPopInteger(res, module, c.name, c.kept != nullptr ? x.*c.kept : periods.*c.period);
  }
}

}  // namespace lr::service
