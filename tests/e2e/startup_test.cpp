// The process as an operator meets it: options, fatal start-up failures, stop on a signal, logs.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "tests/e2e/harness/server_process.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Startup, HelpPrintsUsageAndExitsZeroWithoutReadingFiles) {
  Workdir dir;
  // With the data folder gone, a server that loaded its files before looking at the options would
  // fail as in the missing_ipv4_database case below, with status 2 instead of 0.
  fs::remove_all(dir.File("share"));
  for (const char* opt : {"-h", "-help", "--help"}) {
    ServerProcess p(dir, {opt});
    EXPECT_EQ(p.Wait(), 0) << opt;
    EXPECT_NE(p.Stderr().find("config path, eg: -conf config.yaml"), std::string::npos);
    EXPECT_NE(p.Stderr().find("./share/file/data_ip/data_ip.dat"), std::string::npos);
  }
}

TEST(Startup, MalformedCommandLineExitsTwo) {
  Workdir dir;
  // Two kinds of mistake: an option the program does not take, and -conf without the value it
  // needs.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-port", "80"}, std::vector<std::string>{"-conf"}}) {
    ServerProcess p(dir, args);
    EXPECT_EQ(p.Wait(), 2) << args[0];
    EXPECT_NE(p.Stderr().find("Usage of"), std::string::npos);
  }
}

// One way to break the start. The loop below calls arrange on a folder that already holds a
// rendered config, then starts the server there. An empty expected_text asks only for exit status
// 2 and some text on standard error.
struct FatalCase {
  const char* name;
  std::function<void(Workdir&, ServerConfig&)> arrange;  // may rewrite the config file after
  std::string expected_text;
};

// Cuts from section_start up to, but not including, next_section: the lines "a", "data:", "x",
// "log:" become "a", "log:". The second search starts at the cut, so next_section must come later
// in the text. If either marker is missing, e is npos and the second substr throws
// std::out_of_range instead of returning an unchanged config.
std::string WithoutSection(const std::string& yaml, const std::string& section_start,
                           const std::string& next_section) {
  auto b = yaml.find(section_start);
  auto e = yaml.find(next_section, b);
  return yaml.substr(0, b) + yaml.substr(e);
}

TEST(Startup, FatalFailuresExitTwoWithTheirText) {
  const std::vector<FatalCase> cases = {
      {"missing_ipv4_database",
       [](Workdir& d, ServerConfig&) { fs::remove(d.File("share/file/data_ip/data_ip.dat")); },
       "ipv4数据库不存在"},
      {"truncated_ipv4_database",
       [](Workdir& d, ServerConfig&) {
         // The file still exists, so this case gets past the missing-file check and fails on the
         // content.
         fs::resize_file(d.File("share/file/data_ip/data_ip.dat"), 5);
       },
       "ipv4"},
      {"missing_user_agent_file",
       [](Workdir& d, ServerConfig&) { fs::remove(d.File("share/file/data_ip/regexes.yaml")); },
       ""},
      {"user_agent_file_not_yaml",
       [](Workdir& d, ServerConfig&) {
         d.Write("share/file/data_ip/regexes.yaml", "user_agent_parsers: [\n  - regex: 'a'\n");
       },
       ""},
      {"user_agent_expression_re2_cannot_compile",
       [](Workdir& d, ServerConfig&) {
         // The first expression compiles; the second has a lookahead, which RE2 does not support.
         // The index 1 in the expected text therefore counts from zero.
         d.Write("share/file/data_ip/regexes.yaml",
                 "user_agent_parsers:\n  - regex: 'Fine/(\\d+)'\n  - regex: 'Ahead(?=Look)'\n");
       },
       "user_agent_parsers[1]: cannot compile \"Ahead(?=Look)\""},
      {"missing_database_section",
       [](Workdir& d, ServerConfig& c) {
         d.Write("configs/config.yaml", WithoutSection(RenderConfig(c), "data:\n", "log:\n"));
       },
       "database config is nil"},
      {"missing_http_section",
       [](Workdir& d, ServerConfig& c) {
         d.Write("configs/config.yaml", WithoutSection(RenderConfig(c), "server:\n", "data:\n"));
       },
       "http server config is nil"},
      {"missing_srv_configure",
       [](Workdir& d, ServerConfig& c) {
         d.Write("configs/config.yaml",
                 WithoutSection(RenderConfig(c), "srv_configure:", "server:\n"));
       },
       "配置分发地址未配置"},
      {"unknown_database_type",
       [](Workdir& d, ServerConfig& c) {
         c.db_type = "SQLite";
         // The loop wrote the file before c was changed, so it has to be rendered and written
         // again for the new type to reach the server.
         d.Write("configs/config.yaml", RenderConfig(c));
       },
       "暂不支持该类型数据库"},
      {"value_of_wrong_kind",
       [](Workdir& d, ServerConfig& c) {
         std::string y = RenderConfig(c);
         // The count 10 is the length of "timeout: 0". If the rendered config lacks that text,
         // find gives npos and replace throws.
         y.replace(y.find("timeout: 0"), 10, "timeout: abc");
         d.Write("configs/config.yaml", y);
       },
       ""},
      {"unreadable_config",
       [](Workdir& d, ServerConfig&) { fs::remove(d.File("configs/config.yaml")); }, ""},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so that a file removed or damaged by one case cannot cause the
    // failure seen in the next.
    Workdir dir;
    ServerConfig cfg;
    dir.Write("configs/config.yaml", RenderConfig(cfg));
    c.arrange(dir, cfg);
    ServerProcess p(dir, {"-conf", "./configs/config.yaml"});
    EXPECT_EQ(p.Wait(), 2) << c.name << "\n" << p.Stderr();
    EXPECT_FALSE(p.Stderr().empty()) << c.name;
    if (!c.expected_text.empty()) {
      EXPECT_NE(p.Stderr().find(c.expected_text), std::string::npos) << c.name << "\n"
                                                                     << p.Stderr();
    }
  }
}

