// The Douban video lookups through the real binary against a fake gateway on loopback: the
// addresses come from the film-data settings, the search is escaped, the reply is read leniently,
// persons are matched in the site and the cover is stored under a safe name.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_http/fake_http_server.h"

namespace lr::e2e {
namespace {

using lr::testing::FakeHttpServer;
using lr::testing::Reply;

// A JPEG picture by its first bytes.
const std::string kCoverJpeg = std::string("\xff\xd8\xff\xe0", 4) + "JPEGDATA";

// Compared as a whole body, so the order of the keys and the empty metadata count as well. The
// same answer stands for a missing address and for every kind of unusable reply tried below.
const char kFailed[] =
    R"({"code":500,"reason":"SYSTEM_ERROR","message":"获取资料失败，请检查接口配置","metadata":{}})";

// On each database engine.
class DoubanLookupTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  // A skip returns from here before the server starts, and gtest then leaves out the test body, so
  // no test meets the null server_.
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    ServerConfig cfg;
    // Replies past 1 MiB are unreadable.
    cfg.extra_yaml = "  douban_max_mb: 1\n";
    engine_ = std::make_unique<EngineServer>(dir_, GetParam(), cfg);
    // Borrowed from engine_, which owns the server and has to stay alive as long as this pointer
    // is used.
    server_ = &engine_->server();
    token_ = engine_->OperatorToken();
  }

  HttpResponse Get(const std::string& path) { return server_->Get(path, {Bearer(token_)}); }
  HttpResponse Post(const std::string& path, const std::string& body) {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  // Saves the addresses through the server's own settings call, so a lookup made before it finds
  // none. The cover address is the bare gateway address: a reply's "/view/p123.jpg" is fetched
  // right under it. The ASSERT leaves only this helper, not the test that called it.
  void UseGateway() {
    const std::string a = gateway_.Address();
    auto res = Post("/v1/system/get_movie_set/create",
                    R"({"interface_type":1,"douban_movie_addr":")" + a +
                        R"(/movies","douban_person_addr":")" + a +
                        R"(/persons","douban_cover_addr":")" + a + R"("})");
    ASSERT_EQ(res.status, 200) << res.body;
  }
  std::string Stored(const std::string& rel) {
    std::ifstream in(dir_.File(rel), std::ios::binary);
    if (!in) return "<none>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Members are destroyed in reverse order: the gateway goes first, then the engine with its
  // server, and the folder they work in last.
  Workdir dir_;
  std::unique_ptr<EngineServer> engine_;
  ServerProcess* server_ = nullptr;
  std::string token_;
  FakeHttpServer gateway_;
};

// The order matters: the first two lookups must run before UseGateway, while no address is saved.
TEST_P(DoubanLookupTest, FailuresAnswerTheConfigurationMessage) {
  // No address saved yet.
  EXPECT_EQ(Get("/v1/video/list/douban?video_name=x").body, kFailed);
  EXPECT_EQ(Get("/v1/video/detail/douban?douban_id=1&site_id=3").body, kFailed);
  UseGateway();
  struct Case {
    const char* what;
    Reply reply;
  };
  // Each reply has one fault. The slow one would be readable if it came in time, and the oversized
  // one is valid JSON: 1048576 bytes of padding and 22 around them, 1048598 in all, just past the
  // 1 MiB set in SetUp.
  const Case cases[] = {
      {"too slow", Reply(200, R"({"movies":[]})").Delayed(std::chrono::seconds(6))},
      {"not the reply", Reply(200, R"({"movies":"many"})")},
      {"not JSON", Reply(200, "<html>")},
      {"past the size cap",
       Reply(200, R"({"movies":[],"pad":")" + std::string(1u << 20, 'x') + "\"}")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gateway_.On("GET", "/movies", c.reply);
    EXPECT_EQ(Get("/v1/video/list/douban?video_name=x").body, kFailed);
  }
}

// A 404 from the gateway means nothing found, not a failure: the search gives an empty list and
// the detail its own 404 instead of kFailed.
TEST_P(DoubanLookupTest, SearchIsEscapedAndNothingFoundIsEmpty) {
  UseGateway();
  gateway_.On("GET", "/movies", Reply(404, "[]"));
  auto list = Get("/v1/video/list/douban?video_name=a%20b%26c");
  ASSERT_EQ(list.status, 200) << list.body;
  EXPECT_EQ(list.body, R"({"videos":[]})");
  auto got = gateway_.Requests("GET", "/movies");
  ASSERT_EQ(got.size(), 1U);
  // The server decodes the name to "a b&c" and must encode it again for the gateway. A bare &
  // would end the key after "a b" and start another parameter.
  EXPECT_EQ(got[0].Query(), "key=a+b%26c");
  auto detail = Get("/v1/video/detail/douban?douban_id=9&site_id=3");
  EXPECT_EQ(detail.body,
            R"({"code":404,"reason":"RESOURCE_NOT_FOUND","message":"影片未找到","metadata":{}})");
  // The search above was recorded on the same path, so the last request is the detail's. It asks
  // by id where the search asks by key.
  EXPECT_EQ(gateway_.Requests("GET", "/movies").back().Query(), "id=9");
}

