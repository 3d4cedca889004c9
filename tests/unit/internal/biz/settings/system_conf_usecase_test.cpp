// Saving and reading setting documents over a real database: one row per kind, the readers'
// defaults, refused saves and the platform-link values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "internal/biz/settings/doc_encoder.h"
#include "internal/biz/settings/setting_docs.h"
#include "internal/biz/settings/setting_kinds.h"
#include "internal/global/platform_state.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/unit/internal/biz/settings/settings_fixture.h"

namespace lr::settingstest {
namespace {

namespace sd = ::lr::settings;

// Read encodes each reader's result to text, so one loop can compare readers that return different
// types. A reader's error is passed on untouched, which lets tests check its code and reason.
class SystemConfTest : public SettingsFixture {
 protected:
  // The reader of a kind, with its result in stored form.
  Result<std::string> Read(int32_t kind) {
    auto text = [](const auto& r, const auto& shape) -> Result<std::string> {
      if (!r.ok()) return r.error();
      return settings::EncodeDoc(shape, *r);
    };
    const Ctx ctx;
    switch (kind) {
      case 1:
        return text(usecase_->GetImageSet(ctx), sd::kImageDoc);
      case 2:
        return text(usecase_->GetImageDomainConf(ctx), sd::kImageDomainDoc);
      case 3:
        return text(usecase_->GetMovieSet(ctx), sd::kMovieDoc);
      case 5:
        return text(usecase_->GetSetBlankConf(ctx), sd::kBlankDoc);
      case 6:
        return text(usecase_->GetBaseConf(ctx), sd::kBaseDoc);
      case 7:
        return text(usecase_->GetCollectVideoConf(ctx), sd::kCollectVideoDoc);
      case 8:
        return text(usecase_->GetCollectAtlasConf(ctx), sd::kCollectAtlasDoc);
      case 9:
        return text(usecase_->GetCollectArticleConf(ctx), sd::kCollectArticleDoc);
      case 10:
        return text(usecase_->GetCollectPersonConf(ctx), sd::kCollectPersonDoc);
      case 11:
        return text(usecase_->GetPreferencesSet(ctx), sd::kPreferencesDoc);
    }
    // A kind without a reader, such as 4, gives an error, not an empty document that a test could
    // take for a real result.
    return Error::Plain("no reader");
  }
};

// Has to match the cases in Read: a kind added here without a case there fails with "no reader".
const int32_t kReadKinds[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11};

TEST_P(SystemConfTest, SavingTwiceKeepsOneRowWithTheFirstCreationTime) {
  ASSERT_FALSE(usecase_->SaveImageSet(Ctx(), {.volume = 2048, .img_type = {0, 1}}));
  auto rows = Rows("SELECT f_id, f_name, f_value FROM t_system_config WHERE f_config_type = 1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows[0][1]), "ImageConf");
  EXPECT_EQ(std::get<std::string>(rows[0][2]), R"({"volume":2048,"img_type":[0,1]})");
  // Kept to show that the second save updates this row. A delete followed by an insert would also
  // leave one row, but under another identifier.
  const int64_t id = std::get<int64_t>(rows[0][0]);
  // An old creation time tells the first save's apart from a new one.
  Exec("UPDATE t_system_config SET f_created_at = 1000, f_updated_at = 1000");

  ASSERT_FALSE(usecase_->SaveImageSet(Ctx(), {.img_type = {0}}));
  rows = Rows(
      "SELECT f_id, f_name, f_value, f_created_at, f_updated_at FROM t_system_config "
      "WHERE f_config_type = 1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(rows[0][0]), id);
  EXPECT_EQ(std::get<std::string>(rows[0][1]), "ImageConf");
  // The second document leaves volume unset, and the 2048 of the first save must be gone: a save
  // replaces the whole text and does not merge fields.
  EXPECT_EQ(std::get<std::string>(rows[0][2]), R"({"img_type":[0]})");
  EXPECT_EQ(std::get<int64_t>(rows[0][3]), 1000);
  // The update above set both times to 1000, so a larger value can only come from the second save.
  EXPECT_GT(std::get<int64_t>(rows[0][4]), 1000);
}

TEST_P(SystemConfTest, NothingStoredReadsTheDefaultsAndAnEmptyDocumentReadsEmpty) {
  const std::map<int32_t, std::string> defaults = {
      {1, R"({"volume":10485760,"img_type":[0,1,2,3,4]})"},
      {7, R"({"random_play":[1000,3000],"random_score":[6,10],"put_rule":[0,2,3],)"
          R"("update_rule":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]})"},
      {8, R"({"random_play":[1000,3000],"put_rule":[0],"update_rule":[0,1]})"},
      {9, R"({"random_play":[1000,3000],"put_rule":[0],"update_rule":[0,1]})"},
      {10, R"({"random_views":[1000,3000],"put_rule":[0],"update_rule":[0]})"},
  };
  for (int32_t kind : kReadKinds) {
    auto got = Read(kind);
    ASSERT_TRUE(got.ok()) << kind << ": " << got.error().message();
    auto want = defaults.find(kind);
    // Kinds missing from the map, such as 2 and 6, have no defaults and read as an empty document.
    EXPECT_EQ(*got, want == defaults.end() ? "{}" : want->second) << kind;
  }
  EXPECT_TRUE(Logged("record not found"));

  // A stored {} is a real document with nothing set. From here on kinds 1 and 7 to 10 must read
  // empty as well, although they gave defaults a moment ago.
  for (int32_t kind : kReadKinds) InsertRow(5000 + kind, kind, "{}");
  for (int32_t kind : kReadKinds) {
    auto got = Read(kind);
    ASSERT_TRUE(got.ok()) << kind << ": " << got.error().message();
    EXPECT_EQ(*got, "{}") << kind;
  }
}

TEST_P(SystemConfTest, AStoredDocumentIsNeverMergedWithTheDefaults) {
  ASSERT_FALSE(usecase_->SaveCollectVideoConf(Ctx(), {.put_rule = {0}}));
  EXPECT_EQ(StoredValues(7), std::vector<std::string>{R"({"put_rule":[0]})"});
  auto got = usecase_->GetCollectVideoConf(Ctx());
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got->put_rule.size(), 1u);
  // With nothing stored, kind 7 would give seventeen update rules and a random_play of
  // [1000,3000]. Both must stay empty once any document is stored.
  EXPECT_EQ(got->update_rule.size(), 0u);
  EXPECT_EQ(got->random_play.size(), 0u);
}

TEST_P(SystemConfTest, TheLowestIdentifierDecidesBetweenTwoRowsOfAKind) {
  // The higher identifier goes in first, so a reader that took the first inserted row would answer
  // "older" and fail.
  InsertRow(900, 11, R"({"set":"older"})");
  InsertRow(800, 11, R"({"set":"lower"})");
  auto got = usecase_->GetPreferencesSet(Ctx());
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->set, "lower");
  ASSERT_FALSE(usecase_->SavePreferencesSet(Ctx(), {.set = "new"}));
  // The save has to pick the same row as the reader. Values come ordered by identifier, so row 800
  // is now "new" and row 900 is unchanged.
  EXPECT_EQ(StoredValues(11), (std::vector<std::string>{R"({"set":"new"})", R"({"set":"older"})"}));
}

TEST_P(SystemConfTest, ADocumentThatDoesNotDecodeFailsItsReader) {
  for (int32_t kind : kReadKinds) InsertRow(6000 + kind, kind, "not json");
  // A broken document is an error even for kinds with defaults, which only stand in when no row
  // can be read. The kinds other than 5 hide the decoder's message behind the general system error
  // and log the cause.
  for (int32_t kind : kReadKinds) {
    auto got = Read(kind);
    ASSERT_FALSE(got.ok()) << kind;
    if (kind == 5) {
      // The decoder's own failure: no status, reason or table message.
      EXPECT_EQ(got.error().code(), 0);
      EXPECT_EQ(got.error().reason(), "");
      EXPECT_NE(got.error().message(), "系统内部错误");
      EXPECT_FALSE(got.error().message().empty());
    } else {
      EXPECT_EQ(got.error().code(), 500) << kind;
      EXPECT_EQ(got.error().reason(), "SYSTEM_ERROR") << kind;
      EXPECT_EQ(got.error().message(), "系统内部错误") << kind;
    }
  }
  EXPECT_TRUE(Logged("json.Unmarshal"));
}

TEST_P(SystemConfTest, ARefusedSaveLeavesTheStoredDocumentAsItWas) {
  ASSERT_FALSE(usecase_->SaveCollectVideoConf(Ctx(), {.random_score = {7.5f}}));
  // JSON has no form for NaN or infinity, so the encoder refuses the document and the save fails.
  for (float bad :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Error err = usecase_->SaveCollectVideoConf(Ctx(), {.random_score = {bad}});
    EXPECT_EQ(err.code(), 500);
    EXPECT_EQ(err.reason(), "SYSTEM_ERROR");
    EXPECT_EQ(err.message(), "系统内部错误");
  }
  // 7.5 is exact in binary, so the text compares without rounding. Finding it alone shows that
  // neither refused save changed the row or added another.
  EXPECT_EQ(StoredValues(7), std::vector<std::string>{R"({"random_score":[7.5]})"});
  EXPECT_TRUE(Logged("json.Marshal"));
}

// Type 1 takes the addresses from the document, even when they are empty. Types 0 and 2 build them
// from a platform address: with d picked, video is d + "/api/v1/movies" and cover is d itself.
// With no platform known only the bare paths remain and the cover is empty.
TEST_P(SystemConfTest, FilmDataSettingsReplaceTheThreeAddresses) {
  // Neither platform address answers its probe, so the pick falls back to the first.
  const std::string d = lr::testing::ClosedPortAddress();
  const std::string e = lr::testing::ClosedPortAddress();
  struct Case {
    const char* what;
    int32_t interface_type;
    std::vector<std::string> platform;
    global::DoubanUrls want;
  } cases[] = {
      {"own addresses", 1, {"http://platform"}, {"http://v", "http://p", "http://c"}},
      {"own addresses, empty", 1, {}, {"", "", ""}},
      {"platform, none known", 2, {}, {"/api/v1/movies", "/api/v1/persons", ""}},
      {"platform", 0, {d, e}, {d + "/api/v1/movies", d + "/api/v1/persons", d}},
  };
  for (const auto& c : cases) {
    // Each case starts from "old" in all three places, so an address the save failed to replace
    // shows up, also where an empty one is expected.
    state_->SetDoubanUrls({"old", "old", "old"});
    state_->SetSrvDoubanServerAddrs(c.platform);
    sd::MovieSetting doc{.interface_type = c.interface_type};
    // The label is compared in full, so "own addresses, empty" keeps a blank document. Changing
    // the label in the table means changing it here too.
    if (std::string(c.what) == "own addresses") {
      doc.douban_movie_addr = "http://v";
      doc.douban_person_addr = "http://p";
      doc.douban_cover_addr = "http://c";
    }
    ASSERT_FALSE(usecase_->SaveMovieSet(Ctx(), doc)) << c.what;
    auto urls = state_->GetDoubanUrls();
    EXPECT_EQ(urls->video, c.want.video) << c.what;
    EXPECT_EQ(urls->person, c.want.person) << c.what;
    EXPECT_EQ(urls->cover, c.want.cover) << c.what;
  }
}

TEST_P(SystemConfTest, BaseSettingsSetAndClearTheStationCheckCode) {
  // A delete with nothing stored succeeds and clears the code.
  state_->SetCmsStationCheckCode("stale");
  ASSERT_FALSE(usecase_->DeleteConf(Ctx(), sd::kBaseConf));
  EXPECT_EQ(state_->CmsStationCheckCode(), "");

  ASSERT_FALSE(usecase_->SaveBaseConf(Ctx(), {.cms_code = "s3cr3t"}));
  EXPECT_EQ(state_->CmsStationCheckCode(), "s3cr3t");
  EXPECT_EQ(StoredValues(6), std::vector<std::string>{R"({"cms_code":"s3cr3t"})"});

  ASSERT_FALSE(usecase_->DeleteConf(Ctx(), sd::kBaseConf));
  EXPECT_EQ(state_->CmsStationCheckCode(), "");
  EXPECT_TRUE(StoredValues(6).empty());
  // Deleting only marks the row, which is why it is found here but not among the stored values.
  // The first delete had no row to mark, so the count is one.
  EXPECT_EQ(
      Rows("SELECT f_id FROM t_system_config WHERE f_config_type = 6 AND f_deleted_at > 0").size(),
      1u);
  auto got = usecase_->GetBaseConf(Ctx());
  ASSERT_TRUE(got.ok());
  // The marked row counts as nothing stored, and this kind has no defaults, so the code reads
  // empty.
  EXPECT_EQ(got->cms_code, "");
}

// A setting read once may be answered again without reading (SQLite): every change, however
// it is made, shows at the next read.
TEST_P(SystemConfTest, ASettingReadAgainFollowsEveryChangeAtOnce) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string cms_code_after;
  };
  // Two changes go through the use case and two go straight to the table. The latter show that a
  // remembered setting is dropped when the database changes, not just when the use case itself
  // saves.
  const std::vector<Case> cases = {
      {"saved", [&] { ASSERT_FALSE(usecase_->SaveBaseConf(Ctx(), {.cms_code = "saved"})); },
       "saved"},
      {"rewritten by hand",
       [&] {
         Exec("UPDATE t_system_config SET f_value = ? WHERE f_config_type = 6",
              {std::string(R"({"cms_code":"by-hand"})")});
       },
       "by-hand"},
      {"deleted", [&] { ASSERT_FALSE(usecase_->DeleteConf(Ctx(), sd::kBaseConf)); }, ""},
      {"every row removed by hand", [&] { Exec("DELETE FROM t_system_config"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case saves its own starting value, so it does not depend on whether the case before it
    // left a live row.
    ASSERT_FALSE(usecase_->SaveBaseConf(Ctx(), {.cms_code = "start"}));
    // The second read is the one that may be answered from memory, so a remembered value is in
    // place before the change.
    for (int i = 0; i < 2; ++i) {
      auto got = usecase_->GetBaseConf(Ctx());
      ASSERT_TRUE(got.ok());
      EXPECT_EQ(got->cms_code, "start");
    }
    c.change();
    auto got = usecase_->GetBaseConf(Ctx());
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got->cms_code, c.cms_code_after);
  }
}

TEST_P(SystemConfTest, AFailedWriteChangesNeitherRowsNorLinkValues) {
  state_->SetCmsStationCheckCode("kept");
  state_->SetDoubanUrls({"v", "p", "c"});
  // Without the table every statement on it fails in the engine itself, so the real error path is
  // tested.
  Exec("DROP TABLE t_system_config");
  Error err = usecase_->SaveBaseConf(Ctx(), {.cms_code = "new"});
  EXPECT_EQ(err.code(), 500);
  EXPECT_EQ(err.reason(), "DB_OPERATION_ERROR");
  // The value in memory must change only after the write has succeeded, or the process would run
  // with a code that was never stored.
  EXPECT_EQ(state_->CmsStationCheckCode(), "kept");
  // Type 1 with no addresses would have cleared the video address had it been applied, so finding
  // "v" afterwards proves it was not.
  EXPECT_EQ(usecase_->SaveMovieSet(Ctx(), {.interface_type = 1}).reason(), "DB_OPERATION_ERROR");
  EXPECT_EQ(state_->DoubanUrlVideo(), "v");
  EXPECT_EQ(usecase_->DeleteConf(Ctx(), sd::kBaseConf).reason(), "DB_OPERATION_ERROR");
  EXPECT_EQ(state_->CmsStationCheckCode(), "kept");
  // A reader whose read fails still answers the defaults.
  auto image = usecase_->GetImageSet(Ctx());
  ASSERT_TRUE(image.ok());
  // A failed query is answered like a missing row, with the default volume, whereas a stored
  // document that does not decode makes this reader fail.
  EXPECT_EQ(image->volume, 10485760);
}

LR_ENGINE_SUITE(SystemConfTest);

}  // namespace
}  // namespace lr::settingstest
