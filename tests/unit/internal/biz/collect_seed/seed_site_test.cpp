/*
 * Exercises the addresses built for a seed site, the film list and overview fetches made with
 * them, and the lookup of category bindings. Most fetches go to a fake site that is first loaded
 * with films or a failing reply and afterwards asked which request targets it received, so both
 * the decoded result and the exact query text are checked. Others aim at a closed port, a raw
 * socket or an unspecified address, where no valid HTTP reply can come back. The fixture captures
 * the operations log first, so that a test can look for what a fetch wrote.
 */
#include "internal/biz/seed_site.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/encrypt/aes.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"
#include "tests/unit/support/captured_log.h"

namespace lr::biz {
namespace {

using lr::testing::FakeSeedSite;
using lr::testing::Reply;
using lr::testing::SeedFilm;

// Whole seconds, with the fraction cut off, so a time taken between two calls lies within both
// results, ends included.
int64_t NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The address after the base: what a seed site sees as its request target.
std::string Target(const SeedUrl& url, const std::string& base) {
  // The address must begin with base: only the length of base is used, and its text is not
  // compared.
  return url.Text().substr(base.size());
}

TEST(SeedUrlTest, BuildsKindsKeyAndCallerKeysInOrder) {
  const std::string base = "http://seed.example";
  struct Case {
    std::vector<int32_t> kinds;
    std::string want;
  };
  // Kinds 1, 2 and 3 are sent by name and 0 as two underscores, while 7 has no name and goes as
  // its number. The parameter is repeated for each kind in the order given, and an empty list
  // still leaves the question mark.
  const std::vector<Case> cases = {
      {{1, 3}, "/api/v1/collect/collecting?file_type_list=p2p&file_type_list=m3u8"},
      {{0, 2}, "/api/v1/collect/collecting?file_type_list=__&file_type_list=mp4"},
      {{7}, "/api/v1/collect/collecting?file_type_list=7"},
      {{}, "/api/v1/collect/collecting?"},
  };
  for (const auto& c : cases) {
    // An empty key adds no key parameter at all, unlike the key of unusable length below.
    EXPECT_EQ(Target(SeedUrl::Make(base, kSeedCollectingPath, c.kinds, ""), base), c.want);
  }
  // A key of a length AES does not take sends the pair with an empty value.
  EXPECT_EQ(Target(SeedUrl::Make(base, kSeedOverviewPath, {1}, "0123456789"), base),
            "/api/v1/collect/overview?file_type_list=p2p&key=");
  SeedUrl url = SeedUrl::Make(base, kSeedCollectingPath, {1}, "");
  // Add escapes its value: the space becomes a plus, the characters &, = and / are percent-encoded
  // so that they cannot split the query, and 中 goes as its three UTF-8 bytes E4 B8 AD. The pairs
  // follow the kinds in call order.
  url.Add("search_keyword", "a b&c=d/中").AddRaw("order", "update_time");
  EXPECT_EQ(Target(url, base),
            "/api/v1/collect/collecting?file_type_list=p2p&search_keyword=a+b%26c%3Dd%2F%E4%B8%AD"
            "&order=update_time");
}

TEST(SeedUrlTest, KeyParameterSealsTheTimeFreshlyAndIsHiddenInLogs) {
  // AES takes keys of 16, 24 or 32 bytes, so each of these must give a sealed value.
  for (const std::string& key :
       {std::string(16, 'k'), std::string(24, 'k'), std::string(32, 'k')}) {
    // Read before sealing, so that the opened time can be bounded from both sides.
    const int64_t before = NowUnix();
    SeedUrl a = SeedUrl::Make("http://s", kSeedCollectingPath, {3}, key);
    SeedUrl b = SeedUrl::Make("http://s", kSeedCollectingPath, {3}, key);
    const std::string prefix = "http://s/api/v1/collect/collecting?file_type_list=m3u8&key=";
    // rfind with position 0 matches only at the very start, which makes this a prefix test. It
    // must hold before the substr calls below can cut out the sealed value.
    ASSERT_EQ(a.Text().rfind(prefix, 0), 0u) << a.Text();
    const std::string sealed = a.Text().substr(prefix.size());
    // Both addresses are normally made within the same second and with the same key, so sealing
    // the time alone in a fixed way would give equal texts.
    EXPECT_NE(sealed, b.Text().substr(prefix.size())) << "each address gets its own text";
    auto opened = encrypt::AesDecrypt(sealed, key);
    ASSERT_TRUE(opened.ok());
    // atoll gives 0 for text that is not a number, and the lower bound then fails.
    const int64_t t = std::atoll(opened->c_str());
    EXPECT_GE(t, before);
    EXPECT_LE(t, NowUnix());
    EXPECT_EQ(a.Logged(), prefix + "***");
    // The mask covers the key's value alone: a pair added after it stays readable.
    a.AddRaw("offset", "0");
    EXPECT_EQ(a.Logged(), prefix + "***&offset=0");
  }
}

// GoogleTest builds a new fixture object for each test, so each one has its own fake site and its
// request indexes start at 0.
class CollectFilmListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_path_ = (std::filesystem::temp_directory_path() / "seed_site_test_log").string();
    ASSERT_TRUE(lr::testing::CaptureOperationsLog(log_path_));
  }
  // Kinds 1 and 3 show up as p2p and m3u8 in the targets below. Without a key the address has no
  // key parameter.
  SeedUrl Url(const std::string& key = "") const {
    return SeedUrl::Make(site_.Address(), kSeedCollectingPath, {1, 3}, key);
  }

