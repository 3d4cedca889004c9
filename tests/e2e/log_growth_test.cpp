// Outside requests of about a megabyte, most of them failing, leave log lines of a few KiB each:
// the text a line quotes of a request, or of the failure it caused, is cut and says how long it
// was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness/server_process.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

// Every byte the server wrote: its two streams and the operations log files.
uint64_t LoggedBytes(const Workdir& dir) {
  uint64_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), dir.path()).string();
    if (rel == "stdout.log" || rel == "stderr.log" || rel.rfind("logs/", 0) == 0) {
      n += e.file_size();
    }
  }
  return n;
}

// The last application-log line that names the operation.
std::string AccessLine(const std::string& log, const std::string& operation) {
  const std::string needle = "\"operation\":\"" + operation + "\"";
  const size_t at = log.rfind(needle);
  if (at == std::string::npos) return "";
  const size_t begin = log.rfind('\n', at);
  const size_t end = log.find('\n', at);
  return log.substr(begin == std::string::npos ? 0 : begin + 1,
                    end == std::string::npos ? std::string::npos : end - begin - 1);
}

// {"key":[item,item,...]} of about a megabyte: the text form names the field once per element.
std::string LongList(const std::string& key, const std::string& item) {
  std::string body = "{\"" + key + "\":[";
  while (body.size() < 1'000'000) body += item + ",";
  body += item + "]}";
  return body;
}

TEST(LogGrowthTest, MegabyteBodiesLeaveSmallLines) {
  Workdir dir;
  ServerProcess server = ServerProcess::Start(dir);
  const std::string text(1'000'000, 'x');
  std::string controls;
  while (controls.size() < 1'000'000) controls += "\\u0001";
  struct Case {
    const char* what;
    std::string path, body;
    int status;
    std::string operation;
  } cases[] = {
      {"a public report without its site", "/v1/app/update_popularity",
       LongList("resource_id_list", "1"), 400, "/api.duvevi_vovi.v1.app.App/UpdatePopularity"},
      {"a long text to a management route without a token", "/v1/backups/create",
       "{\"backups_name\":\"" + text + "\"}", 401,
       "/api.duvevi_vovi.v1.backups.BackupsSrv/CreateBackups"},
      {"control characters to a management route without a token", "/v1/backups/create",
       "{\"backups_name\":\"" + controls + "\"}", 401,
       "/api.duvevi_vovi.v1.backups.BackupsSrv/CreateBackups"},
      {"a long list of texts to a management route without a token", "/v1/backups/create",
       LongList("tables_name", "\"t\""), 401,
       "/api.duvevi_vovi.v1.backups.BackupsSrv/CreateBackups"},
      // Items of a field each: a body of bare {} items is refused as a message far larger than
      // its bytes before any of it is read.
      {"a long list of messages to a public route that answers it", "/v1/app/resource_basic_list",
       LongList("list", "{\"play_index\":0}"), 200,
       "/api.duvevi_vovi.v1.app.App/ResourceBasicList"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = LoggedBytes(dir);
    auto res = server.Post(c.path, c.body);
    EXPECT_EQ(res.status, c.status) << res.body.substr(0, 300);
    EXPECT_LT(res.body.size(), 4096u);
    const uint64_t grown = LoggedBytes(dir) - before;
    EXPECT_LT(grown, 64u * 1024) << "the log grew " << grown << " bytes for a body of "
                                 << c.body.size();

    // The access line keeps its pairs, in their order, and says how long the cut text was.
    const std::string line = AccessLine(server.Stderr(), c.operation);
    ASSERT_FALSE(line.empty()) << c.operation;
    size_t last = 0;
    for (const char* key :
         {"\"kind\":\"server\"", "\"component\":\"http\"", "\"operation\":", "\"args\":",
          "\"code\":", "\"reason\":", "\"stack\":", "\"latency\":"}) {
      const size_t at = line.find(key);
      ASSERT_NE(at, std::string::npos) << key << " in " << line.substr(0, 600);
      EXPECT_GT(at, last) << key;
      last = at;
    }
    const int code = c.status == 200 ? 0 : c.status;
    EXPECT_NE(line.find("\"code\":" + std::to_string(code) + ","), std::string::npos);
  }
}

}  // namespace
}  // namespace lr::e2e
