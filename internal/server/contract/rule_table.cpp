/*
 * Compiles the validation rules in protobuf field options into a MessagePlan per message type:
 * closures that test a value, each paired with its ready-made reason text. PlanFor serves plans
 * from a shared cache and calls Build on a miss. Build sorts each field into map, list, message or
 * single value, and AddValueChecks hands values to the numeric, string or enum builder. Rules that
 * don't fit are not thrown but recorded in the plan's problems, which the registry reads at
 * start-up. Nested messages are only flagged as embedded; their own types get their own plans.
 */
#include "internal/server/contract/rule_table.h"

#include <google/protobuf/descriptor.h>
#include <re2/re2.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/text/escape.h"
#include "common/text/utf8.h"
#include "internal/server/contract/number_text.h"
#include "lumenreel/options.pb.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// The flag tells FloatText whether the value is single precision.
template <class T>
std::string Num(T v) {
  if constexpr (std::is_floating_point_v<T>) {
    return FloatText(v, std::is_same_v<T, float>);
  } else {
    return std::to_string(v);
  }
}

// Items are parted by spaces: 1, 2, 3 gives "[1 2 3]". Strings go in as they are, without quotes
// or escapes.
template <class List>
std::string ListText(const List& values) {
  std::string s = "[";
  bool first = true;
  for (const auto& v : values) {
    if (!first) s += ' ';
    first = false;
    if constexpr (std::is_convertible_v<decltype(v), std::string_view>) {
      s += v;
    } else {
      s += Num(v);
    }
  }
  return s + "]";
}

// const, the bounds, in and not_in of one numeric rule message, in that order. get reads the
// field's value out of a Scalar in the rule's own type.
template <class T, class R, class Get>
void AddNumeric(const R& r, Get get, std::vector<ValueCheck>* out) {
  // Reason texts are built here once, so a check that fails at request time formats nothing.
  if (r.has_const_()) {
    const T c = r.const_();
    out->push_back({[=](const Scalar& s) { return get(s) == c; }, "value must equal " + Num(c)});
  }
  const bool has_lo = r.has_gt() || r.has_gte();
  const bool lo_ex = r.has_gt();
  // gt is preferred over gte, and lt over lte below. With neither set the value read is
  // meaningless, and has_lo or has_hi keeps it from being used.
  const T lo = lo_ex ? r.gt() : r.gte();
  const bool has_hi = r.has_lt() || r.has_lte();
  const bool hi_ex = r.has_lt();
  const T hi = hi_ex ? r.lt() : r.lte();
  auto above_lo = [=](T v) { return lo_ex ? v > lo : v >= lo; };
  auto below_hi = [=](T v) { return hi_ex ? v < hi : v <= hi; };
  if (has_lo && has_hi) {
    // With gt 0 and lte 10 the range reads "(0, 10]": 0 fails, 10 passes. Equal bounds also land
    // here, so gte 5 with lte 5 admits 5 alone.
    if (hi >= lo) {
      out->push_back({[=](const Scalar& s) { return above_lo(get(s)) && below_hi(get(s)); },
                      "value must be inside range " + std::string(lo_ex ? "(" : "[") + Num(lo) +
                          ", " + Num(hi) + (hi_ex ? ")" : "]")});
    } else {
      // A lower bound above the upper one turns the rule round: gt 10 with lt 5 passes 4 and 11
      // and fails 5 to 10. The text names the refused range, so the brackets flip: strict bounds
      // leave 5 and 10 themselves refused, hence "[5, 10]".
      out->push_back({[=](const Scalar& s) { return above_lo(get(s)) || below_hi(get(s)); },
                      "value must be outside range " + std::string(hi_ex ? "[" : "(") + Num(hi) +
                          ", " + Num(lo) + (lo_ex ? "]" : ")")});
    }
  } else if (has_lo) {
    out->push_back({[=](const Scalar& s) { return above_lo(get(s)); },
                    std::string(lo_ex ? "value must be greater than "
                                      : "value must be greater than or equal to ") +
                        Num(lo)});
  } else if (has_hi) {
    out->push_back(
        {[=](const Scalar& s) { return below_hi(get(s)); },
         std::string(hi_ex ? "value must be less than " : "value must be less than or equal to ") +
             Num(hi)});
  }
  if (r.in_size() > 0) {
    // Copied out of the rule message and held by a shared pointer, so copies of the closure share
    // one list. The scan compares with ==, so a floating NaN matches no entry.
    auto set = std::make_shared<std::vector<T>>(r.in().begin(), r.in().end());
    out->push_back({[=](const Scalar& s) {
                      for (T v : *set) {
                        if (v == get(s)) return true;
                      }
                      return false;
                    },
                    "value must be in list " + ListText(r.in())});
  }
  if (r.not_in_size() > 0) {
    auto set = std::make_shared<std::vector<T>>(r.not_in().begin(), r.not_in().end());
    out->push_back({[=](const Scalar& s) {
                      for (T v : *set) {
                        if (v == get(s)) return false;
                      }
                      return true;
                    },
                    "value must not be in list " + ListText(r.not_in())});
  }
}

