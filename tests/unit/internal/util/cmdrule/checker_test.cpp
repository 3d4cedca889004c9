// The command checker: which values each rule lets through, which text a field fails with, and
// how the failures of a whole command become one message.
#include "internal/util/cmdrule/checker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lr::util {
namespace {

// One value checked against one rule text. Rules are separated by commas, and each may carry
// arguments in brackets and, after "~", the text to fail with.
struct FieldCase {
  std::string what;
  std::string rules;
  RuleValue value;
  std::string want;  // empty: passes
};

TEST(FieldRulesTest, EachRuleOnZeroAndNonZeroValues) {
  const std::string text = "hello";
  const std::string upper = "ASC";
  const std::string lower = "asc";
  const std::vector<int64_t> one = {7};
  const std::vector<int64_t> none;
  // Zero passes range(1|500) although it lies below 1, because only required looks at zero values.
  // A failing required without a text of its own falls back to one built from the field name. With
  // 1 against range(5|9) and in(7) both rules fail, and the earlier one supplies the text.
  const std::vector<FieldCase> cases = {
      // A zero value meets only required.
      {"zero limit outside its range", "range(1|500)~limit", RuleValue::Of(int64_t{0}), ""},
      {"zero against in", "optional,in(1|2)~pos", RuleValue::Of(int64_t{0}), ""},
      {"zero required with text", "required~site", RuleValue::Of(int64_t{0}), "site"},
      {"zero required without text", "required,in(1|2|3)~module", RuleValue::Of(int64_t{0}),
       "Field: non zero value required"},
      {"empty text required", "required~key", RuleValue::Of(std::string()), "key"},
      {"empty list required", "required~ids", RuleValue::Of(none), "ids"},
      {"empty list optional", "optional", RuleValue::Of(none), ""},
      // Bounds are inclusive.
      {"lower bound", "range(0|500)~limit", RuleValue::Of(int64_t{-1}), "limit"},
      {"upper bound", "range(0|500)~limit", RuleValue::Of(int64_t{500}), ""},
      {"above", "range(0|500)~limit", RuleValue::Of(int64_t{501}), "limit"},
      // in compares the text form exactly, letter case included.
      {"number in", "in(1|2)~pos", RuleValue::Of(int64_t{2}), ""},
      {"number not in", "in(1|2)~pos", RuleValue::Of(int64_t{3}), "pos"},
      {"number with sign", "in(1|2)~pos", RuleValue::Of(int64_t{-1}), "pos"},
      {"text in", "optional,in(asc|desc)~order", RuleValue::Of(lower), ""},
      {"upper case", "optional,in(asc|desc)~order", RuleValue::Of(upper), "order"},
      {"prefix is not a match", "in(ascending|desc)~order", RuleValue::Of(lower), "order"},
      // A non-zero value: the first failing rule gives the text.
      {"required passes then in fails", "required~empty,in(1|2|3)~three", RuleValue::Of(int64_t{4}),
       "three"},
      {"first of two failing rules", "range(5|9)~first,in(7)~second", RuleValue::Of(int64_t{1}),
       "first"},
      {"second rule", "range(0|9)~first,in(7)~second", RuleValue::Of(int64_t{1}), "second"},
      // Ranges hold numbers only; in has no text form for a list.
      {"range on text", "range(0|9)~num", RuleValue::Of(text), "num"},
      {"in on a list", "in(7)~list", RuleValue::Of(one), "list"},
      {"no rules", "", RuleValue::Of(text), ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FieldRules("Field", c.rules).Check(c.value), c.want);
  }
}

TEST(FieldRulesTest, MalformedRuleTextsAreRefused) {
  // Covers an unknown word, a missing or non-numeric bound, range and in without a failure text,
  // an empty choice list, arguments on optional, an empty rule and an unclosed bracket. The
  // constructor throws, so a bad text shows before any value is checked.
  for (const char* rules : {"requird", "range(1)~x", "range(a|2)~x", "range(1|2)", "in(1|2)",
                            "in()~x", "optional(1)", "required,,optional", "in(1|2~x"}) {
    SCOPED_TRACE(rules);
    EXPECT_THROW(FieldRules("F", rules), std::invalid_argument);
  }
}

// A member that a case leaves out keeps its zero or empty default, which the rules treat as not
// given; omitting site_id therefore makes its required rule fail.
struct Cmd {
  int32_t limit = 0;
  int64_t site_id = 0;
  int64_t module = 0;
  std::string order{};
  std::vector<int64_t> ids{};
};

const CommandRules<Cmd>& Rules() {
  // Built once, on the first call, and then shared, so the rule texts are parsed a single time.
  // Each entry ties a member to the name used in fallback messages. IdList has no rules and passes
  // with any content.
  static const CommandRules<Cmd> rules = {
      RuleOf<&Cmd::limit>("Limit", "range(0|500)~列表取值条数范围: 0-500"),
      RuleOf<&Cmd::site_id>("SiteId", "required~站点ID不能为空"),
      RuleOf<&Cmd::module>("Module", "required,in(1|2|3)~模块类型只能为1 2 3"),
      RuleOf<&Cmd::order>("Order", "optional,in(asc|desc)~order"),
      RuleOf<&Cmd::ids>("IdList", ""),
  };
  return rules;
}

TEST(CommandRulesTest, EveryFieldIsWalkedAndTheTextsSortedByBytes) {
  struct Case {
    std::string what;
    Cmd cmd;
    std::string want;
  };
  // In the case with four failures, 600 is above 500, site_id is left at 0, module is 0 and "ASC"
  // is not "asc". The result follows the bytes of the texts and not the order of the rules, so
  // Module comes before Limit. The ids {1} add nothing.
  const std::vector<Case> cases = {
      {"all pass", {.limit = 10, .site_id = 1, .module = 2, .order = "desc"}, ""},
      {"one failure alone", {.site_id = 1, .module = 4}, "模块类型只能为1 2 3"},
      // "M" sorts before the UTF-8 bytes of the Chinese texts, "o" after "M".
      {"all four fail",
       {.limit = 600, .module = 0, .order = "ASC", .ids = {1}},
       "Module: non zero value required;order;列表取值条数范围: 0-500;站点ID不能为空"},
      {"two chinese texts", {.limit = -1, .module = 1}, "列表取值条数范围: 0-500;站点ID不能为空"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rules().Check(c.cmd), c.want);
  }
}

TEST(CommandRulesTest, JoinFailuresSortsBytewise) {
  EXPECT_EQ(JoinFailures({}), "");
  // Upper case sorts first because "B" is 0x42, "a" 0x61 and "b" 0x62; no locale takes part.
  EXPECT_EQ(JoinFailures({"b", "B", "a"}), "B;a;b");
  // The first characters begin with the UTF-8 bytes E5, E6 and E7, which gives the expected order.
  EXPECT_EQ(JoinFailures({"站点ID不能为空", "模块类型不能为空", "列表取值条数范围: 0-500"}),
            "列表取值条数范围: 0-500;模块类型不能为空;站点ID不能为空");
}

}  // namespace
}  // namespace lr::util
