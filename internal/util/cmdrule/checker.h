// The rules written on the fields of a repository command, and the one checker that applies them.
// A field's rule text is a comma-separated list of rules, each optionally followed by "~" and
// its failure text:
//
//   "required~站点ID不能为空"   "range(0|500)~列表取值条数范围: 0-500"
//   "optional,in(asc|desc)~排序方式只能为 asc(正序-默认)desc(倒序)"
//
// Every field is walked (one failure does not stop the walk). A zero value (0, empty text,
// empty list) is tested only by `required`; a non-zero value by the other rules in order, the
// first failing one giving the field's text. The failures are sorted by bytes and joined by ";".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lr::util {

// A field's value as the rules see it.
struct RuleValue {
  enum class Kind { kInt, kText, kList };
  Kind kind = Kind::kInt;
  int64_t number = 0;     // kInt
  std::string_view text;  // kText
  size_t size = 0;        // kList: the number of entries

  static RuleValue Of(int64_t v) { return {Kind::kInt, v, {}, 0}; }
  static RuleValue Of(const std::string& v) { return {Kind::kText, 0, v, 0}; }
  template <class T>
  static RuleValue Of(const std::vector<T>& v) {
    return {Kind::kList, 0, {}, v.size()};
  }
  bool IsZero() const;
};

// One parsed rule.
struct Rule {
  enum class Kind { kRequired, kOptional, kRange, kIn };
  Kind kind = Kind::kOptional;
  int64_t low = 0, high = 0;         // kRange, both included
  std::vector<std::string> allowed;  // kIn, compared with the value's text form
  std::string text;                  // the failure text; may be empty
};

// The rules of one field, parsed from its rule text. Throws std::invalid_argument on a text
// that is not made of the four rules, or a range or in without its failure text.
class FieldRules {
 public:
  FieldRules(std::string_view name, std::string_view rules);

  // The field's failure text, or empty when the value passes.
  std::string Check(const RuleValue& value) const;

 private:
  std::string name_;
  std::vector<Rule> rules_;
};

// The message of a whole command: the sorted failure texts joined by ";", empty when every
// field passes.
std::string JoinFailures(std::vector<std::string> failures);

// The static rule table of one command type: its fields in declaration order, each with its
// rule text, parsed once.
//
//   static const CommandRules<Cmd> rules = {
//       RuleOf<&Cmd::limit>("Limit", "range(0|500)~列表取值条数范围: 0-500"),
//       RuleOf<&Cmd::site_id>("SiteId", "required~站点ID不能为空"),
//   };
//   std::string message = rules.Check(cmd);
template <class Cmd>
class CommandRules {
 public:
  struct Entry {
    std::string_view name;
    std::string_view rules;
    RuleValue (*get)(const Cmd&);
  };

  CommandRules(std::initializer_list<Entry> entries)
      : CommandRules(std::span<const Entry>(entries.begin(), entries.size())) {}
  // A table put together from parts (fields several commands share).
  explicit CommandRules(std::span<const Entry> entries) {
    fields_.reserve(entries.size());
    for (const Entry& e : entries) fields_.push_back({FieldRules(e.name, e.rules), e.get});
  }

  std::string Check(const Cmd& cmd) const {
    std::vector<std::string> failures;
    for (const auto& f : fields_) {
      std::string text = f.rules.Check(f.get(cmd));
      if (!text.empty()) failures.push_back(std::move(text));
    }
    return JoinFailures(std::move(failures));
  }

 private:
  struct Field {
    FieldRules rules;
    RuleValue (*get)(const Cmd&);
  };
  std::vector<Field> fields_;
};

namespace detail {
template <auto M>
struct MemberOf;
template <class C, class T, T C::*M>
struct MemberOf<M> {
  using Cmd = C;
  static RuleValue Get(const C& c) {
    if constexpr (std::is_integral_v<T>) {
      return RuleValue::Of(static_cast<int64_t>(c.*M));
    } else {
      return RuleValue::Of(c.*M);
    }
  }
};
}  // namespace detail

// The table entry of the member M, named as the command record names it.
template <auto M>
typename CommandRules<typename detail::MemberOf<M>::Cmd>::Entry RuleOf(std::string_view name,
                                                                       std::string_view rules) {
  return {name, rules, &detail::MemberOf<M>::Get};
}

}  // namespace lr::util
