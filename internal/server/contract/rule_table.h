// The field rules of one message type, read once from its descriptor into a table in
// declaration order. Tables are built on first use and shared by every request thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace google::protobuf {
class Descriptor;
class FieldDescriptor;
}  // namespace google::protobuf

namespace lr::contract {

// One scalar read from a message, in the member its field type uses.
struct Scalar {
  int64_t i = 0;   // signed integers and enumerations
  uint64_t u = 0;  // unsigned integers
  double d = 0;    // floating point
  std::string_view s;
};

struct ValueCheck {
  std::function<bool(const Scalar&)> ok;
  std::string reason;
};

struct FieldPlan {
  const google::protobuf::FieldDescriptor* field = nullptr;
  std::string name;                      // the failure's field word, "VideoName"
  std::vector<ValueCheck> value_checks;  // on the value, or on every item of a list
  // Item-count rule of a list, as one check on the count.
  std::optional<std::function<bool(uint64_t)>> count_ok;
  std::string count_reason;
  bool unique = false;
  bool required = false;  // a message that must be present
  bool embedded = false;  // a message (or list or map of messages) validated by its own table
};

struct MessagePlan {
  std::string name;  // the message's name without its package, "AddVideoReq"
  std::vector<FieldPlan> fields;
  // Rules that do not fit their field (a string rule on a number ...); they are left out of
  // the table, and the registry refuses to start with them.
  std::vector<std::string> problems;
};

// The table of d, built on the first call.
const MessagePlan& PlanFor(const google::protobuf::Descriptor* d);

// The field word of a proto field name: underscores dropped, each word capitalised.
std::string FieldWord(std::string_view proto_name);

// Go's %q form of a text, as the rule texts quote patterns and fixed values.
std::string Quote(std::string_view s);

}  // namespace lr::contract
