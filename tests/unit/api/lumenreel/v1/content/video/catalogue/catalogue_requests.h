// Builds request messages of the video, person and role contracts from JSON: a valid body per
// message, with single keys replaced or removed, so each case breaks exactly one rule.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/message.h>

namespace lr::catalogue_test {

// Key and raw JSON value; an empty value removes the key from the body.
using JsonFields = std::vector<std::pair<std::string, std::string>>;

// The package-qualified name of a message of the three contracts, by its short name.
std::string FullName(const std::string& short_name);

// A body that passes every rule of the message.
const JsonFields& ValidBody(const std::string& short_name);

// The valid body with the overrides applied (replacing a key in place, or appending it).
std::string Body(const std::string& short_name, const JsonFields& overrides);

// A fresh message of that type parsed from the JSON text; fails the test when it does not parse.
std::unique_ptr<google::protobuf::Message> Parse(const std::string& short_name,
                                                 const std::string& json);

// Every request message (and every part of a request) of the three contracts.
std::vector<std::string> RequestMessages();

// n copies of a JSON value as a JSON array ("[v,v,...]").
std::string Repeat(const std::string& value, int n);
// n characters of a three-byte UTF-8 letter, as a JSON string.
std::string Runes(int n);

}  // namespace lr::catalogue_test
