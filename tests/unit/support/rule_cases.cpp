/*
 * Reads a text file of validation cases and checks each against the contract code. RunRuleCases
 * collects lines into one Case and passes it to Run when the next case or the end of the file
 * closes it. Run expands the request, decodes it into a message created from its type name, and
 * compares the validator's answer with the wanted text. A failing case does not stop the ones
 * after it.
 */
#include "tests/unit/support/rule_cases.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "internal/server/contract/operation.h"

namespace lr::testing {
namespace {

using google::protobuf::Message;

struct Case {
  int line = 0;
  std::string label;
  bool all = false;  // validate_all
  std::string type, input, want;
  bool has_request = false, has_want = false;
};

// Splits "word rest" at the first space.
std::pair<std::string, std::string> Head(const std::string& line) {
  const size_t sp = line.find(' ');
  if (sp == std::string::npos) return {line, ""};
  return {line.substr(0, sp), line.substr(sp + 1)};
}

std::unique_ptr<Message> NewMessage(const std::string& full_name) {
  // Finds only message types linked into this binary; for others the result is null, which Run
  // reports.
  const auto* d =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(full_name);
  if (d == nullptr) return nullptr;
  return std::unique_ptr<Message>(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
}

void Run(const std::string& path, const std::string& package, const Case& c) {
  ::testing::ScopedTrace trace(path.c_str(), c.line, c.label);
  if (!c.has_request || !c.has_want) {
    ADD_FAILURE() << "a case needs a validate line and an ok or error line";
    return;
  }
  std::unique_ptr<Message> msg = NewMessage(package + "." + c.type);
  ASSERT_NE(msg, nullptr) << "no message " << package << "." << c.type
                          << " is linked into this test";
  const std::string input = ExpandRuns(c.input);
  Error err;
  if (input.rfind('?', 0) == 0) {
    err = contract::DecodeQuery(input.substr(1), msg.get());
  } else if (input.rfind('{', 0) == 0) {
    err = contract::DecodeBody("application/json", input, msg.get());
  } else {
    FAIL() << "a request is a query after \"?\" or a JSON body";
  }
  // A request that does not decode fails the case, whatever error it wants. The message shows 200
  // characters at most, as an expanded run can be very long.
  ASSERT_FALSE(err) << input.substr(0, 200) << ": " << err.message();
  if (c.all) {
    EXPECT_EQ(contract::ValidateAll(*msg), c.want);
    return;
  }
  Error got = contract::Validate(*msg);
  if (c.want.empty()) {
    EXPECT_FALSE(got) << got.message();
    // Both entry points must agree that the request passes.
    EXPECT_EQ(contract::ValidateAll(*msg), "");
    return;
  }
  ASSERT_TRUE(got) << "passes, wanted: " << c.want;
  EXPECT_EQ(got.code(), 400);
  EXPECT_EQ(got.reason(), "VALIDATOR");
  EXPECT_EQ(got.message(), c.want);
}

}  // namespace

std::string ExpandRuns(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (true) {
    // For "a<<3*x|,>>b" the count is "3", the body "x" and the separator ",", giving "ax,x,xb". An
    // opening without its star or close ends the loop, and the remaining text is copied unchanged.
    const size_t open = text.find("<<", at);
    const size_t star = open == std::string::npos ? open : text.find('*', open);
    const size_t close = star == std::string::npos ? star : text.find(">>", star);
    if (close == std::string::npos) break;
    const std::string count = text.substr(open + 2, star - open - 2);
    std::string body = text.substr(star + 1, close - star - 1), sep;
    // The first bar splits the body, so the separator may hold a bar but the repeated text may
    // not.
    if (const size_t bar = body.find('|'); bar != std::string::npos) {
      sep = body.substr(bar + 1);
      body.resize(bar);
    }
    out += text.substr(at, open - at);
    const int n = std::stoi(count);
    for (int i = 0; i < n; ++i) out += (i > 0 ? sep : "") + body;
    at = close + 2;
  }
  return out + text.substr(at);
}

void RunRuleCases(const std::string& path) {
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot read " << path;
  std::string package;
  Case c;
  size_t cases = 0;
  auto flush = [&] {
    if (c.line == 0) return;
    // The package in force at this moment applies, so a package line must stand before the case
    // that needs it and not between that case and the next.
    Run(path, package, c);
    ++cases;
    c = Case{};
  };
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    auto [word, rest] = Head(line);
    if (word == "package") {
      package = rest;
    } else if (word == "case") {
      flush();
      c.line = number;
      c.label = rest;
    } else if (c.line != 0 && (word == "validate" || word == "validate_all")) {
      c.all = word == "validate_all";
      // Only the first space splits, so a JSON body keeps its own spaces. A type with no request
      // leaves the input empty, which Run rejects.
      std::tie(c.type, c.input) = Head(rest);
      c.has_request = true;
    } else if (c.line != 0 && word == "ok") {
      c.has_want = true;
    } else if (c.line != 0 && word == "error") {
      c.want = rest;
      c.has_want = true;
    } else {
      ADD_FAILURE_AT(path.c_str(), number) << "unreadable line: " << line;
    }
  }
  // No further case line follows the last case, so it is run here.
  flush();
  // Without this check, an empty case file would pass unnoticed.
  EXPECT_GT(cases, 0u) << path << " holds no case";
}

}  // namespace lr::testing