// Minimum 2 and maximum 5 give "value length must be between 2 and 5 runes, inclusive"; 4 and 4
// give "value length must be 4 runes". At least one bound must be set, since with neither the last
// line would still speak of a maximum.
std::string LengthText(const char* unit, bool has_min, uint64_t min, bool has_max, uint64_t max) {
  const std::string u = unit;
  if (has_min && has_max) {
    if (min == max) return "value length must be " + Num(min) + " " + u;
    return "value length must be between " + Num(min) + " and " + Num(max) + " " + u +
           ", inclusive";
  }
  if (has_min) return "value length must be at least " + Num(min) + " " + u;
  return "value length must be at most " + Num(max) + " " + u;
}

// Checks are appended in a fixed order, from const to not_in, whatever order the options were
// written in. Only a pattern that doesn't compile sets problem; the other rules are still added
// then.
void AddString(const lumenreel::StringRules& r, std::vector<ValueCheck>* out,
               std::string* problem) {
  if (r.has_const_()) {
    const std::string c = r.const_();
    out->push_back({[=](const Scalar& s) { return s.s == c; }, "value must equal " + Quote(c)});
  }
  if (r.has_len()) {
    const uint64_t n = r.len();
    // Runes, not bytes: "é" as one code point counts 1 here but 2 under len_bytes.
    out->push_back({[=](const Scalar& s) { return text::RuneCount(s.s) == n; },
                    "value length must be " + Num(n) + " runes"});
  }
  if (r.has_min_len() || r.has_max_len()) {
    const bool has_min = r.has_min_len(), has_max = r.has_max_len();
    const uint64_t min = r.min_len(), max = r.max_len();
    // The has flags decide whether a bound counts, so min_len 2 alone refuses "a" and sets no
    // upper limit.
    out->push_back({[=](const Scalar& s) {
                      const uint64_t n = text::RuneCount(s.s);
                      return (!has_min || n >= min) && (!has_max || n <= max);
                    },
                    LengthText("runes", has_min, min, has_max, max)});
  }
  if (r.has_len_bytes()) {
    const uint64_t n = r.len_bytes();
    out->push_back({[=](const Scalar& s) { return s.s.size() == n; },
                    "value length must be " + Num(n) + " bytes"});
  }
  if (r.has_min_bytes() || r.has_max_bytes()) {
    const bool has_min = r.has_min_bytes(), has_max = r.has_max_bytes();
    const uint64_t min = r.min_bytes(), max = r.max_bytes();
    out->push_back({[=](const Scalar& s) {
                      const uint64_t n = s.s.size();
                      return (!has_min || n >= min) && (!has_max || n <= max);
                    },
                    LengthText("bytes", has_min, min, has_max, max)});
  }
  if (r.has_pattern()) {
    // Compiled once per plan and shared, because an RE2 object can't be copied with the closure.
    // Quiet keeps RE2 from logging a bad pattern, whose error goes into problem instead.
    auto re = std::make_shared<const re2::RE2>(r.pattern(), re2::RE2::Quiet);
    if (!re->ok()) {
      *problem = "bad pattern " + Quote(r.pattern()) + ": " + re->error();
    } else {
      // The match may lie anywhere in the value: "[0-9]" accepts "a1b". A pattern meant for the
      // whole value needs its own anchors.
      out->push_back({[=](const Scalar& s) { return re2::RE2::PartialMatch(s.s, *re); },
                      "value does not match regex pattern " + Quote(r.pattern())});
    }
  }
  if (r.has_prefix()) {
    const std::string p = r.prefix();
    // substr stops at the end of the value, so "ab" against prefix "abc" compares unequal and
    // doesn't throw.
    out->push_back({[=](const Scalar& s) { return s.s.substr(0, p.size()) == p; },
                    "value does not have prefix " + Quote(p)});
  }
  if (r.has_suffix()) {
    const std::string p = r.suffix();
    // The size test must come first: for a shorter value the subtraction would wrap round and
    // substr would throw.
    out->push_back({[=](const Scalar& s) {
                      return s.s.size() >= p.size() && s.s.substr(s.s.size() - p.size()) == p;
                    },
                    "value does not have suffix " + Quote(p)});
  }
  if (r.has_contains()) {
    const std::string p = r.contains();
    out->push_back({[=](const Scalar& s) { return s.s.find(p) != std::string_view::npos; },
                    "value does not contain substring " + Quote(p)});
  }
  if (r.has_not_contains()) {
    const std::string p = r.not_contains();
    out->push_back({[=](const Scalar& s) { return s.s.find(p) == std::string_view::npos; },
                    "value contains substring " + Quote(p)});
  }
  if (r.in_size() > 0) {
    // The set is keyed by std::string, so each lookup below builds a string from the value.
    auto set = std::make_shared<std::unordered_set<std::string>>(r.in().begin(), r.in().end());
    out->push_back({[=](const Scalar& s) { return set->count(std::string(s.s)) > 0; },
                    "value must be in list " + ListText(r.in())});
  }
  if (r.not_in_size() > 0) {
    auto set =
        std::make_shared<std::unordered_set<std::string>>(r.not_in().begin(), r.not_in().end());
    out->push_back({[=](const Scalar& s) { return set->count(std::string(s.s)) == 0; },
                    "value must not be in list " + ListText(r.not_in())});
  }
}