TEST_P(DoubanLookupTest, DetailFillsTheFormAndStoresTheCover) {
  UseGateway();
  // The row lies in site 3, the site the lookup names, and agrees with the director below in name,
  // gender and birthday.
  engine_->Rows(
      "INSERT INTO t_person (f_id, f_name, f_gender, f_birthday, f_site_id, f_status, "
      "f_name_alias, f_created_at, f_updated_at, f_deleted_at) "
      "VALUES (77, '张三', 1, '1970-01-01', 3, 1, '', 1, 1, 0)");
  // Lenient reading is tested by keys in odd letter case (Movies, DOUBANID), an empty rating and
  // an episode count sent as a number. They come out as the score 0 and the text "24".
  gateway_.On("GET", "/movies",
              Reply(200, R"({"COUNT":1,"Movies":[{"DOUBANID":"123","Title":"长夜","rating":"",)"
                         R"("numEpisode":24,"localCover":"/view/p123.jpg","countries":"火星",)"
                         R"("directors":[{"name":"张三 Zhang San","sex":"男",)"
                         R"("birthday":"1970-01-01"}],"casts":[{"name":"李四"}]}]})"));
  gateway_.On("GET", "/view/p123.jpg", Reply(200, kCoverJpeg));
  auto res = Get("/v1/video/detail/douban?douban_id=123&site_id=3");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_NE(res.body.find(R"("video_name":"长夜")"), std::string::npos) << res.body;
  EXPECT_NE(res.body.find(R"("video_score_douban":0,)"), std::string::npos);
  EXPECT_NE(res.body.find(R"("video_episode_total":"24")"), std::string::npos);
  // An area that is not known keeps its name and gets id 0, so the lookup does not fail on it.
  EXPECT_NE(res.body.find(R"("video_area_id":"0","video_area_name":"火星")"), std::string::npos);
  // "张三 Zhang San" is matched to the stored 张三 and answers id 77; 李四 has no row and answers id 0
  // with the name kept.
  EXPECT_NE(res.body.find(R"("director":[{"person_id":"77","person_name":"张三"}])"),
            std::string::npos)
      << res.body;
  EXPECT_NE(res.body.find(R"("actor":[{"person_id":"0","person_name":"李四"}])"),
            std::string::npos);
  // The file is named after the film's id, 123, and not after the gateway's p123.jpg.
  EXPECT_NE(res.body.find(R"("video_cover_vertical":"share/static/upload/images/video/123.jpg",)"
                          R"("video_cover_vertical_type":1)"),
            std::string::npos)
      << res.body;
  EXPECT_EQ(Stored("share/static/upload/images/video/123.jpg"), kCoverJpeg);
}

// The content decides, not the .jpg in the address. "JPEGDATA" is kCoverJpeg without its four
// leading bytes, and that alone is enough to refuse it.
TEST_P(DoubanLookupTest, ACoverThatIsNoPictureIsNotStored) {
  UseGateway();
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a page", "<!DOCTYPE html><html><script>alert(document.cookie)</script></html>"},
      {"a drawing", R"svg(<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>)svg"},
      {"words", "JPEGDATA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gateway_.On(
        "GET", "/movies",
        Reply(200, R"({"movies":[{"doubanID":"124","title":"t","localCover":"/v/p.jpg"}]})"));
    gateway_.On("GET", "/v/p.jpg", Reply(200, c.body));
    auto res = Get("/v1/video/detail/douban?douban_id=124&site_id=3");
    // A refused cover does not fail the lookup: the film is still answered, with an empty cover
    // path.
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_NE(res.body.find(R"("video_cover_vertical":"","video_cover_vertical_type":1)"),
              std::string::npos)
        << res.body;
    EXPECT_EQ(Stored("share/static/upload/images/video/124.jpg"), "<none>");
  }
  // One fetch per case shows that each cover was fetched and then refused; without this check the
  // test would also pass if no cover were ever asked for.
  EXPECT_EQ(gateway_.Requests("GET", "/v/p.jpg").size(), 3U);
}

// The name comes from the id in the gateway's reply, not from the douban_id=1 of the request, so
// the reply must not be able to choose a path.
TEST_P(DoubanLookupTest, UnsafeCoverNamesStoreNothing) {
  UseGateway();
  gateway_.On("GET", "/view/p.jpg", Reply(200, "JPEGDATA"));
  for (const std::string id : {"../evil", "c:evil", "a/b"}) {
    SCOPED_TRACE(id);
    gateway_.On("GET", "/movies",
                Reply(200, R"({"movies":[{"doubanID":")" + id +
                               R"(","title":"t","localCover":"/view/p.jpg"}]})"));
    auto res = Get("/v1/video/detail/douban?douban_id=1&site_id=3");
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_NE(res.body.find(R"("video_cover_vertical":"","video_cover_vertical_type":1)"),
              std::string::npos)
        << res.body;
  }
  // The id is refused before the download, so the gateway never sees a request for the cover.
  EXPECT_TRUE(gateway_.Requests("GET", "/view/p.jpg").empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("share/static/upload/images/evil")));
}

// Engines that are not there still appear in the run, as skipped tests.
INSTANTIATE_TEST_SUITE_P(Engines, DoubanLookupTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