  FakeSeedSite site_;
  std::string log_path_;
};

TEST_F(CollectFilmListTest, SendsOffsetAndLimitAndDecodesTheFilms) {
  site_.SetFilms({{.id = "f1",
                   .name = "片一",
                   .category = "电影",
                   .sub_category = "动作",
                   .update_time = "1700000000",
                   .lines = {{"L1", "/p/1.m3u8"}, {"L2", "/p/2.m3u8"}}},
                  {.id = "f2", .name = "片二"}});
  SeedUrl url = Url();
  url.AddRaw("order", "update_time").AddRaw("sort", "desc");
  // A limit of 0 goes out as 10. Offset and limit are appended by the call itself, after the pairs
  // the caller added.
  auto page = CollectFilmList(Ctx(), url, 0, 0, {});
  ASSERT_TRUE(page.ok()) << page.error().message();
  auto asked = site_.CollectingRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target,
            "/api/v1/collect/collecting?file_type_list=p2p&file_type_list=m3u8&order=update_time"
            "&sort=desc&offset=0&limit=10");
  EXPECT_EQ(page->total, 2);
  ASSERT_EQ(page->file_list.size(), 2);
  const auto& f = page->file_list[0];
  EXPECT_EQ(f.file_id, "f1");
  EXPECT_EQ(f.film_name, "片一");
  EXPECT_EQ(f.film_category, "电影");
  EXPECT_EQ(f.film_sub_category, "动作");
  EXPECT_EQ(f.film_update_time, "1700000000");
  ASSERT_EQ(f.play_line_list.size(), 2);
  EXPECT_EQ(f.play_line_list[1].play_line_name, "L2");
  EXPECT_EQ(f.play_line_list[1].play_path, "/p/2.m3u8");

  // A limit above 0 is sent unchanged. Index 1 below is the second request this site has received.
  ASSERT_TRUE(CollectFilmList(Ctx(), Url(), 100, 1, {}).ok());
  EXPECT_EQ(FakeSeedSite::QueryValue(site_.CollectingRequests()[1].Query(), "offset"), "100");
  EXPECT_EQ(FakeSeedSite::QueryValue(site_.CollectingRequests()[1].Query(), "limit"), "1");
}

