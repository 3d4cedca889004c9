// The link's small parts: the config-gateway entries, the signature text, the host's name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/global/config_gateways.h"
#include "internal/global/host_os.h"
#include "internal/global/platform_state.h"
#include "internal/global/signature.h"

namespace lr::linktest {
namespace {

TEST(LinkParts, EntriesStandAsTheyAre) {
  struct Case {
    std::string plain;
    std::vector<std::string> want;
  } cases[] = {
      {"a\nb\n", {"a", "b", ""}},
      {"http://a:1", {"http://a:1"}},
      {"", {""}},
      {"a\r\n\n b ", {"a\r", "", " b "}},
  };
  for (const Case& c : cases) EXPECT_EQ(global::SplitEntries(c.plain), c.want) << c.plain;
}

TEST(LinkParts, TheSignatureTextPutsTheTimeFirstAndLeavesAnEmptyCodeOut) {
  EXPECT_EQ(global::SignatureText(1700000000, ""), R"({"timestamp":1700000000})");
  EXPECT_EQ(global::SignatureText(1700000000, "c\"d"), R"({"timestamp":1700000000,"code":"c\"d"})");
}

TEST(LinkParts, TheHostIsNamedBySystemDistributionAndVersion) {
  struct Case {
    std::string sysname, release, want;
  } cases[] = {
      {"Linux", "PRETTY_NAME=\"Debian GNU/Linux 12\"\nID=debian\nVERSION_ID=\"12\"\n",
       "linux debian 12"},
      {"Linux", "ID='ubuntu'\r\nVERSION_ID=22.04\r\nID_LIKE=debian\n", "linux ubuntu 22.04"},
      {"Linux", "", "linux  "},
      {"", "ID=alpine", " alpine "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(global::HostOsFrom(c.sysname, c.release), c.want) << c.release;
  }
}

}  // namespace
}  // namespace lr::linktest

namespace lr::linktest {
namespace {

// Another process saves the settings in the table the sources read: what a use reads is the
// stored value, not the copy made here, but for the addresses this process picked itself.
TEST(LinkParts, StoredValuesAreReadWhereTheyAreUsed) {
  global::PlatformState state;
  std::optional<std::string> code = "first";
  std::optional<global::StoredFilmData> film = global::StoredFilmData{1, "m1", "p1", "c1"};
  state.SetStationCodeSource([&] { return code; });
  state.SetFilmDataSource([&] { return film; });

  // Nothing set by the link or a save yet: no film-data addresses, whatever is stored.
  EXPECT_EQ(state.DoubanUrlVideo(), "");
  EXPECT_EQ(state.CmsStationCheckCode(), "first");

  state.SetDoubanUrls({"picked/api/v1/movies", "picked/api/v1/persons", "picked"}, true);
  state.SetCmsStationCheckCode("saved here");  // a save here reads the table back at once
  code = "second";
  film = global::StoredFilmData{1, "m2", "p2", "c2"};
  const struct {
    std::optional<global::StoredFilmData> stored;
    std::string video, cover;
  } cases[] = {
      {global::StoredFilmData{1, "m3", "p3", "c3"}, "m3", "c3"},
      {global::StoredFilmData{2, "m4", "p4", "c4"}, "picked/api/v1/movies", "picked"},
      {std::nullopt, "picked/api/v1/movies", "picked"},  // a failed read: this process's own
  };
  for (const auto& c : cases) {
    film = c.stored;
    state.SetDoubanUrlsFromMovieSet(2, "", "", "");  // drops the two-second read
    state.SetDoubanUrls({"picked/api/v1/movies", "picked/api/v1/persons", "picked"}, true);
    EXPECT_EQ(state.DoubanUrlVideo(), c.video);
    EXPECT_EQ(state.DoubanUrlCover(), c.cover);
  }
  EXPECT_EQ(state.CmsStationCheckCode(), "second");
  code = std::nullopt;
  state.SetCmsStationCheckCode("kept");
  EXPECT_EQ(state.CmsStationCheckCode(), "kept");  // a failed read: the value set here
}

}  // namespace
}  // namespace lr::linktest
