/*
 * Checks how level words are parsed and which JSON lines a Logger hands to its sink. Most tests
 * log through a Fixture, which ties a Logger to a Capture and a settable clock, then compare whole
 * lines or pick fields out of them by text search. The expected text therefore depends on member
 * order and on the source line of the logging call. The last test swaps the process-wide logger
 * instead and leaves its replacement installed.
 */
#include "internal/util/log/app_log.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/common/log/test_support.h"

namespace lr::applog {
namespace {

using lr::testing::Capture;
using lr::testing::LocalTime;
using std::chrono::system_clock;

// The sink holds this, so a Fixture must stay where it was built. Members are built in declaration
// order, so the clock and the capture exist before the logger that uses them and are destroyed
// after it.
struct Fixture {
  explicit Fixture(Level level, system_clock::time_point start = LocalTime(2024, 1, 2, 3, 4, 5))
      : now(std::make_shared<system_clock::time_point>(start)),
        logger(
            level, [this](std::string_view line) { out(line); }, [n = now] { return *n; }) {}

  std::shared_ptr<system_clock::time_point> now;
  Capture out;
  Logger logger;
};

TEST(AppLogTest, LevelWord) {
  const struct {
    const char* word;
    Level want;
  } cases[] = {
      {"debug", Level::kDebug},  {"DEBUG", Level::kDebug}, {"info", Level::kInfo},
      {"Warn", Level::kWarn},    {"WARN", Level::kWarn},   {"error", Level::kError},
      {"warning", Level::kInfo}, {"", Level::kInfo},       {"fatal", Level::kInfo},
  };
  // Case does not matter, and an unknown word falls back to info rather than failing: "warning" is
  // not taken for warn, so it gives kInfo.
  for (const auto& c : cases) EXPECT_EQ(ParseLevel(c.word), c.want) << '"' << c.word << '"';

  auto logger = NewLogger("WARN");
  ASSERT_TRUE(logger.ok());
  EXPECT_EQ((*logger)->level(), Level::kWarn);
}

TEST(AppLogTest, LinesBelowTheLevelAreDropped) {
  const struct {
    Level level;
    std::vector<std::string> want;
  } cases[] = {
      {Level::kDebug, {"DEBUG", "INFO", "WARN", "ERROR"}},
      {Level::kInfo, {"INFO", "WARN", "ERROR"}},
      {Level::kWarn, {"WARN", "ERROR"}},
      {Level::kError, {"ERROR"}},
  };
  for (const auto& c : cases) {
    Fixture f(c.level);
    f.logger.Debug(lr::Ctx(), "msg", "d");
    f.logger.Info(lr::Ctx(), "msg", "i");
    f.logger.Warn(lr::Ctx(), "msg", "w");
    f.logger.Error(lr::Ctx(), "msg", "e");
    std::vector<std::string> got;
    for (const auto& line : f.out.lines()) {
      const size_t start = line.find("\"level\":\"") + 9;
      got.push_back(line.substr(start, line.find('"', start) - start));
    }
    EXPECT_EQ(got, c.want) << static_cast<int>(c.level);
  }
}

TEST(AppLogTest, LineCarriesTimeCallerTraceAndPairsInOrder) {
  const struct {
    const char* tz;
    const char* ts;
  } zones[] = {
      {"CST-8", "2024-01-02T03:04:05+08:00"},
      {"UTC0", "2024-01-02T03:04:05Z"},
      {"NST+3:30", "2024-01-02T03:04:05-03:30"},
  };
  // POSIX zone strings count the offset westwards, so CST-8 is printed as +08:00 and NST+3:30 as
  // -03:30; a zero offset becomes Z. The zone must be set before the Fixture, whose start time is
  // converted through it.
  for (const auto& z : zones) {
    lr::testing::ScopedTimeZone tz(z.tz);
    Fixture f(Level::kInfo);
    const lr::Ctx ctx = lr::Ctx().WithTrace("4bf92f35", "00f067aa");
    // Has to sit directly above the two calls, and they must stay on adjacent lines, because their
    // caller fields are compared with line and line + 1.
    const int line = __LINE__ + 1;
    f.logger.Info(ctx, "msg", "[HTTP] server listening on: 127.0.0.1:8000", "code", 200);
    // Three values make one pair and a lone key, which is written with an empty value. The empty
    // context still yields both trace members.
    f.logger.Warn(lr::Ctx(), "kind", "server", "orphan");
    const std::string caller = "log/app_log_test.cpp:";
    const std::vector<std::string> want = {
        std::string(R"({"level":"INFO","ts":")") + z.ts + R"(","caller":")" + caller +
            std::to_string(line) +
            R"(","trace.id":"4bf92f35","span.id":"00f067aa","msg":"[HTTP] server listening on: 127.0.0.1:8000","code":200})",
        std::string(R"({"level":"WARN","ts":")") + z.ts + R"(","caller":")" + caller +
            std::to_string(line + 1) +
            R"(","trace.id":"","span.id":"","kind":"server","orphan":""})",
    };
    EXPECT_EQ(f.out.lines(), want) << z.tz;
  }
}