TEST(Startup, AddressInUseExitsTwo) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The empty braces leave sin_port at 0, so bind picks a free port. getsockname then writes that
  // port into addr in network byte order, hence the ntohs below.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  Workdir dir;
  ServerConfig cfg;
  cfg.addr = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  dir.Write("configs/config.yaml", RenderConfig(cfg));
  ServerProcess p(dir, {"-conf", "./configs/config.yaml"});
  EXPECT_EQ(p.Wait(), 2) << p.Stderr();
  // The socket has to stay open until the server has ended, or the port would be free again when
  // the server tries it.
  close(fd);
}

TEST(Startup, ServesAndStopsOnTerminateWithStatusZero) {
  Workdir dir;
  auto server = ServerProcess::Start(dir);
  auto res = server.Get("/v1/video/add");
  EXPECT_EQ(res.status, 404) << res.error;
  // One second more than the 10 seconds a stop may take, so a slow stop still shows its own exit
  // status here.
  auto status = server.Stop(std::chrono::seconds(11));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << server.Stderr();
  EXPECT_NE(server.Stderr().find("[HTTP] server stopping"), std::string::npos);
}

// Port 0 in the configuration: the system picks a free port and the server prints the one it
// got, so servers started side by side never compete for one.
TEST(Startup, ListensWhereTheSystemPutsItAndPrintsTheAddress) {
  Workdir first_dir, second_dir;
  auto first = ServerProcess::Start(first_dir);
  auto second = ServerProcess::Start(second_dir);
  // The file still says port 0 after the start, so the ports matched below cannot have come from
  // the configuration.
  EXPECT_NE(first_dir.Read("configs/config.yaml").find("addr: \"127.0.0.1:0\""), std::string::npos);
  // The port may not begin with 0, so an address that merely repeats the configured port 0 does
  // not match.
  const std::regex printed(R"(http://127\.0\.0\.1:([1-9][0-9]*))");
  std::smatch m1, m2;
  ASSERT_TRUE(std::regex_match(first.base_url(), m1, printed)) << first.base_url();
  ASSERT_TRUE(std::regex_match(second.base_url(), m2, printed)) << second.base_url();
  EXPECT_NE(m1[1].str(), m2[1].str());
  EXPECT_EQ(first.Get("/v1/video/add").status, 404);
  EXPECT_EQ(second.Get("/v1/video/add").status, 404);
}

TEST(Startup, StopsOnInterruptAndQuitToo) {
  for (int sig : {SIGINT, SIGQUIT}) {
    Workdir dir;
    auto server = ServerProcess::Start(dir);
    server.Signal(sig);
    // If the process is still running after the wait there is no status to equal 0, so a signal
    // that is ignored fails here too.
    EXPECT_EQ(server.Wait(std::chrono::seconds(11)), 0) << sig;
  }
}

TEST(Startup, DatabasesAndOperationsLogAreCreatedInTheWorkingFolder) {
  Workdir dir;
  {
    // The inner block ends the server's life before the folder is inspected, so the checks see
    // what a finished run leaves behind.
    auto server = ServerProcess::Start(dir);
    ASSERT_EQ(server.Stop(), 0);
  }
  EXPECT_TRUE(dir.Exists("share/lumenreel.db"));
  EXPECT_TRUE(dir.Exists("share/lumenreel_back.db"));
  ASSERT_TRUE(fs::is_symlink(dir.File("logs/log")));
  // Only the last part of the link's target is compared, so it does not matter whether the link is
  // relative or absolute.
  std::string target = fs::read_symlink(dir.File("logs/log")).filename().string();
  EXPECT_TRUE(std::regex_match(target, std::regex(R"(log\.\d{8}\.log)"))) << target;
}

}  // namespace
}  // namespace lr::e2e
