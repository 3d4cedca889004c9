// The gate of whole-table replies: at most its width run at once, the rest in arrival order,
// each handed its place by the Leave that frees one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/server/http/reply_gate.h"

namespace lr::http {
namespace {

TEST(ReplyGate, RunsAtMostItsWidthAndHandsPlacesOverInOrder) {
  ReplyGate gate(2);
  std::vector<std::string> started;
  auto run = [&](std::string name) { gate.Run([&started, name] { started.push_back(name); }); };
  run("a");
  run("b");
  run("c");
  run("d");
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(gate.Busy(), 2u);
  EXPECT_EQ(gate.Waiting(), 2u);

  gate.Leave();  // a's place goes to c
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(gate.Busy(), 2u);
  gate.Leave();
  gate.Leave();
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(gate.Busy(), 1u);
  EXPECT_EQ(gate.Waiting(), 0u);
  gate.Leave();
  EXPECT_EQ(gate.Busy(), 0u);

  // Places freed are taken again at once.
  run("e");
  run("f");
  EXPECT_EQ(started.size(), 6u);
  EXPECT_EQ(gate.Waiting(), 0u);
}

}  // namespace
}  // namespace lr::http
