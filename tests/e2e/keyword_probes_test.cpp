// Keywords of any length and any bytes on every engine: each is matched as the text it is, its
// "%" and "_" still wildcards, and no keyword makes a list answer a database failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/harness/engine_api_test.h"

namespace lr::e2e {
namespace {

std::string EscapeAllButAlnum(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Longer than a name may be on MariaDB, so it stands in the actors, which the public lists
// search and the management list does not. Letters p to z only, in no repeating order.
const std::string& LongActors() {
  static const std::string text = [] {
    std::string t;
    uint32_t x = 12345;
    while (t.size() < 60'000) {
      x = x * 1103515245u + 12345u;
      t += static_cast<char>('p' + (x >> 16) % 11);
    }
    return t;
  }();
  return text;
}

class KeywordProbesTest : public EngineApiTest {
 protected:
  void SetUp() override {
    EngineApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::vector<std::string> names = {"long one", "fifty % off", "axb"};
    for (int64_t id = 1; id <= 3; ++id) {
      Exec(
          "INSERT INTO t_video (f_id, f_name, f_actors, f_categ_id, f_status, f_price_type, "
          "f_site_id, f_popularity, f_score, f_play_url, f_created_at, f_updated_at, "
          "f_deleted_at) VALUES (?, ?, ?, 0, 1, 1, 1, 0, 0, '[]', ?, ?, 0)",
          {id, names[id - 1], id == 1 ? LongActors() : std::string("nobody"), id, id});
    }
  }
};

TEST_P(KeywordProbesTest, OddKeywordsAreMatchedAsTheirText) {
  const std::string& t = LongActors();
  std::string changed = t.substr(0, 50'001);
  changed.back() = '0';
  struct Case {
    const char* what;
    std::string keyword;
    std::set<int> found;          // by name, actors or directors: the public lists
    std::set<int> found_by_name;  // the management list
  } cases[] = {
      {"longer than any text", std::string(50'000, 'x'), {}, {}},
      {"long, at the end of a text", t.substr(t.size() - 50'001), {1}, {}},
      {"long, just inside what every engine's LIKE takes", t.substr(5'000, 49'998), {1}, {}},
      {"long, with a percent inside",
       t.substr(100, 25'000) + "%" + t.substr(30'000, 25'000),
       {1},
       {}},
      {"long, with an underscore inside",
       t.substr(0, 25'000) + "_" + t.substr(25'001, 25'000),
       {1},
       {}},
      {"long, found nowhere", changed, {}, {}},
      {"a NUL byte", std::string(1, '\0'), {}, {}},
      {"a NUL byte inside a name", std::string("ax\0b", 4), {}, {}},
      {"a percent alone", "%", {1, 2, 3}, {1, 2, 3}},
      {"an underscore between letters", "a_b", {3}, {3}},
      {"a plain word", "fifty", {2}, {2}},
      {"a word of a name", "one", {1}, {1}},
  };
  struct Route {
    std::string path;
    bool by_name;
    std::string id_key;
  };
  const std::vector<Route> routes = {
      {"/v1/app/video?site_id=1&limit=10&keyword=", false, "id"},
      {"/v1/app/video_search?site_id=1&limit=10&keyword=", false, "id"},
      {"/v1/video/list?site_id=1&limit=10&video_keyword=", true, "video_id"},
  };
  for (const Route& route : routes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(route.path + " <- " + c.what);
      auto res = Get(route.path + EscapeAllButAlnum(c.keyword));
      const std::set<int>& found = route.by_name ? c.found_by_name : c.found;
      ASSERT_EQ(res.status, 200) << res.body.substr(0, 300);
      for (int id = 1; id <= 3; ++id) {
        const bool listed = res.body.find("\"" + route.id_key + "\":\"" + std::to_string(id) +
                                          "\"") != std::string::npos;
        EXPECT_EQ(listed, found.count(id) > 0) << "video " << id;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, KeywordProbesTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