TEST_F(CollectFilmListTest, FailuresCarryTheirTexts) {
  struct Case {
    Reply reply;
    int code;
    std::string reason;
    std::string message;
  };
  // The 500, 404 and 502 replies become code 400 with the status number in the message, whatever
  // their body says. A 200 that does not decode becomes code 500: one body is not JSON, one is an
  // array where an object is needed, and one has text where total needs a number.
  const std::vector<Case> cases = {
      // The far side's text is only logged: the status is the reason given.
      {Reply(500, "seed down"), 400, "REQUEST_ERROR", "种源接口返回状态码：500"},
      {Reply(404, ""), 400, "REQUEST_ERROR", "种源接口返回状态码：404"},
      {Reply(502, "<html>\r\n<title>upstream secret</title>\n"), 400, "REQUEST_ERROR",
       "种源接口返回状态码：502"},
      {Reply(200, "<html>"), 500, "SYSTEM_ERROR", "解析返回数据失败"},
      {Reply(200, "[1,2]"), 500, "SYSTEM_ERROR", "解析返回数据失败"},
      {Reply(200, R"({"total":"many"})"), 500, "SYSTEM_ERROR", "解析返回数据失败"},
  };
  for (const auto& c : cases) {
    // Sets the reply for the first page, the one the next call asks for, in place of the previous
    // case's reply.
    site_.FailPageAt(0, c.reply);
    auto page = CollectFilmList(Ctx(), Url(), 0, 10, {});
    ASSERT_FALSE(page.ok()) << c.reply.body;
    EXPECT_EQ(page.error().code(), c.code) << c.reply.body;
    EXPECT_EQ(page.error().reason(), c.reason) << c.reply.body;
    EXPECT_EQ(page.error().message(), c.message) << c.reply.body;
  }
}

TEST_F(CollectFilmListTest, NullIsAnEmptyPageAndAnOversizedBodyIsUnreadable) {
  // A JSON null decodes to a total of 0 and no films, not to an error.
  site_.FailPageAt(0, Reply(200, "null"));
  auto page = CollectFilmList(Ctx(), Url(), 0, 10, {});
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->total, 0);
  EXPECT_EQ(page->file_list.size(), 0);

  // The spaces inside the array are valid JSON, so only the size limit can make this body fail:
  // 4096 spaces against 1024. The message differs from the one for a body that was read but did
  // not decode.
  site_.FailPageAt(0, Reply(200, R"({"total":1,"file_list":[)" + std::string(4096, ' ') + "]}"));
  SeedSiteLimits small;
  small.max_body = 1024;
  page = CollectFilmList(Ctx(), Url(), 0, 10, small);
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().reason(), "SYSTEM_ERROR");
  EXPECT_EQ(page.error().message(), "解析数据失败");
}

TEST_F(CollectFilmListTest, UnreachableSiteIsARequestParameterError) {
  SeedUrl url = SeedUrl::Make(lr::testing::ClosedPortAddress(), kSeedCollectingPath, {1}, "");
  auto page = CollectFilmList(Ctx(), url, 0, 10, {});
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().reason(), "REQUEST_PARAMETER_ERROR");
  // Only the fixed beginning is compared, because the rest of the message is the reason for the
  // failed connection.
  EXPECT_EQ(page.error().message().rfind("请求种源接口失败 ", 0), 0u) << page.error().message();
}

// A peer that answers no HTTP: the reason is one line of the client's own, none of its bytes.
TEST_F(CollectFilmListTest, APeerThatAnswersGarbageGivesAOneLineReasonWithoutItsBytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Listening starts before the thread does, so a client that connects before accept is called
  // waits in the queue and is not refused.
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  // The port in addr was zero, so bind let the system choose a free one. This call writes the
  // chosen port back into addr for the address below.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // Serves a single connection and ends; the join below waits for that.
  std::thread peer([fd] {
    const int c = ::accept(fd, nullptr, nullptr);
    if (c < 0) return;
    // The line breaks, SSH and secret are what the checks at the end look for in the message.
    const std::string banner = "SSH-2.0-OpenSSH_9.2\r\nsecret banner\r\n";
    (void)::send(c, banner.data(), banner.size(), MSG_NOSIGNAL);
    ::shutdown(c, SHUT_RDWR);
    ::close(c);
  });
  SeedUrl url = SeedUrl::Make("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)),
                              kSeedCollectingPath, {1}, "");
  auto page = CollectFilmList(Ctx(), url, 0, 10, {});
  // The thread uses the listening socket, so it must finish before that socket is closed.
  peer.join();
  ::close(fd);
  ASSERT_FALSE(page.ok());
  const std::string& message = page.error().message();
  EXPECT_EQ(message.rfind("请求种源接口失败 ", 0), 0u) << message;
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
  EXPECT_EQ(message.find("SSH"), std::string::npos) << message;
  EXPECT_EQ(message.find("secret"), std::string::npos) << message;
}

