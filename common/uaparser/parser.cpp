/*
 * Turns a YAML expression file into three ordered rule lists and runs a User-Agent text through
 * them. Load and FromYaml differ only in where the YAML comes from; both hand its root to Compile,
 * which calls CompileList per section and yields a parser only when all three succeed. Parse
 * searches each list separately, so browser, system and device can match or miss independently.
 * First picks the rule and fills the Match, from which Field builds one output text at a time.
 */
#include "common/uaparser/parser.h"

#include <re2/re2.h>
#include <yaml-cpp/yaml.h>

#include <array>
#include <optional>

namespace lr::uaparser {

// Up to five output fields per entry (family and four version parts for systems).
struct Parser::Rule {
  // RE2 objects can be neither copied nor moved; the pointer lets a Rule move when its vector
  // grows.
  std::unique_ptr<re2::RE2> re;
  std::array<std::optional<std::string>, 5> replacements;
};

namespace {

constexpr int kMaxGroups = 10;  // $0 .. $9

struct Match {
  // Views into the text being matched, not copies, so a Match must not outlive that text.
  std::array<re2::StringPiece, kMaxGroups> groups{};
  int count = 0;

  // The group's text; empty when it did not take part or does not exist.
  std::string_view Group(int i) const {
    if (i >= count || groups[i].data() == nullptr) return {};
    return std::string_view(groups[i].data(), groups[i].size());
  }
};

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::string Substitute(const std::string& tmpl, const Match& m) {
  std::string out;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    // Only one digit is read, so "$12" is group 1 followed by a literal 2. "$0" and a "$" at the
    // end are copied as they stand.
    if (tmpl[i] == '$' && i + 1 < tmpl.size() && tmpl[i + 1] >= '1' && tmpl[i + 1] <= '9') {
      out += m.Group(tmpl[i + 1] - '0');
      ++i;
    } else {
      out += tmpl[i];
    }
  }
  return out;
}

// Field i of a match: its replacement with the groups put in, else the given group.
std::string Field(const Parser::Rule& rule, const Match& m, size_t i, int group) {
  // A replacement that is present but empty still wins over the group. Trimming drops the blank an
  // absent group leaves: "HTC $2" without a group 2 gives "HTC".
  if (rule.replacements[i]) return Trim(Substitute(*rule.replacements[i], m));
  if (group < 0) return {};
  return Trim(m.Group(group));
}

std::optional<std::string> Scalar(const YAML::Node& entry, const char* key) {
  YAML::Node n = entry[key];
  // An absent key, a null or a nested list counts as not given, whereas a quoted empty string is
  // returned as a value.
  if (!n || !n.IsScalar()) return std::nullopt;
  return n.Scalar();
}

// Compiles one list; entries without a regex are counted in skipped. An expression RE2 cannot
// compile fails the whole file: a rule that silently never matches would hide the fault.
Result<std::vector<Parser::Rule>> CompileList(const YAML::Node& root, const char* list,
                                              const std::array<const char*, 5>& fields,
                                              size_t& skipped) {
  std::vector<Parser::Rule> rules;
  YAML::Node entries = root[list];
  // A missing section is no error: its list stays empty and Parse keeps the defaults for that
  // part.
  if (!entries || !entries.IsSequence()) return rules;
  size_t index = 0;
  for (const YAML::Node& entry : entries) {
    // Taken before the skip below, so the place in an error message counts from 0 over all
    // entries, skipped ones included.
    const size_t at = index++;
    auto regex = entry.IsMap() ? Scalar(entry, "regex") : std::nullopt;
    if (!regex) {
      ++skipped;
      continue;
    }
    re2::RE2::Options opts;
    opts.set_log_errors(false);
    opts.set_case_sensitive(Scalar(entry, "regex_flag").value_or("") != "i");
    Parser::Rule rule;
    rule.re = std::make_unique<re2::RE2>(*regex, opts);
    if (!rule.re->ok()) {
      return Error::Plain(std::string(list) + "[" + std::to_string(at) + "]: cannot compile \"" +
                          *regex + "\": " + rule.re->error());
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      // A null name marks a slot this list does not use; its replacement stays unset.
      if (fields[i]) rule.replacements[i] = Scalar(entry, fields[i]);
    }
    rules.push_back(std::move(rule));
  }
  return rules;
}

// The first rule that matches, and its groups.
const Parser::Rule* First(const std::vector<Parser::Rule>& rules, std::string_view text, Match& m) {
  re2::StringPiece input(text.data(), text.size());
  for (const Parser::Rule& rule : rules) {
    // Slot 0 holds the whole match, hence the + 1. (Firefox)/(\d+)\.(\d+) has three groups, so n
    // is 4 and asking for group 4, the patch, gives an empty text.
    int n = std::min(rule.re->NumberOfCapturingGroups() + 1, kMaxGroups);
    if (rule.re->Match(input, 0, input.size(), re2::RE2::UNANCHORED, m.groups.data(), n)) {
      m.count = n;
      return &rule;
    }
  }
  return nullptr;
}

// A rule can match and still yield an empty family, from an absent group or a blank replacement.
std::string OrOther(std::string s) {
  return s.empty() ? "Other" : s;
}

}  // namespace

