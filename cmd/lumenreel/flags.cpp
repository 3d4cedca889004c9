/*
 * Keeps the options declared through String and fills them from the command line. Parse writes
 * into the same value that String handed out by reference, so callers see the result without a
 * lookup but must declare options before parsing. A failed parse can leave earlier options already
 * changed.
 */
#include "cmd/lumenreel/flags.h"

#include <algorithm>

namespace lr::cmd {

const std::string& FlagSet::String(const std::string& name, const std::string& default_value,
                                   const std::string& usage) {
  // Each Flag has its own heap block, so the returned reference survives when flags_ grows.
  auto f = std::make_unique<Flag>(Flag{name, usage, default_value, default_value});
  flags_.push_back(std::move(f));
  return flags_.back()->value;
}

Flag* FlagSet::Find(const std::string& name) {
  for (auto& f : flags_)
    if (f->name == name) return f.get();
  return nullptr;
}

ParseOutcome FlagSet::Parse(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') return ParseOutcome::kOk;  // first non-option
    size_t dashes = arg[1] == '-' ? 2 : 1;
    if (dashes == 2 && arg.size() == 2) return ParseOutcome::kOk;  // "--" ends the options
    std::string name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      error_ = "bad flag syntax: " + arg;
      return ParseOutcome::kError;
    }
    std::string value;
    bool has_value = false;
    // Only the first '=' splits: -conf=a=b sets conf to a=b, and -conf= sets it to an empty value.
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      has_value = true;
    }
    Flag* flag = Find(name);
    if (flag == nullptr) {
      // Help is answered only when no option of that name is declared.
      if (name == "h" || name == "help") return ParseOutcome::kHelp;
      error_ = "flag provided but not defined: -" + name;
      return ParseOutcome::kError;
    }
    if (!has_value) {
      if (i + 1 >= args.size()) {
        error_ = "flag needs an argument: -" + name;
        return ParseOutcome::kError;
      }
      // The next argument is taken as it stands, even when it begins with a dash.
      value = args[++i];
    }
    flag->value = value;
  }
  return ParseOutcome::kOk;
}

std::string FlagSet::Usage() const {
  std::vector<const Flag*> sorted;
  for (const auto& f : flags_) sorted.push_back(f.get());
  std::sort(sorted.begin(), sorted.end(),
            [](const Flag* a, const Flag* b) { return a->name < b->name; });
  std::string out = "Usage of " + program_ + ":\n";
  for (const Flag* f : sorted) {
    out += "  -" + f->name + " string\n    \t" + f->usage;
    if (!f->default_value.empty()) out += " (default \"" + f->default_value + "\")";
    out += "\n";
  }
  return out;
}

}  // namespace lr::cmd