// Order of the checks: const, defined_only, then in and not_in.
void AddEnum(const lumenreel::EnumRules& r, const pb::EnumDescriptor* e,
             std::vector<ValueCheck>* out) {
  if (r.has_const_()) {
    const int64_t c = r.const_();
    out->push_back({[=](const Scalar& s) { return s.i == c; }, "value must equal " + Num(c)});
  }
  if (r.defined_only()) {
    // The closure keeps the pointer e, so the enum's descriptor must outlive the plan.
    out->push_back(
        {[=](const Scalar& s) { return e->FindValueByNumber(static_cast<int>(s.i)) != nullptr; },
         "value must be one of the defined enum values"});
  }
  // The lists are moved into an Int32Rules so that AddNumeric can build their checks and texts.
  // Its const and bounds stay unset, so only in and not_in add anything.
  lumenreel::Int32Rules sets;
  *sets.mutable_in() = r.in();
  *sets.mutable_not_in() = r.not_in();
  AddNumeric<int32_t>(
      sets, [](const Scalar& s) { return static_cast<int32_t>(s.i); }, out);
}

// The value checks of rules r on a value of f's element type.
void AddValueChecks(const lumenreel::FieldRules& r, const FD* f, std::vector<ValueCheck>* out,
                    std::string* problem) {
  using R = lumenreel::FieldRules;
  // The argument only carries a type; its value is never read. Signed fields are read from the
  // Scalar's i and unsigned ones from u, then cast to the rule's own type.
  const auto sig = [](auto tag) {
    using T = decltype(tag);
    return [](const Scalar& s) { return static_cast<T>(s.i); };
  };
  const auto uns = [](auto tag) {
    using T = decltype(tag);
    return [](const Scalar& s) { return static_cast<T>(s.u); };
  };
  // Stays unset for types without a case below, such as bool and bytes, so any type rule on them
  // is reported as a misfit.
  R::TypeCase want = R::TYPE_NOT_SET;
  // The match is by declared proto type, not C++ type: int32 rules on a sint32 field are refused
  // although both hold an int32_t.
  switch (f->type()) {
    case FD::TYPE_INT32:
      want = R::kInt32;
      break;
    case FD::TYPE_INT64:
      want = R::kInt64;
      break;
    case FD::TYPE_UINT32:
      want = R::kUint32;
      break;
    case FD::TYPE_UINT64:
      want = R::kUint64;
      break;
    case FD::TYPE_SINT32:
      want = R::kSint32;
      break;
    case FD::TYPE_SINT64:
      want = R::kSint64;
      break;
    case FD::TYPE_FIXED32:
      want = R::kFixed32;
      break;
    case FD::TYPE_FIXED64:
      want = R::kFixed64;
      break;
    case FD::TYPE_SFIXED32:
      want = R::kSfixed32;
      break;
    case FD::TYPE_SFIXED64:
      want = R::kSfixed64;
      break;
    case FD::TYPE_FLOAT:
      want = R::kFloat;
      break;
    case FD::TYPE_DOUBLE:
      want = R::kDouble;
      break;
    case FD::TYPE_STRING:
      want = R::kString;
      break;
    case FD::TYPE_ENUM:
      want = R::kEnum;
      break;
    default:
      break;
  }
  // Must come before the comparison, or a field with no rules would be reported as a misfit.
  if (r.type_case() == R::TYPE_NOT_SET) return;
  if (r.type_case() != want) {
    *problem = "rules do not fit the field's type";
    return;
  }
  // The rule kind equals the field's type from here on, so reading i, u, d or s of the Scalar fits
  // the field.
  switch (r.type_case()) {
    case R::kInt32:
      AddNumeric<int32_t>(r.int32(), sig(int32_t{}), out);
      break;
    case R::kSint32:
      AddNumeric<int32_t>(r.sint32(), sig(int32_t{}), out);
      break;
    case R::kSfixed32:
      AddNumeric<int32_t>(r.sfixed32(), sig(int32_t{}), out);
      break;
    case R::kInt64:
      AddNumeric<int64_t>(r.int64(), sig(int64_t{}), out);
      break;
    case R::kSint64:
      AddNumeric<int64_t>(r.sint64(), sig(int64_t{}), out);
      break;
    case R::kSfixed64:
      AddNumeric<int64_t>(r.sfixed64(), sig(int64_t{}), out);
      break;
    case R::kUint32:
      AddNumeric<uint32_t>(r.uint32(), uns(uint32_t{}), out);
      break;
    case R::kFixed32:
      AddNumeric<uint32_t>(r.fixed32(), uns(uint32_t{}), out);
      break;
    case R::kUint64:
      AddNumeric<uint64_t>(r.uint64(), uns(uint64_t{}), out);
      break;
    case R::kFixed64:
      AddNumeric<uint64_t>(r.fixed64(), uns(uint64_t{}), out);
      break;
    case R::kFloat:
      // Floats travel in the Scalar's double and are narrowed again, so they are compared with the
      // rule in single precision.
      AddNumeric<float>(
          r.float_(), [](const Scalar& s) { return static_cast<float>(s.d); }, out);
      break;
    case R::kDouble:
      AddNumeric<double>(
          r.double_(), [](const Scalar& s) { return s.d; }, out);
      break;
    case R::kString:
      AddString(r.string(), out, problem);
      break;
    case R::kEnum:
      AddEnum(r.enum_(), f->enum_type(), out);
      break;
    default:
      break;
  }
}