TEST(AppLogTest, ErrorLinesCarryAStackTraceLast) {
  Fixture f(Level::kInfo);
  f.logger.Error(lr::Ctx(), "msg", "unzip failed");
  f.logger.Warn(lr::Ctx(), "msg", "no stack");
  const auto lines = f.out.lines();
  ASSERT_EQ(lines.size(), 2u);
  const size_t at = lines[0].find(R"(,"msg":"unzip failed","stacktrace":")");
  ASSERT_NE(at, std::string::npos) << lines[0];
  // The matched text takes 36 characters and the closing quote and brace two more, so an empty
  // trace would end at at + 38; passing needs at least three characters of trace.
  EXPECT_GT(lines[0].size(), at + 40) << "empty stack trace: " << lines[0];
  EXPECT_EQ(lines[0].back(), '}');
  EXPECT_EQ(lines[1].find("stacktrace"), std::string::npos);
}

TEST(AppLogTest, SamplingKeepsFirstHundredThenEveryHundredthPerLevelAndSecond) {
  Fixture f(Level::kDebug);
  // The clock stands still, so all 250 calls share one second: 1 to 100 are kept, then 200, and a
  // 300th is never reached. Debug stops at 150, before its own 200th, which leaves 100 lines.
  for (int i = 1; i <= 250; ++i) f.logger.Info(lr::Ctx(), "i", i);
  for (int i = 1; i <= 150; ++i) f.logger.Debug(lr::Ctx(), "d", i);  // counted apart from info
  for (int i = 1; i <= 300; ++i) f.logger.Warn(lr::Ctx(), "w", i);   // never sampled
  for (int i = 1; i <= 300; ++i) f.logger.Error(lr::Ctx(), "e", i);  // never sampled
  *f.now += std::chrono::seconds(1);
  f.logger.Info(lr::Ctx(), "i", 1000);  // a new second starts a new count

  std::vector<int> info, debug;
  int warn = 0, error = 0;
  for (const auto& line : f.out.lines()) {
    const auto num = [&](const char* key) {
      return std::stoi(line.substr(line.find(key) + std::string(key).size()));
    };
    if (line.find(R"("level":"INFO")") != std::string::npos) info.push_back(num(R"("i":)"));
    if (line.find(R"("level":"DEBUG")") != std::string::npos) debug.push_back(num(R"("d":)"));
    if (line.find(R"("level":"WARN")") != std::string::npos) ++warn;
    if (line.find(R"("level":"ERROR")") != std::string::npos) ++error;
  }
  std::vector<int> want_info;
  for (int i = 1; i <= 100; ++i) want_info.push_back(i);
  want_info.push_back(200);
  want_info.push_back(1000);
  EXPECT_EQ(info, want_info);
  EXPECT_EQ(debug.size(), 100u);
  EXPECT_EQ(warn, 300);
  EXPECT_EQ(error, 300);
}

TEST(AppLogTest, GlobalLoggerCanBeReplacedAndOldReferencesStayValid) {
  Logger& before = Global();
  EXPECT_EQ(before.level(), Level::kInfo);

  // The replacement logger outlives this test, so its sink shares ownership of the capture instead
  // of referring to a local.
  auto capture = std::make_shared<Capture>();
  SetGlobal(std::make_shared<Logger>(Level::kError,
                                     [capture](std::string_view line) { (*capture)(line); }));
  Global().Error(lr::Ctx(), "msg", "admin id missing");
  Global().Info(lr::Ctx(), "msg", "dropped");
  ASSERT_EQ(capture->lines().size(), 1u);
  EXPECT_NE(capture->lines()[0].find(R"("msg":"admin id missing")"), std::string::npos);
  EXPECT_EQ(before.level(), Level::kInfo);  // still a live object
}

}  // namespace
}  // namespace lr::applog
