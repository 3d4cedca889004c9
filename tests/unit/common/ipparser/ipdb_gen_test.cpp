/*
 * Checks the database generator both as a program and as a library. The program is run through the
 * shell from the path in LR_IPDB_GEN, and the file it writes is opened and searched. The builder
 * is called directly to see how it stores texts and which ranges it refuses.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/ipparser/database.h"
#include "common/ipparser/gbk.h"
#include "tools/ipdb/builder.h"

namespace lr::ipdb {
namespace {

TEST(IpdbGen, DefaultDatabaseNamesLocalRangesAndCoversTheWholeSpace) {
  std::string out = (std::filesystem::temp_directory_path() /
                     ("ipdb_gen_default_" + std::to_string(::getpid()) + ".dat"))
                        .string();
  int status = std::system((std::string(LR_IPDB_GEN) + " --default " + out).c_str());
  // std::system returns a wait status, and WEXITSTATUS has a meaning only once WIFEXITED has shown
  // a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto db = ipparser::Database::Open(out);
  // Removed before the checks, so that a failing one leaves no file behind; the opened database
  // goes on answering without it.
  std::filesystem::remove(out);
  ASSERT_TRUE(db.ok()) << db.error().message();

  struct Case {
    const char* ip;
    const char* country_cn;
    const char* city;
  };
  const Case cases[] = {
      {"0.0.0.0", "保留地址", ""},
      {"127.0.0.1", "本机地址", ""},
      {"10.1.2.3", "局域网", ""},
      {"172.16.0.1", "局域网", ""},
      {"172.32.0.1", "", ""},
      {"192.168.1.1", "局域网", ""},
      {"169.254.3.4", "局域网", ""},
      {"8.8.8.8", "美国", "山景城"},
      {"114.114.114.114", "中国", "南京市"},
      {"1.1.1.1", "澳大利亚", ""},
      {"224.0.0.1", "组播地址", ""},
      {"255.255.255.255", "保留地址", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ip);
    auto res = (*db)->Search(c.ip);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->country_cn, c.country_cn);
    EXPECT_EQ(res->city, c.city);
  }
}

TEST(IpdbGen, WithoutArgumentsPrintsUsage) {
  int status = std::system((std::string(LR_IPDB_GEN) + " 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(IpdbBuild, StoresTextsInGbk) {
  auto bytes = Build(DefaultRanges());
  ASSERT_TRUE(bytes.ok());
  EXPECT_NE(bytes->find(*ipparser::Utf8ToGbk("局域网")), std::string::npos);
  // The UTF-8 bytes must be absent as well, which shows that the text was converted and not stored
  // in both forms.
  EXPECT_EQ(bytes->find("局域网"), std::string::npos);
}

TEST(IpdbBuild, RefusesRangesItCannotStore) {
  uint32_t a = *Ip("1.0.0.0"), b = *Ip("2.0.0.0"), c = *Ip("3.0.0.0");
  struct Case {
    const char* name;
    std::vector<Range> ranges;
  };
  // Both ends belong to a range, so {a, b} and {b, c} overlap at b. A text may not begin with byte
  // 1, because a reader would take it for a pointer mode.
  const Case cases[] = {
      {"single range", {{a, b, "x", "y"}}},
      {"unsorted", {{b, c, "x", "y"}, {a, a, "x", "y"}}},
      {"overlapping", {{a, b, "x", "y"}, {b, c, "x", "y"}}},
      {"start after end", {{b, a, "x", "y"}, {c, c, "x", "y"}}},
      {"no GBK form", {{a, a, "😀", "y"}, {b, b, "x", "y"}}},
      {"pointer byte at the start", {{a, a, "\x01x", "y"}, {b, b, "x", "y"}}},
      {"empty pointer with text",
       {{a, a, "x", "y", Layout::kInline, AreaLayout::kEmptyPointer}, {b, b, "x", "y"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_FALSE(Build(k.ranges).ok());
  }
}

}  // namespace
}  // namespace lr::ipdb
