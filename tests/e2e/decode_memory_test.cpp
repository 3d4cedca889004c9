// What decoding a long body costs the real binary: a popularity report listing a million
// identifiers, as YAML and as JSON, raises the server's peak resident memory by at most twenty
// times the body and is answered; documents that stand for far more than their size are refused
// with CODEC at the same cost.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/unit/support/alias_bomb.h"

namespace lr::e2e {
namespace {

constexpr int kValues = 1000000;
constexpr int64_t kGrowthPerBodyByte = 20;

// A figure of /proc/PID/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
int64_t StatusKiB(int pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
  }
  return -1;
}

std::string Items(const std::string& item, int n, const std::string& sep = ",") {
  std::string s;
  s.reserve(static_cast<std::size_t>(n) * (item.size() + sep.size()));
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += sep;
    s += item;
  }
  return s;
}

struct Case {
  std::string what, path, content_type;
  std::string small;  // the same request short, so that what it sets up once is in place
  std::string body;
  long status;
  std::string reply;  // the start of the answer
};

// Starts a server of its own for the case, so that its peak is the case's alone.
void Measure(const Case& c) {
  SCOPED_TRACE(c.what);
  Workdir dir;
  // A deadline that a busy machine cannot reach while the list is read and counted.
  ServerConfig cfg;
  cfg.timeout = 60;
  ServerProcess server = ServerProcess::Start(dir, cfg);
  const std::vector<std::pair<std::string, std::string>> type = {{"Content-Type", c.content_type}};
  for (int i = 0; i < 3; ++i) ASSERT_NE(server.Post(c.path, c.small, type).status, 0);
  const int64_t before = StatusKiB(server.pid(), "VmRSS");
  ASSERT_GT(before, 0);
  // Well within what two megabytes of YAML took before on an idle machine, at worst.
  HttpResponse res = server.Do(HttpRequest{
      .method = "POST", .url = c.path, .headers = type, .body = c.body, .timeout_seconds = 20});
  ASSERT_EQ(res.error, "");
  EXPECT_EQ(res.status, c.status) << res.body.substr(0, 300);
  EXPECT_EQ(res.body.substr(0, c.reply.size()), c.reply);
  const int64_t peak = StatusKiB(server.pid(), "VmHWM");
  const int64_t body_kib = static_cast<int64_t>(c.body.size() >> 10);
  EXPECT_LE(peak - before, kGrowthPerBodyByte * body_kib)
      << "body " << body_kib << " KiB, resident before " << before << " KiB, peak " << peak
      << " KiB";
  if (c.status == 200 && c.path == "/v1/app/update_popularity") {
    // The whole list was read: its one identifier counted one view.
    EXPECT_EQ(MainDbText(dir, "SELECT f_pop_view FROM t_extra WHERE f_res_id = 7 AND f_module = 1"),
              "1");
  }
}

TEST(DecodeMemoryTest, LongPopularityListsAreReadAtASmallMultipleOfTheirSize) {
  const std::string path = "/v1/app/update_popularity";
  const std::vector<Case> cases = {
      {"YAML flow list", path, "application/yaml", "module: 1\nresource_id_list: [3, 3]\n",
       "module: 1\npop_view: 1\nresource_id_list: [" + Items("7", kValues) + "]\n", 200, "{}"},
      {"JSON list", path, "application/json", R"({"module":1,"resource_id_list":[3,3]})",
       R"({"module":1,"pop_view":1,"resource_id_list":[)" + Items("7", kValues) + "]}", 200, "{}"},
  };
  for (const Case& c : cases) Measure(c);
}

TEST(DecodeMemoryTest, DocumentsStandingForFarMoreThanTheirSizeAreRefused) {
  const std::string codec = R"({"code":400,"reason":"CODEC","message":"body unmarshal )";
  // Aliases ten million texts deep, padded to a megabyte so that the budget is not the floor.
  const std::string bomb = lr::testing::AliasBomb(7) + "# " + std::string(1 << 20, 'x') + "\n";
  const std::vector<Case> cases = {
      {"YAML aliases", "/v1/app/update_popularity", "application/yaml",
       "module: 1\nresource_id_list: [3]\n", bomb, 400,
       codec + R"(document too large once its aliases are expanded","metadata":{}})"},
      // Three bytes a message in the body, some sixty in memory.
      {"JSON empty objects", "/v1/app/resource_basic_list", "application/json",
       R"({"list":[{"resource_id":1,"resource_type":1}]})",
       R"({"list":[)" + Items("{}", kValues) + "]}", 400,
       codec + R"(document too large for the message it fills","metadata":{}})"},
  };
  for (const Case& c : cases) Measure(c);
}

// The same bound for every codec, on a route whose list items are messages, and for shapes that
// cost the readers the most: nests deep or left open, and many short items.
TEST(DecodeMemoryTest, EveryCodecReadsALongListAtASmallMultipleOfItsSize) {
  constexpr int kItems = 110000;  // some two megabytes of each body
  constexpr std::size_t kBytes = std::size_t{2} << 20;
  const std::string path = "/v1/app/resource_basic_list";
  const std::string ok = R"({"list":[)";
  const std::string codec = R"({"code":400,"reason":"CODEC")";
  const std::string item = R"({"resource_id":7})";
  const std::vector<Case> cases = {
      {"JSON list of messages", path, "application/json", R"({"list":[{"resource_id":7}]})",
       R"({"list":[)" + Items(item, kItems) + "]}", 200, ok},
      {"YAML block list of messages", path, "application/yaml", "list:\n- resource_id: 7\n",
       "list:\n" + Items("- resource_id: 7\n", kItems, ""), 200, ok},
      {"YAML flow document", path, "application/yaml", R"({"list":[{"resource_id":7}]})",
       R"({"list":[)" + Items(item, kItems) + "]}", 200, ok},
      {"XML list of messages", path, "application/xml",
       "<ResourceBasicListReq><list><resource_id>7</resource_id></list></ResourceBasicListReq>",
       "<ResourceBasicListReq>" + Items("<list><resource_id>7</resource_id></list>", kItems, "") +
           "</ResourceBasicListReq>",
       200, ok},
      {"XML empty elements", path, "application/xml",
       "<ResourceBasicListReq><a/></ResourceBasicListReq>",
       "<ResourceBasicListReq>" + Items("<a/>", 500000, "") + "</ResourceBasicListReq>", 200, ok},
      {"form pairs naming nothing", path, "application/x-www-form-urlencoded", "site_id=1&a",
       "site_id=1&" + Items("a", 1000000, "&"), 200, ok},
      {"YAML nest left open", "/v1/app/update_popularity", "application/yaml", "module: 1\n",
       "zz: " + std::string(kBytes, '['), 400, codec},
      {"YAML nest of maps closed", "/v1/app/update_popularity", "application/yaml", "module: 1\n",
       "zz: " + std::string(kBytes, '{') + std::string(kBytes, '}'), 400, codec},
      {"XML nest left open", "/v1/app/update_popularity", "application/xml",
       "<UpdatePopularityReq><module>1</module></UpdatePopularityReq>",
       "<UpdatePopularityReq>" + Items("<a>", 700000, ""), 400, codec},
  };
  for (const Case& c : cases) Measure(c);
}

}  // namespace
}  // namespace lr::e2e
