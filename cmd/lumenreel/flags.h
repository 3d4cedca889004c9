// Command-line options in the usual single-dash long form: -name=value or -name value (two
// dashes work too). Parsing stops at the first argument that is not an option.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lr::cmd {

struct Flag {
  std::string name;
  std::string usage;
  std::string default_value;
  std::string value;
};

enum class ParseOutcome { kOk, kHelp, kError };

class FlagSet {
 public:
  explicit FlagSet(std::string program) : program_(std::move(program)) {}

  // Declares a text option; the returned reference stays valid for the set's life.
  const std::string& String(const std::string& name, const std::string& default_value,
                            const std::string& usage);

  // args excludes the program name. On kError, error() holds the complaint.
  ParseOutcome Parse(const std::vector<std::string>& args);
  const std::string& error() const { return error_; }

  // Every option with its default and usage text, sorted by name.
  std::string Usage() const;

 private:
  Flag* Find(const std::string& name);

  std::string program_;
  std::vector<std::unique_ptr<Flag>> flags_;
  std::string error_;
};

}  // namespace lr::cmd
