/*
 * Checks that fresh trace and span identifiers have a fixed-length lower-case hex form and do not
 * repeat, and that a traceparent header is either split into its fields or refused whole.
 */
#include "internal/util/id/trace_id.h"

#include <gtest/gtest.h>

#include <set>

namespace lr::util {
namespace {

// True for an empty string as well, so the length checks have to come first to give this one
// meaning.
bool LowerHex(const std::string& s) {
  return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(TraceIdTest, NewIdentifiersHaveTheirFormAndDiffer) {
  std::set<std::string> traces, spans;
  for (int i = 0; i < 1000; ++i) {
    std::string t = NewTraceId(), s = NewSpanId();
    ASSERT_EQ(t.size(), 32u);
    ASSERT_EQ(s.size(), 16u);
    ASSERT_TRUE(LowerHex(t) && LowerHex(s)) << t << " " << s;
    // A set drops duplicates, so a final size of 1000 means that no draw repeated.
    traces.insert(t);
    spans.insert(s);
  }
  EXPECT_EQ(traces.size(), 1000u);
  EXPECT_EQ(spans.size(), 1000u);
}

TEST(TraceIdTest, ParsesTraceparent) {
  auto tp = ParseTraceparent("00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01");
  ASSERT_TRUE(tp);
  EXPECT_EQ(tp->trace_id, "4bf92f3577b34da6a3ce929d0e0e4736");
  EXPECT_EQ(tp->parent_id, "00f067aa0ba902b7");
  EXPECT_EQ(tp->flags, 1);
  // A later version may carry more fields.
  auto future = ParseTraceparent("cc-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-00-xyz");
  ASSERT_TRUE(future);
  EXPECT_EQ(future->flags, 0);

  // Nearly every entry is a readable header with one thing wrong, so a dropped check shows up as
  // that entry being accepted.
  const char* ignored[] = {
      "",
      "00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7",       // no flags
      "00-4BF92F3577B34DA6A3CE929D0E0E4736-00f067aa0ba902b7-01",    // upper case
      "00-00000000000000000000000000000000-00f067aa0ba902b7-01",    // zero trace
      "00-4bf92f3577b34da6a3ce929d0e0e4736-0000000000000000-01",    // zero parent
      "ff-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01",    // forbidden version
      "00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01-x",  // extra field on 00
      "cc-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01x",   // no dash before more
      "00-4bf92f3577b34da6a3ce929d0e0e473g-00f067aa0ba902b7-01",    // not hex
      "00_4bf92f3577b34da6a3ce929d0e0e4736_00f067aa0ba902b7_01",
  };
  for (const char* h : ignored) EXPECT_FALSE(ParseTraceparent(h)) << h;
}

}  // namespace
}  // namespace lr::util
