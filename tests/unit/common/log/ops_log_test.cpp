/*
 * Exercises the lr::log functions end to end: lines go to dated files in a temporary folder and to
 * a captured console, under a clock the tests move by hand. The fixture installs a fresh
 * process-wide logger before each of its tests, which then log through the free functions and read
 * the files back. Moving the clock to another day is what triggers the new file, the moved link
 * and the clean-up. The last two tests work without the fixture, on start-up failure and on the
 * plain text log.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/log/log.h"
#include "tests/unit/common/log/test_support.h"

namespace lr::log {
namespace {

namespace fs = std::filesystem;
using lr::testing::Capture;
using lr::testing::LocalTime;
using lr::testing::ReadLines;
using std::chrono::system_clock;

// The installed logger is process-wide and can outlive the fixture object, so its callbacks own
// the clock and the console through shared pointers rather than through this. The clock is an
// atomic tick count because logging threads read it.
class OpsLogTest : public ::testing::Test {
 protected:
  void SetUp() override { Init(LocalTime(2024, 1, 2, 3, 4, 5)); }

  void Init(system_clock::time_point start) {
    SetNow(start);
    // Calling Init again replaces the logger but keeps the folder, clock and console, so a test
    // can start over at another time. An Error converts to true on failure, hence ASSERT_FALSE.
    Config config;
    config.log_path = (dir_.path() / "logs" / "log").string();
    auto now = now_;
    auto console = console_;
    config.now = [now] { return system_clock::time_point(system_clock::duration(now->load())); };
    config.console = [console](std::string_view line) { (*console)(line); };
    ASSERT_FALSE(InitLoggerWith(std::move(config)));
  }
  void SetNow(system_clock::time_point t) { now_->store(t.time_since_epoch().count()); }
  fs::path LogDir() const { return dir_.path() / "logs"; }

  // Declared first so that the zone is in force before SetUp converts any local time, and is
  // restored last.
  lr::testing::ScopedTimeZone tz_{"CST-8"};
  lr::testing::TempDir dir_;
  std::shared_ptr<std::atomic<int64_t>> now_ = std::make_shared<std::atomic<int64_t>>(0);
  std::shared_ptr<Capture> console_ = std::make_shared<Capture>();
};

TEST_F(OpsLogTest, LineHasMembersInOrderAndGoesToFileAndConsole) {
  const lr::Ctx ctx = lr::Ctx().WithTrace("trace-1", "span-1");  // never copied into this log
  const int line = __LINE__ + 1;
  // An error value is reduced to its message: the status 400 and the code INVALID of the next call
  // do not show up in the line.
  Info(ctx, "msg", "text", "count", 3, "err", lr::Error::Plain("record not found"));
  Warn(ctx, "err", lr::Error::Status(400, "INVALID", "bad input"));

  const std::string caller = "log/ops_log_test.cpp:" + std::to_string(line);
  const std::vector<std::string> want = {
      R"({"level":"INFO","time":"2024-01-02 03:04:05","caller":")" + caller +
          R"(","msg":"text","count":3,"err":"record not found"})",
      R"({"level":"WARN","time":"2024-01-02 03:04:05","caller":"log/ops_log_test.cpp:)" +
          std::to_string(line + 1) + R"(","err":"bad input"})",
  };
  EXPECT_EQ(console_->lines(), want);
  EXPECT_EQ(ReadLines(LogDir() / "log.20240102.log"), want);
}

TEST_F(OpsLogTest, ValuesAreWrittenInTheirJsonForm) {
  struct Case {
    const char* name;
    Values kv;
    std::string pairs;  // the members after "caller"
  };
  const std::vector<Case> cases = {
      {"text", MakeValues("k", std::string("v"), "sv", std::string_view("w")),
       R"("k":"v","sv":"w")"},
      {"integers",
       MakeValues("min", std::numeric_limits<int64_t>::min(), "max",
                  std::numeric_limits<uint64_t>::max(), "short", static_cast<short>(-7)),
       R"("min":-9223372036854775808,"max":18446744073709551615,"short":-7)"},
      {"floats and bools", MakeValues("d", 0.1, "nan", std::nan(""), "t", true, "f", false),
       R"("d":0.1,"nan":"NaN","t":true,"f":false)"},
      {"no failure is null", MakeValues("err", lr::Error()), R"("err":null)"},
      {"escapes", MakeValues("q", "say \"hi\"\\\n\t\x01"), R"("q":"say \"hi\"\\\n\t\u0001")"},
      {"utf-8 passes, broken bytes do not", MakeValues("名", "视频\xff"), R"("名":"视频\ufffd")"},
      {"non-text key", MakeValues(7, "seven"), R"("7":"seven")"},
      {"no pairs", Values{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = static_cast<int>(console_->lines().size());
    const int line = __LINE__ + 1;
    Write(Level::kInfo, lr::Ctx(), c.kv);
    const auto lines = console_->lines();
    ASSERT_EQ(static_cast<int>(lines.size()), before + 1);
    std::string want =
        R"({"level":"INFO","time":"2024-01-02 03:04:05","caller":"log/ops_log_test.cpp:)" +
        std::to_string(line) + "\"";
    // With no pairs the line closes right after the caller, without a trailing comma.
    if (!c.pairs.empty()) want += "," + c.pairs;
    want += "}";
    EXPECT_EQ(lines.back(), want);
  }
}

TEST_F(OpsLogTest, OddNumberOfValuesWarnsAndKeepsThePairs) {
  const int line = __LINE__ + 1;
  // Three values cannot pair up, so a bare WARN line without caller or message comes first; the
  // real line follows with "orphan" given an empty value.
  Info(lr::Ctx(), "msg", "saved", "orphan");
  const std::vector<std::string> want = {
      R"({"level":"WARN","time":"2024-01-02 03:04:05"})",
      R"({"level":"INFO","time":"2024-01-02 03:04:05","caller":"log/ops_log_test.cpp:)" +
          std::to_string(line) + R"(","msg":"saved","orphan":""})",
  };
  EXPECT_EQ(console_->lines(), want);
  EXPECT_EQ(ReadLines(LogDir() / "log.20240102.log"), want);
}

TEST_F(OpsLogTest, MidnightStartsANewFileAndMovesTheLink) {
  // The clock goes from one second before midnight to one second after, with no new Init in
  // between, so the logger itself has to notice the date while writing the second line.
  Init(LocalTime(2024, 1, 2, 23, 59, 59));
  Info(lr::Ctx(), "n", 1);
  SetNow(LocalTime(2024, 1, 3, 0, 0, 1));
  Info(lr::Ctx(), "n", 2);

  const auto day1 = ReadLines(LogDir() / "log.20240102.log");
  const auto day2 = ReadLines(LogDir() / "log.20240103.log");
  ASSERT_EQ(day1.size(), 1u);
  ASSERT_EQ(day2.size(), 1u);
  EXPECT_NE(day1[0].find(R"("time":"2024-01-02 23:59:59")"), std::string::npos);
  EXPECT_NE(day2[0].find(R"("time":"2024-01-03 00:00:01")"), std::string::npos);
  EXPECT_NE(day2[0].find(R"("n":2)"), std::string::npos);

  ASSERT_TRUE(fs::is_symlink(LogDir() / "log"));
  // The link target is a bare file name, relative to the log folder.
  EXPECT_EQ(fs::read_symlink(LogDir() / "log"), fs::path("log.20240103.log"));
  EXPECT_EQ(ReadLines(LogDir() / "log"), day2);
  EXPECT_EQ(console_->lines().size(), 2u);
}

TEST_F(OpsLogTest, ChangeOfFileDeletesOnlyOldLogFiles) {
  const auto now = LocalTime(2024, 1, 10, 0, 0, 1);
  const auto set_age = [&](const std::string& name, int days) {
    const fs::path p = LogDir() / name;
    // The temporary stream is closed at the end of this statement; a write after utimensat would
    // reset the modification time that it sets.
    std::ofstream(p) << "x\n";
    const std::time_t t = system_clock::to_time_t(now - std::chrono::hours(24) * days);
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  };
  set_age("log.20240101.log", 9);   // older than seven days: goes
  set_age("log.20240104.log", 6);   // stays
  set_age("notes.txt", 30);         // not a log file: stays
  set_age("log.20240101.txt", 30);  // not of the pattern: stays

  // Nothing is deleted until a line is logged on a new date, so the aged files have to be in place
  // before this.
  SetNow(now);
  Info(lr::Ctx(), "n", 1);

  EXPECT_FALSE(fs::exists(LogDir() / "log.20240101.log"));
  EXPECT_TRUE(fs::exists(LogDir() / "log.20240104.log"));
  EXPECT_TRUE(fs::exists(LogDir() / "notes.txt"));
  EXPECT_TRUE(fs::exists(LogDir() / "log.20240101.txt"));
  EXPECT_TRUE(fs::exists(LogDir() / "log.20240110.log"));
  // By its name this file is eight days old, but its modification time comes from the real clock.
  // It survives only if age is judged by that time and not by the date in the name.
  EXPECT_TRUE(fs::exists(LogDir() / "log.20240102.log"));  // the day before: recent
}

TEST_F(OpsLogTest, ARegularFileHoldingTheLinkNameIsLeftAlone) {
  // The link has to go first, or opening "log" for writing would follow it into the current day's
  // file.
  fs::remove(LogDir() / "log");
  std::ofstream(LogDir() / "log") << "keep me\n";
  SetNow(LocalTime(2024, 1, 3, 8, 0, 0));
  Info(lr::Ctx(), "n", 1);

  EXPECT_EQ(ReadLines(LogDir() / "log"), std::vector<std::string>{"keep me"});
  EXPECT_EQ(ReadLines(LogDir() / "log.20240103.log").size(), 1u);
}

TEST_F(OpsLogTest, ConcurrentLinesStayWhole) {
  constexpr int kThreads = 8, kLines = 200;
  const std::string payload(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) Info(lr::Ctx(), "thread", t, "i", i, "p", payload);
    });
  }
  for (auto& th : threads) th.join();

  const auto lines = ReadLines(LogDir() / "log.20240102.log");
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  std::vector<int> per_thread(kThreads, 0);
  for (const auto& l : lines) {
    ASSERT_EQ(l.rfind(R"({"level":"INFO")", 0), 0u) << l;
    // The tail is a quote, the 300-character payload, a quote and a brace, so it starts 303
    // characters from the end. A line mixed with another thread's text would fail here or at the
    // prefix check.
    ASSERT_EQ(l.substr(l.size() - payload.size() - 3), "\"" + payload + "\"}") << l;
    const size_t at = l.find(R"("thread":)");
    ASSERT_NE(at, std::string::npos);
    ++per_thread[std::stoi(l.substr(at + 9))];
  }
  for (int n : per_thread) EXPECT_EQ(n, kLines);
  EXPECT_EQ(console_->lines().size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(OpsLogTest, WriterThatCannotBeCreatedIsReportedAndTheOldLoggerStays) {
  // A regular file in the middle of the path makes it impossible to create the folders below it,
  // whatever rights the test runs with.
  std::ofstream(dir_.path() / "blocker") << "file, not a folder\n";
  Config config;
  config.log_path = (dir_.path() / "blocker" / "logs" / "log").string();
  const lr::Error err = InitLoggerWith(std::move(config));
  ASSERT_TRUE(err);
  EXPECT_NE(err.message().find("blocker"), std::string::npos) << err.message();

  // Still reaches the file opened in SetUp, so a failed initialisation must not have torn down the
  // logger in use.
  Info(lr::Ctx(), "still", "here");
  EXPECT_EQ(ReadLines(LogDir() / "log.20240102.log").size(), 1u);
}

TEST(OpsLogDeathTest, InitLoggerStopsTheProcessWhenTheFolderCannotBeMade) {
  // This style runs the test again in a fresh process instead of only forking, which matters once
  // other tests have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  lr::testing::TempDir dir;
  std::ofstream(dir.path() / "logs") << "file, not a folder\n";
  EXPECT_EXIT(
      {
        if (chdir(dir.path().c_str()) != 0) _exit(99);
        dup2(STDERR_FILENO, STDOUT_FILENO);  // let the matcher see standard output
        InitLogger();
        _exit(0);
      },
      ::testing::ExitedWithCode(2), "初始化日志库出错:mkdir");
}

TEST(PlainLogTest, DateAndTimeThenTheText) {
  lr::testing::ScopedTimeZone tz("CST-8");
  Capture out;
  SetPlainLogOutput([&](std::string_view line) { out(line); },
                    [] { return LocalTime(2024, 3, 4, 5, 6, 7); });
  PlainLog("database opened");
  PlainLog("ends with a line feed\n");
  // The sink refers to the local out, so it must be detached before out is destroyed. Capture cuts
  // off just one line feed, so a second one added to the text that already had one would show up
  // in the comparison.
  SetPlainLogOutput(nullptr);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"2024/03/04 05:06:07 database opened",
                                                   "2024/03/04 05:06:07 ends with a line feed"}));
}

}  // namespace
}  // namespace lr::log