TEST_F(CollectFilmListTest, AnUnspecifiedAddressIsRefusedBeforeConnecting) {
  // 0.0.0.0 would reach the fake on this machine.
  const std::string addr = site_.Address();
  SeedUrl url =
      SeedUrl::Make("http://0.0.0.0" + addr.substr(addr.rfind(':')), kSeedCollectingPath, {1}, "");
  auto page = CollectFilmList(Ctx(), url, 0, 10, {});
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().reason(), "REQUEST_PARAMETER_ERROR");
  EXPECT_EQ(page.error().message(), "种源地址不允许访问：0.0.0.0");
  EXPECT_TRUE(IsRefusedSeedAddress(page.error()));
  // The fake listens on that very port, so an empty list shows that no collecting request got
  // through.
  EXPECT_TRUE(site_.CollectingRequests().empty());
}

TEST_F(CollectFilmListTest, LoggedAddressHidesTheKeyValue) {
  const std::string key(16, 'q');
  SeedUrl url = Url(key);
  ASSERT_TRUE(CollectFilmList(Ctx(), url, 0, 10, {}).ok());
  // The target as the site received it, with the real sealed value that the log must not show.
  const std::string sent = site_.CollectingRequests().at(0).target;
  const std::string value =
      FakeSeedSite::QueryValue(sent.substr(sent.find('?') + 1), "key").value();
  // Every text contains the empty string, so an empty value would make the last check below
  // meaningless.
  ASSERT_FALSE(value.empty());
  EXPECT_TRUE(lr::testing::OperationsLogHas("key=***&offset=0&limit=10"));
  EXPECT_FALSE(lr::testing::OperationsLogHas(value));
}

TEST_F(CollectFilmListTest, NewestFilmUpdateTime) {
  struct Case {
    std::vector<SeedFilm> films;
    std::optional<Reply> failure;
    int64_t want;
  };
  // The result is 0 when there is no usable time: text that is not a number, no films, or a failed
  // fetch. The last case does hold a film with time 5, so its 0 comes from the 502.
  const std::vector<Case> cases = {
      {{{.id = "a", .update_time = "1700000123"}, {.id = "b", .update_time = "1"}}, {}, 1700000123},
      {{{.id = "a", .update_time = "soon"}}, {}, 0},
      {{}, {}, 0},
      {{{.id = "a", .update_time = "5"}}, Reply(502, "bad gateway"), 0},
  };
  for (const auto& c : cases) {
    // A fresh site for each case keeps the request count at exactly one.
    FakeSeedSite site;
    site.SetFilms(c.films);
    if (c.failure) site.FailPageAt(0, *c.failure);
    // The request sorts by update time, newest first, with a limit of 1, so a single film is
    // enough to answer.
    EXPECT_EQ(NewestFilmUpdateTime(Ctx(), site.Address(), {2}, "", {}), c.want);
    ASSERT_EQ(site.CollectingRequests().size(), 1u);
    EXPECT_EQ(site.CollectingRequests()[0].target,
              "/api/v1/collect/collecting?file_type_list=mp4&order=update_time&sort=desc"
              "&offset=0&limit=1");
  }
}

