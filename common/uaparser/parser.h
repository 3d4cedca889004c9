// User-Agent parser over an expression file in the uap-core layout: the lists
// user_agent_parsers, os_parsers and device_parsers, each entry a regex (regex_flag 'i' for case
// insensitive) with optional replacement fields in which $1 ... $9 stand for the regex's groups.
// The first entry of a list that matches decides; the compiled parser is read-only and safe to
// share between threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/uaparser/client.h"

namespace YAML {
class Node;
}

namespace lr::uaparser {

class Parser {
 public:
  // A missing file or text that is not YAML fails with the YAML loader's text; an expression
  // RE2 cannot compile fails with the list, the entry's place, the expression and RE2's text.
  static Result<std::shared_ptr<const Parser>> Load(const std::string& path);
  static Result<std::shared_ptr<const Parser>> FromYaml(const std::string& yaml_text);

  ~Parser();

  Client Parse(std::string_view user_agent) const;

  // Entries without a regex, which are passed over.
  size_t Skipped() const { return skipped_; }
  // Entries compiled, over the three lists.
  size_t Compiled() const;

  struct Rule;  // one compiled entry and its replacement fields

 private:
  Parser() = default;
  // Throws the YAML library's exceptions; Load and FromYaml turn them into failures.
  static Result<std::shared_ptr<const Parser>> Compile(const YAML::Node& root);

  std::vector<Rule> user_agent_rules_;
  std::vector<Rule> os_rules_;
  std::vector<Rule> device_rules_;
  size_t skipped_ = 0;
};

}  // namespace lr::uaparser