// 1 and 3 give "value must contain between 1 and 3 items, inclusive"; 2 and 2 give "value must
// contain exactly 2 item(s)". As with LengthText, the caller makes sure that one bound is set.
std::string CountText(bool has_min, uint64_t min, bool has_max, uint64_t max) {
  if (has_min && has_max) {
    if (min == max) return "value must contain exactly " + Num(min) + " item(s)";
    return "value must contain between " + Num(min) + " and " + Num(max) + " items, inclusive";
  }
  if (has_min) return "value must contain at least " + Num(min) + " item(s)";
  return "value must contain no more than " + Num(max) + " item(s)";
}

// For package "a.b", the type "a.b.Outer.Inner" becomes "Outer_Inner": the package and its dot go,
// and the dots of nesting turn into underscores.
std::string MessageName(const pb::Descriptor* d) {
  std::string name = d->full_name();
  const std::string& pkg = d->file()->package();
  if (!pkg.empty()) name = name.substr(pkg.size() + 1);
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

// Reads no message values, only descriptors and options, so two runs on the same type give equal
// plans. It doesn't descend into field types, which is why recursive messages need no guard here.
std::unique_ptr<MessagePlan> Build(const pb::Descriptor* d) {
  auto plan = std::make_unique<MessagePlan>();
  plan->name = MessageName(d);
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    FieldPlan fp;
    fp.field = f;
    fp.name = FieldWord(f->name());
    const bool is_message = f->cpp_type() == FD::CPPTYPE_MESSAGE;
    // An option that isn't set yields the default instance, so a field without rules takes the
    // same path with an unset type case.
    const lumenreel::FieldRules& rules = f->options().GetExtension(lumenreel::rules);
    std::string problem;
    // A copy, because the items rules of a list may switch skip on below.
    lumenreel::MessageRules msg_rules = rules.message();
    // Must be tested before is_repeated, which is true of map fields as well.
    if (f->is_map()) {
      if (rules.type_case() != lumenreel::FieldRules::TYPE_NOT_SET) {
        problem = "map fields take no rules";
      }
      const FD* value = f->message_type()->map_value();
      // Only map values that are messages are entered; skip turns that off.
      fp.embedded = value->cpp_type() == FD::CPPTYPE_MESSAGE && !msg_rules.skip();
    } else if (f->is_repeated()) {
      if (rules.has_repeated()) {
        const lumenreel::RepeatedRules& rr = rules.repeated();
        if (rr.has_min_items() || rr.has_max_items()) {
          const bool has_min = rr.has_min_items(), has_max = rr.has_max_items();
          const uint64_t min = rr.min_items(), max = rr.max_items();
          // The bounds are captured by value, and count_ok stays empty when neither is set, which
          // means no count check.
          fp.count_ok = [=](uint64_t n) {
            return (!has_min || n >= min) && (!has_max || n <= max);
          };
          fp.count_reason = CountText(has_min, min, has_max, max);
        }
        if (rr.unique()) {
          if (is_message) {
            problem = "unique needs items that are not messages";
          } else {
            fp.unique = true;
          }
        }
        if (rr.has_items()) {
          if (is_message) {
            // Message items accept no value rules, only skip, which has the same effect as skip on
            // the list itself.
            if (rr.items().type_case() != lumenreel::FieldRules::TYPE_NOT_SET) {
              problem = "rules do not fit the field's type";
            }
            if (rr.items().message().skip()) msg_rules.set_skip(true);
          } else {
            // The type of a repeated field is that of its elements, so f serves here just as for a
            // single value.
            AddValueChecks(rr.items(), f, &fp.value_checks, &problem);
          }
        }
      } else if (rules.type_case() != lumenreel::FieldRules::TYPE_NOT_SET) {
        // For example, string rules set directly on a repeated string field instead of under its
        // items.
        problem = "a list takes its rules under repeated";
      }
      fp.embedded = is_message && !msg_rules.skip();
    } else if (is_message) {
      if (rules.type_case() != lumenreel::FieldRules::TYPE_NOT_SET) {
        problem = "rules do not fit the field's type";
      }
      fp.required = msg_rules.required();
      // Nested messages are entered by default, even with no rules on the field; only skip
      // prevents it.
      fp.embedded = !msg_rules.skip();
    } else {
      AddValueChecks(rules, f, &fp.value_checks, &problem);
    }
    // Each field adds one entry at most, led by its full name so that the start-up message points
    // to it.
    if (!problem.empty()) plan->problems.push_back(f->full_name() + ": " + problem);
    // Fields with nothing to check are left out, so validation doesn't visit them. Those kept stay
    // in declaration order.
    if (fp.embedded || fp.required || fp.unique || fp.count_ok || !fp.value_checks.empty()) {
      plan->fields.push_back(std::move(fp));
    }
  }
  return plan;
}

}  // namespace