TEST(SeedOverviewTest, DecodesEntriesAndReportsOutcomes) {
  FakeSeedSite site;
  // Counts travel as text. An entry with the count x still decodes, and only DecimalOrZero turns
  // that count into 0.
  site.SetOverview({{"电影", "动作", "12"}, {"电影", "", "x"}});
  auto got =
      FetchSeedOverview(Ctx(), SeedUrl::Make(site.Address(), kSeedOverviewPath, {1}, ""), {});
  ASSERT_EQ(got.outcome, SeedOverview::Outcome::kOk);
  ASSERT_EQ(got.reply.film_overview_list.size(), 2);
  EXPECT_EQ(got.reply.film_overview_list[0].film_sub_category, "动作");
  EXPECT_EQ(DecimalOrZero(got.reply.film_overview_list[0].film_count), 12);
  EXPECT_EQ(DecimalOrZero(got.reply.film_overview_list[1].film_count), 0);
  EXPECT_EQ(site.OverviewRequests().at(0).target, "/api/v1/collect/overview?file_type_list=p2p");

  // Each new reply for the same path replaces the last, so one site gives several outcomes in
  // turn. A bad status keeps its number in the result.
  site.Http().On("GET", FakeSeedSite::kOverviewPath, Reply(503, "busy"));
  got = FetchSeedOverview(Ctx(), SeedUrl::Make(site.Address(), kSeedOverviewPath, {1}, ""), {});
  EXPECT_EQ(got.outcome, SeedOverview::Outcome::kStatus);
  EXPECT_EQ(got.status, 503);
  site.Http().On("GET", FakeSeedSite::kOverviewPath, Reply(200, "nope"));
  got = FetchSeedOverview(Ctx(), SeedUrl::Make(site.Address(), kSeedOverviewPath, {1}, ""), {});
  EXPECT_EQ(got.outcome, SeedOverview::Outcome::kUndecodable);
  got = FetchSeedOverview(
      Ctx(), SeedUrl::Make(lr::testing::ClosedPortAddress(), kSeedOverviewPath, {1}, ""), {});
  EXPECT_EQ(got.outcome, SeedOverview::Outcome::kTransport);
}

// Derives the site names from the ids, so that a name found later tells which binding supplied it:
// ids 10 and 11 give c10 and s11.
collectjson::CategoryBind Bind(std::string categ, std::string sub, int64_t categ_id,
                               int64_t sub_id) {
  return {.origin_category = std::move(categ),
          .origin_sub_category = std::move(sub),
          .site_category = "c" + std::to_string(categ_id),
          .site_category_id = categ_id,
          .site_sub_category = "s" + std::to_string(sub_id),
          .site_sub_category_id = sub_id};
}

TEST(CategoryBindMapTest, KeysJoinCategoryAndSubCategoryAndLaterBindingsWin) {
  std::vector<collectjson::CategoryBind> binds;
  binds.push_back(Bind("电影", "动作", 10, 11));
  binds.push_back(Bind("", "B", 0, 21));  // only the sub-category of films without category
  binds.push_back(Bind("A", "BC", 30, 31));
  binds.push_back(Bind("AB", "C", 40, 41));  // the same key ABC as the one before: it wins
  binds.push_back(Bind("电影", "", 12, 0));  // a later category binding replaces the first
  const CategoryBindMap map(binds);
  struct Case {
    std::string categ, sub;
    int64_t want_categ, want_sub;
  };
  // Sub-categories are found by both names joined, so A with BC and AB with C both give 41.
  // Categories are found by their own name, so A still gives 30 and AB 40. The last binding
  // changes 电影 from 10 to 12 but leaves the sub-category 11 of 电影动作 alone. Names without a binding
  // give 0.
  const std::vector<Case> cases = {
      {"电影", "动作", 12, 11}, {"", "B", 0, 21},        {"X", "B", 0, 0}, {"A", "BC", 30, 41},
      {"AB", "C", 40, 41},      {"电影", "喜剧", 12, 0}, {"", "", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map.Category(c.categ), c.want_categ) << c.categ << "/" << c.sub;
    EXPECT_EQ(map.SubCategory(c.categ, c.sub), c.want_sub) << c.categ << "/" << c.sub;
  }
  EXPECT_EQ(map.CategoryName("电影"), "c12");
  EXPECT_EQ(map.SubCategoryName("A", "BC"), "s41");
  // The joined key AB belongs to no sub-category, although AB is bound as a category, so the name
  // is empty.
  EXPECT_EQ(map.SubCategoryName("A", "B"), "");
}

}  // namespace
}  // namespace lr::biz
