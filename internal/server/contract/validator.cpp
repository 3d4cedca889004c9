// Validate and ValidateAll: one walk over the rule tables of rule_table.h. Under Validate the
// first failure ends the walk; under ValidateAll every check runs and each failure is kept.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "internal/server/contract/operation.h"
#include "internal/server/contract/rule_table.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// A negative index reads a singular field, 0 and up that item of a list. For strings the result
// only views the message's own text or *scratch, so it must be used before the next Read with the
// same scratch and before the message changes. A message field leaves the Scalar at its zeros.
Scalar Read(const Message& m, const FD* f, int index, std::string* scratch) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = index >= 0;
  Scalar s;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      s.i = rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f);
      break;
    case FD::CPPTYPE_INT64:
      s.i = rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f);
      break;
    case FD::CPPTYPE_UINT32:
      s.u = rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f);
      break;
    case FD::CPPTYPE_UINT64:
      s.u = rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f);
      break;
    case FD::CPPTYPE_FLOAT:
      s.d = rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f);
      break;
    case FD::CPPTYPE_DOUBLE:
      s.d = rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f);
      break;
    case FD::CPPTYPE_BOOL:
      // A bool lands in u as 0 or 1, and SeenSet looks for it there; the two switches must agree
      // on the member for each type.
      s.u = rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f);
      break;
    case FD::CPPTYPE_ENUM:
      s.i = rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f);
      break;
    case FD::CPPTYPE_STRING:
      s.s = rep ? r->GetRepeatedStringReference(m, f, index, scratch)
                : r->GetStringReference(m, f, scratch);
      break;
    case FD::CPPTYPE_MESSAGE:
      break;
  }
  return s;
}

// Remembers the values of a list seen so far, by the member its type uses.
class SeenSet {
 public:
  // True when v was seen before; a repeat leaves the set as it is.
  bool Repeat(const FD* f, const Scalar& v) {
    switch (f->cpp_type()) {
      case FD::CPPTYPE_STRING:
        // The set keeps its own copy of the text, since v.s may point into a scratch string that
        // the next Read overwrites.
        return !strings_.emplace(v.s).second;
      case FD::CPPTYPE_FLOAT:
      case FD::CPPTYPE_DOUBLE:
        // Equality is that of double: 0.0 and -0.0 count as a repeat, while NaN equals nothing,
        // itself included, and so never repeats. Floats widen to double without loss, so distinct
        // floats stay distinct.
        return !doubles_.insert(v.d).second;
      case FD::CPPTYPE_UINT32:
      case FD::CPPTYPE_UINT64:
      case FD::CPPTYPE_BOOL:
        return !unsigned_.insert(v.u).second;
      default:
        return !signed_.insert(v.i).second;
    }
  }

 private:
  std::unordered_set<std::string> strings_;
  std::unordered_set<double> doubles_;
  std::unordered_set<uint64_t> unsigned_;
  std::unordered_set<int64_t> signed_;
};

// Carries just the mode; the failures travel through the out parameters. Message and Embedded call
// each other, one level of recursion per nested message, and a false result is handed up through
// the callers to end the walk.
class Walk {
 public:
  explicit Walk(bool all) : all_(all) {}