// Plans are never dropped or replaced, so the reference stays valid for the rest of the process
// and callers may keep it.
const MessagePlan& PlanFor(const pb::Descriptor* d) {
  static std::shared_mutex mu;
  // Allocated and never deleted, so no destructor runs at exit while another thread may still hold
  // a plan.
  static auto* plans = new std::unordered_map<const pb::Descriptor*, std::unique_ptr<MessagePlan>>;
  {
    // Readers share the lock, so lookups of known types don't block each other. The block ends it
    // before the build, since the exclusive lock below can't be taken while this one is held.
    std::shared_lock lock(mu);
    auto it = plans->find(d);
    if (it != plans->end()) return *it->second;
  }
  // Built outside the lock: two threads racing on a new type both build, one table is kept.
  std::unique_ptr<MessagePlan> plan = Build(d);
  std::unique_lock lock(mu);
  // If another thread was first, try_emplace leaves its entry alone, and both threads return that
  // same plan.
  auto [it, inserted] = plans->try_emplace(d, std::move(plan));
  return *it->second;
}

// Drops underscores and raises the letter after each: "user_id" becomes "UserId". Only a to z are
// raised, and a digit uses up the start of a word, so "x_2b" becomes "X2b".
std::string FieldWord(std::string_view proto_name) {
  std::string out;
  bool start = true;
  for (char c : proto_name) {
    if (c == '_') {
      start = true;
      continue;
    }
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    start = false;
    out += c;
  }
  return out;
}

// The quoted values in the string reasons and in the bad pattern problem pass through here, so a
// change of mode alters them all. The lists of in and not_in don't.
std::string Quote(std::string_view s) {
  return text::Quoted(s, text::kRuleText);
}

}  // namespace lr::contract
