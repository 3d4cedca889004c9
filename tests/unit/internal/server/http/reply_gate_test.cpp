// The gate of whole-table replies: at most its width run at once, the rest in arrival order,
// each handed its place by the Leave that frees one; a request whose client left by its turn is
// dropped and its place goes on to the next.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "internal/server/http/reply/reply_gate.h"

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

// Requests named by letters; upper case: the client has left by the request's turn.
TEST(ReplyGate, DropsRequestsWhoseClientsLeftAndPassesTheirPlacesOn) {
  struct Case {
    std::string arrivals;  // in order, into a gate of width 1 whose place "x" holds
    std::string started;   // after x leaves and then each started one leaves
    std::string dropped;
  };
  const std::vector<Case> cases = {
      {"aBCd", "ad", "BC"},
      {"ABCD", "", "ABCD"},
      {"abc", "abc", ""},
      {"aBcD", "ac", "BD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrivals);
    ReplyGate gate(1);
    std::string started, dropped;
    gate.Run([] {});  // x
    for (char name : c.arrivals) {
      auto request = std::make_shared<char>(name);  // what the request holds
      ReplyGate::Turn turn;
      turn.start = [&started, request] { started += *request; };
      turn.gone = [name] { return std::isupper(static_cast<unsigned char>(name)) != 0; };
      // What drop holds is the last of the request: start has let go of it.
      turn.drop = [&dropped, request] {
        EXPECT_EQ(request.use_count(), 1) << *request;
        dropped += *request;
      };
      gate.Run(std::move(turn));
    }
    EXPECT_EQ(gate.Waiting(), c.arrivals.size());
    EXPECT_EQ(started, "");
    for (size_t i = 0; i <= c.started.size(); ++i) gate.Leave();
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_EQ(gate.Busy(), 0u);
    EXPECT_EQ(gate.Waiting(), 0u);
  }

  // A request gone on arrival takes no place for long: the next one runs at once.
  ReplyGate gate(1);
  std::string seen;
  gate.Run(
      ReplyGate::Turn{[&] { seen += "started"; }, [] { return true; }, [&] { seen += "dropped"; }});
  EXPECT_EQ(seen, "dropped");
  EXPECT_EQ(gate.Busy(), 0u);
  gate.Run([&] { seen += ",next"; });
  EXPECT_EQ(seen, "dropped,next");
}

TEST(ReplyGate, AWithdrawnTurnNeverRunsAndOneThatHadItsPlaceCannotBeWithdrawn) {
  ReplyGate gate(1);
  std::string seen;
  auto held = std::make_shared<int>(0);
  EXPECT_EQ(gate.Run(ReplyGate::Turn{[&] { seen += "a"; }, nullptr, nullptr}), 0u);
  const uint64_t b = gate.Run(ReplyGate::Turn{[&, held] { seen += "b"; }, nullptr, nullptr});
  const uint64_t c = gate.Run(ReplyGate::Turn{[&] { seen += "c"; }, nullptr, nullptr});
  ASSERT_NE(b, 0u);
  ASSERT_NE(c, b);
  EXPECT_TRUE(gate.Withdraw(b));
  EXPECT_EQ(held.use_count(), 1) << "what the withdrawn turn held is released";
  EXPECT_FALSE(gate.Withdraw(b));
  EXPECT_EQ(gate.Waiting(), 1u);

  gate.Leave();  // a's place goes to c, past the withdrawn b
  EXPECT_EQ(seen, "ac");
  EXPECT_FALSE(gate.Withdraw(c));
  gate.Leave();
  EXPECT_EQ(gate.Busy(), 0u);
  EXPECT_EQ(gate.Waiting(), 0u);
}

}  // namespace
}  // namespace lr::http
