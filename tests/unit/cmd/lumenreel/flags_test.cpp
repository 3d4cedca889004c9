/*
 * Runs the command line parser over a table of argument lists, then checks the usage text of a set
 * with two options. Each table row becomes a test of its own with a fresh FlagSet, so no parsed
 * value carries over from one row to the next.
 */
#include "cmd/lumenreel/flags.h"

#include <gtest/gtest.h>

namespace lr::cmd {
namespace {

// Parses compares conf only on kOk and error only on kError, so the help rows leave both empty.
struct Case {
  const char* name;
  std::vector<std::string> args;
  ParseOutcome outcome;
  std::string conf;   // expected value of -conf after parsing
  std::string error;  // expected complaint on kError
};

class FlagsTest : public ::testing::TestWithParam<Case> {};

TEST_P(FlagsTest, Parses) {
  const Case& c = GetParam();
  FlagSet set("lumenreel");
  // Bound before Parse and read after it: the set writes the parsed value into the string this
  // refers to, and a copy taken here would still hold the default.
  const std::string& conf =
      set.String("conf", "./configs/config.yaml", "config path, eg: -conf config.yaml");
  set.String("ip_data", "./share/file/data_ip/data_ip.dat", "");
  EXPECT_EQ(set.Parse(c.args), c.outcome);
  if (c.outcome == ParseOutcome::kOk) {
    EXPECT_EQ(conf, c.conf);
  }
  if (c.outcome == ParseOutcome::kError) {
    EXPECT_EQ(set.error(), c.error);
  }
}

// In the "stops_at_positional" row, "serve" ends the scan, so the "-conf z" after it is left
// unread and conf keeps its default. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagsTest,
    ::testing::Values(
        Case{"none", {}, ParseOutcome::kOk, "./configs/config.yaml", ""},
        Case{"next_arg", {"-conf", "a.yaml"}, ParseOutcome::kOk, "a.yaml", ""},
        Case{"equals", {"-conf=b.yaml"}, ParseOutcome::kOk, "b.yaml", ""},
        Case{"two_dashes", {"--conf", "c.yaml"}, ParseOutcome::kOk, "c.yaml", ""},
        Case{"two_dashes_equals", {"--conf=d.yaml"}, ParseOutcome::kOk, "d.yaml", ""},
        Case{"empty_value", {"-conf="}, ParseOutcome::kOk, "", ""},
        Case{"last_wins", {"-conf", "x", "-conf", "y"}, ParseOutcome::kOk, "y", ""},
        Case{"stops_at_positional",
             {"serve", "-conf", "z"},
             ParseOutcome::kOk,
             "./configs/config.yaml",
             ""},
        Case{"stops_at_double_dash",
             {"--", "-conf", "z"},
             ParseOutcome::kOk,
             "./configs/config.yaml",
             ""},
        Case{"help_short", {"-h"}, ParseOutcome::kHelp, "", ""},
        Case{"help_long", {"-help"}, ParseOutcome::kHelp, "", ""},
        Case{"help_dashes", {"--help"}, ParseOutcome::kHelp, "", ""},
        Case{"undeclared",
             {"-port", "1"},
             ParseOutcome::kError,
             "",
             "flag provided but not defined: -port"},
        Case{"missing_value", {"-conf"}, ParseOutcome::kError, "", "flag needs an argument: -conf"},
        Case{"bad_syntax", {"---conf"}, ParseOutcome::kError, "", "bad flag syntax: ---conf"}),
    [](const auto& info) { return std::string(info.param.name); });

// conf is declared last but listed first, so the output does not follow the order of declaration.
// An empty usage text still leaves its space before the default.
TEST(FlagsUsage, ListsEveryOptionWithDefaultAndUsage) {
  FlagSet set("lumenreel");
  set.String("ua_parser_file", "./share/file/data_ip/regexes.yaml", "");
  set.String("conf", "./configs/config.yaml", "config path, eg: -conf config.yaml");
  EXPECT_EQ(set.Usage(),
            "Usage of lumenreel:\n"
            "  -conf string\n    \tconfig path, eg: -conf config.yaml (default "
            "\"./configs/config.yaml\")\n"
            "  -ua_parser_file string\n    \t (default \"./share/file/data_ip/regexes.yaml\")\n");
}

}  // namespace
}  // namespace lr::cmd
