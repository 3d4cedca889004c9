// The link's small parts: the config-gateway entries, the signature text, the host's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/global/config_gateways.h"
#include "internal/global/host_os.h"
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