// Defined here because destroying the rule vectors needs the complete Rule, which the header only
// declares.
Parser::~Parser() = default;

size_t Parser::Compiled() const {
  return user_agent_rules_.size() + os_rules_.size() + device_rules_.size();
}

Result<std::shared_ptr<const Parser>> Parser::Load(const std::string& path) {
  try {
    return Compile(YAML::LoadFile(path));
  } catch (const YAML::Exception& e) {
    return Error::Plain(e.what());
  }
}

Result<std::shared_ptr<const Parser>> Parser::FromYaml(const std::string& yaml_text) {
  try {
    return Compile(YAML::Load(yaml_text));
  } catch (const YAML::Exception& e) {
    return Error::Plain(e.what());
  }
}

Result<std::shared_ptr<const Parser>> Parser::Compile(const YAML::Node& root) {
  // An empty document has a null root, so it fails here too.
  if (!root.IsMap()) return Error::Plain("User-Agent expression file is not a mapping");
  // The constructor is private, so std::make_shared could not call it.
  std::shared_ptr<Parser> p(new Parser());
  auto ua = CompileList(
      root, "user_agent_parsers",
      {"family_replacement", "v1_replacement", "v2_replacement", "v3_replacement", nullptr},
      p->skipped_);
  if (!ua.ok()) return ua.TakeError();
  auto os = CompileList(root, "os_parsers",
                        {"os_replacement", "os_v1_replacement", "os_v2_replacement",
                         "os_v3_replacement", "os_v4_replacement"},
                        p->skipped_);
  if (!os.ok()) return os.TakeError();
  auto device = CompileList(
      root, "device_parsers",
      {"device_replacement", "brand_replacement", "model_replacement", nullptr, nullptr},
      p->skipped_);
  if (!device.ok()) return device.TakeError();
  p->user_agent_rules_ = std::move(*ua);
  p->os_rules_ = std::move(*os);
  p->device_rules_ = std::move(*device);
  return std::shared_ptr<const Parser>(std::move(p));
}

Client Parser::Parse(std::string_view user_agent) const {
  Client c;
  Match m;
  if (const Rule* r = First(user_agent_rules_, user_agent, m)) {
    c.user_agent.family = OrOther(Field(*r, m, 0, 1));
    c.user_agent.major = Field(*r, m, 1, 2);
    c.user_agent.minor = Field(*r, m, 2, 3);
    c.user_agent.patch = Field(*r, m, 3, 4);
  }
  m = Match();
  if (const Rule* r = First(os_rules_, user_agent, m)) {
    c.os.family = OrOther(Field(*r, m, 0, 1));
    c.os.major = Field(*r, m, 1, 2);
    c.os.minor = Field(*r, m, 2, 3);
    c.os.patch = Field(*r, m, 3, 4);
    c.os.patch_minor = Field(*r, m, 4, 5);
  }
  m = Match();
  if (const Rule* r = First(device_rules_, user_agent, m)) {
    c.device.family = OrOther(Field(*r, m, 0, 1));
    // With -1 no group stands in for the brand: it stays empty unless the entry has a
    // brand_replacement. The model falls back to group 1, as the family does.
    c.device.brand = Field(*r, m, 1, -1);
    c.device.model = Field(*r, m, 2, 1);
  }
  return c;
}

}  // namespace lr::uaparser