  // Appends the failures of m to out; returns false when the walk must stop (first failure
  // under Validate).
  bool Message(const contract::Message& m, std::vector<std::string>* out) const {
    const MessagePlan& plan = PlanFor(m.GetDescriptor());
    const pb::Reflection* r = m.GetReflection();
    std::string scratch;
    for (const FieldPlan& fp : plan.fields) {
      const FD* f = fp.field;
      // Must come before the is_repeated test, because protobuf describes a map field as a
      // repeated field of entry messages. The count, unique and value rules of the plan are not
      // looked at for a map.
      if (f->is_map()) {
        if (!MapValues(plan, fp, m, out)) return false;
        continue;
      }
      if (f->is_repeated()) {
        const int n = r->FieldSize(m, f);
        // Under ValidateAll a wrong count does not spare the items: they are still checked below.
        if (fp.count_ok && !(*fp.count_ok)(static_cast<uint64_t>(n))) {
          if (!Fail(plan, fp.name, fp.count_reason, nullptr, out)) return false;
        }
        // Uniqueness has a pass of its own, so its failures precede those of the item values. Each
        // later copy is reported, not the first: a, b, a, a gives failures at [2] and [3].
        if (fp.unique) {
          SeenSet seen;
          for (int i = 0; i < n; ++i) {
            if (seen.Repeat(f, Read(m, f, i, &scratch)) &&
                !Fail(plan, Item(fp.name, i), "repeated value must contain unique items", nullptr,
                      out)) {
              return false;
            }
          }
        }
        for (int i = 0; i < n; ++i) {
          if (!fp.value_checks.empty()) {
            // v may view scratch, which stays untouched until the next item is read; an embedded
            // message is walked with a scratch of its own.
            const Scalar v = Read(m, f, i, &scratch);
            if (!Values(plan, fp, Item(fp.name, i), v, out)) return false;
          }
          if (fp.embedded &&
              !Embedded(plan, Item(fp.name, i), r->GetRepeatedMessage(m, f, i), out)) {
            return false;
          }
        }
        continue;
      }
      if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
        // An absent message is never descended into, so rules on its inner fields cannot fail;
        // only required makes the absence itself a failure.
        if (!r->HasField(m, f)) {
          if (fp.required && !Fail(plan, fp.name, "value is required", nullptr, out)) return false;
          continue;
        }
        if (fp.embedded && !Embedded(plan, fp.name, r->GetMessage(m, f), out)) return false;
        continue;
      }
      // A member of a oneof, or an optional scalar, is tested only when it is set.
      if (f->has_presence() && !r->HasField(m, f)) continue;
      // Index -1 selects the singular getters. A scalar without presence is checked even if nobody
      // set it: an unset int32 is tested as 0.
      if (!Values(plan, fp, fp.name, Read(m, f, -1, &scratch), out)) return false;
    }
    return true;
  }

 private:
  static std::string Item(const std::string& name, int i) {
    return name + "[" + std::to_string(i) + "]";
  }

  // "invalid M.Field: reason | caused by: cause"
  bool Fail(const MessagePlan& plan, const std::string& field, const std::string& reason,
            const std::string* cause, std::vector<std::string>* out) const {
    std::string text = "invalid " + plan.name + "." + field + ": " + reason;
    if (cause != nullptr) text += " | caused by: " + *cause;
    out->push_back(std::move(text));
    // The single place where the mode matters: true under ValidateAll lets the caller go on, false
    // under Validate stops it.
    return all_;
  }

  bool Values(const MessagePlan& plan, const FieldPlan& fp, const std::string& field,
              const Scalar& v, std::vector<std::string>* out) const {
    for (const ValueCheck& c : fp.value_checks) {
      if (!c.ok(v) && !Fail(plan, field, c.reason, nullptr, out)) return false;
    }
    return true;
  }

  // Folds all failures of inner into one failure of the outer field. With failures t1 and t2 the
  // text ends in "| caused by: t1; t2", and deeper levels nest their own causes inside those.
  bool Embedded(const MessagePlan& plan, const std::string& field, const contract::Message& inner,
                std::vector<std::string>* out) const {
    std::vector<std::string> inner_failures;
    // The result can be ignored because the list tells whether anything failed; under Validate it
    // holds at most one text.
    Message(inner, &inner_failures);
    if (inner_failures.empty()) return true;
    std::string cause;
    for (const std::string& t : inner_failures) {
      if (!cause.empty()) cause += "; ";
      cause += t;
    }
    return Fail(plan, field, "embedded message failed validation", &cause, out);
  }

  // Walks the map as its list of entries and validates each value. The value type must be a
  // message, as GetMessage is called without looking at fp.embedded. Protobuf leaves the order of
  // map entries undefined, so with several bad values Validate may name any of them.
  bool MapValues(const MessagePlan& plan, const FieldPlan& fp, const contract::Message& m,
                 std::vector<std::string>* out) const {
    const pb::Reflection* r = m.GetReflection();
    const int n = r->FieldSize(m, fp.field);
    for (int i = 0; i < n; ++i) {
      const contract::Message& entry = r->GetRepeatedMessage(m, fp.field, i);
      const pb::Descriptor* ed = entry.GetDescriptor();
      const pb::Reflection* er = entry.GetReflection();
      const FD* value = ed->map_value();
      if (!er->HasField(entry, value)) continue;
      // The key goes unquoted into the field word: key 7 of Items gives "Items[7]".
      std::string key;
      const FD* kf = ed->map_key();
      switch (kf->cpp_type()) {
        case FD::CPPTYPE_STRING:
          key = er->GetString(entry, kf);
          break;
        case FD::CPPTYPE_INT32:
          key = std::to_string(er->GetInt32(entry, kf));
          break;
        case FD::CPPTYPE_INT64:
          key = std::to_string(er->GetInt64(entry, kf));
          break;
        case FD::CPPTYPE_UINT32:
          key = std::to_string(er->GetUInt32(entry, kf));
          break;
        case FD::CPPTYPE_UINT64:
          key = std::to_string(er->GetUInt64(entry, kf));
          break;
        case FD::CPPTYPE_BOOL:
          key = er->GetBool(entry, kf) ? "true" : "false";
          break;
        // Protobuf allows only integer, bool and string keys, so no other type arrives here.
        default:
          break;
      }
      if (!Embedded(plan, fp.name + "[" + key + "]", er->GetMessage(entry, value), out)) {
        return false;
      }
    }
    return true;
  }

  bool all_;
};

}  // namespace

Error Validate(const Message& msg) {
  std::vector<std::string> failures;
  Walk(false).Message(msg, &failures);
  if (failures.empty()) return Error();
  std::string text = std::move(failures.front());
  // The failure text serves as both message and cause, so it is given up by move only at its
  // second use.
  Error err = Error::Status(400, "VALIDATOR", text);
  err.WithCause(std::move(text));
  return err;
}

// Returns an empty string for a valid message. Causes of embedded messages are joined with "; "
// too, so the result cannot be split back into single failures at that mark.
std::string ValidateAll(const Message& msg) {
  std::vector<std::string> failures;
  Walk(true).Message(msg, &failures);
  std::string joined;
  for (const std::string& t : failures) {
    if (!joined.empty()) joined += "; ";
    joined += t;
  }
  return joined;
}

}  // namespace lr::contract
