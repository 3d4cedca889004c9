/*
 * Checks the lookup of IPv4 addresses in a binary range file. Ranges are described as text,
 * ipdb::Build turns them into file bytes, Database::FromBytes checks the header and index, and
 * Search finds the range and splits its two texts at '|'. Some tests patch the built bytes. They
 * rely on a header of two little-endian offsets, to the first and the last index entry, and on
 * entries of 7 bytes: a start address and a 3-byte record offset. A damaged record shows only in
 * Search, a bad header or index already in FromBytes.
 */
#include "common/ipparser/database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ipparser/gbk.h"
#include "tools/ipdb/builder.h"

namespace lr::ipparser {
namespace {

using ipdb::AreaLayout;
using ipdb::Layout;
using ipdb::Range;

// The parse result is dereferenced unchecked, so pass only well-formed addresses.
uint32_t Ip(const char* s) {
  return *ipdb::Ip(s);
}

std::shared_ptr<const Database> Load(const std::vector<Range>& ranges) {
  auto bytes = ipdb::Build(ranges);
  EXPECT_TRUE(bytes.ok()) << bytes.error().message();
  auto db = Database::FromBytes(*bytes);
  EXPECT_TRUE(db.ok()) << db.error().message();
  return *db;
}

// Three ranges covering the whole space; every range stored with the given layouts.
std::vector<Range> ThreeRanges(Layout layout, AreaLayout area_layout) {
  // The builder refuses kEmptyPointer together with an area text, so all three areas are blanked
  // for that layout.
  bool empty_area = area_layout == AreaLayout::kEmptyPointer;
  std::vector<Range> r = {
      {Ip("0.0.0.0"), Ip("9.255.255.255"), "亚洲|中国|China|CN|*|电信",
       empty_area ? "" : "江苏省|南京市|玄武区|320000|320100|320102|32.05|118.79"},
      {Ip("10.0.0.0"), Ip("199.255.255.255"), "北美洲|美国|United States|US|CA|*",
       empty_area ? "" : "加利福尼亚州|山景城"},
      {Ip("200.0.0.0"), Ip("255.255.255.255"), "欧洲|德国|Germany|DE|*|*",
       empty_area ? "" : "*|柏林|*"},
  };
  for (Range& x : r) {
    x.layout = layout;
    x.area_layout = area_layout;
  }
  return r;
}

TEST(DatabaseSearch, FindsFirstMiddleAndLastRangeInEveryLayout) {
  // Four layouts times four area layouts give 16 files. They hold the same ranges and differ in
  // how a record reaches its texts, so the answers must agree, apart from the areas blanked for
  // kEmptyPointer.
  const Layout layouts[] = {Layout::kInline, Layout::kCountryPointer, Layout::kRecordPointer,
                            Layout::kRecordPointerCountryPointer};
  const AreaLayout areas[] = {AreaLayout::kInline, AreaLayout::kPointer1, AreaLayout::kPointer2,
                              AreaLayout::kEmptyPointer};
  struct Case {
    const char* ip;
    const char* country_cn;
    const char* city;
  };
  // Both ends of each range are asked for, since a search that is off by one entry shows up there
  // first.
  const Case cases[] = {
      {"0.0.0.0", "中国", "南京市"},         {"9.255.255.255", "中国", "南京市"},
      {"10.0.0.0", "美国", "山景城"},        {"123.45.67.89", "美国", "山景城"},
      {"199.255.255.255", "美国", "山景城"}, {"200.0.0.0", "德国", "柏林"},
      {"231.1.2.3", "德国", "柏林"},         {"255.255.255.255", "德国", "柏林"},
  };
  for (Layout layout : layouts) {
    for (AreaLayout area : areas) {
      auto db = Load(ThreeRanges(layout, area));
      ASSERT_EQ(db->Count(), 3u);
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << static_cast<int>(layout) << " area "
                                        << static_cast<int>(area) << " ip " << c.ip);
        auto res = db->Search(c.ip);
        ASSERT_TRUE(res.ok()) << res.error().message();
        EXPECT_EQ(res->ip, c.ip);
        EXPECT_EQ(res->country_cn, c.country_cn);
        EXPECT_EQ(res->city, area == AreaLayout::kEmptyPointer ? "" : c.city);
      }
    }
  }
}

TEST(DatabaseSearch, SplitsEveryFieldAndEmptiesStars) {
  auto db = Load(ThreeRanges(Layout::kInline, AreaLayout::kInline));
  auto res = db->Search("1.2.3.4");
  ASSERT_TRUE(res.ok());
  // Fields are told apart by position alone: six in the first text, from continent to operator,
  // and eight in the second, from province to longitude.
  EXPECT_EQ(res->continent, "亚洲");
  EXPECT_EQ(res->country_cn, "中国");
  EXPECT_EQ(res->country_en, "China");
  EXPECT_EQ(res->country_code, "CN");
  EXPECT_EQ(res->region_code, "");
  EXPECT_EQ(res->telecom_operator, "电信");
  EXPECT_EQ(res->province, "江苏省");
  EXPECT_EQ(res->city, "南京市");
  EXPECT_EQ(res->district, "玄武区");
  EXPECT_EQ(res->admin_code_level1, "320000");
  EXPECT_EQ(res->admin_code_level2, "320100");
  EXPECT_EQ(res->admin_code_level3, "320102");
  EXPECT_EQ(res->lat, "32.05");
  EXPECT_EQ(res->lng, "118.79");

  // Region "*", area "*|city|*": both starred fields stay empty, missing fields are empty.
  res = db->Search("220.1.1.1");
  ASSERT_TRUE(res.ok());
  EXPECT_EQ(res->region_code, "");
  EXPECT_EQ(res->province, "");
  EXPECT_EQ(res->city, "柏林");
  EXPECT_EQ(res->district, "");
  EXPECT_EQ(res->lng, "");
}

TEST(DatabaseSearch, IgnoresFieldsBeyondTheirCountAndKeepsInnerStars) {
  auto db = Load({
      {Ip("0.0.0.0"), Ip("127.255.255.255"), "a|b|c|d|e|f|extra|more", "p|c|d|1|2|3|4|5|x"},
      {Ip("128.0.0.0"), Ip("255.255.255.255"), "**|* |*", ""},
  });
  auto res = db->Search("1.1.1.1");
  ASSERT_TRUE(res.ok());
  // "f" is the sixth field of the first text and "5" the eighth of the second; what follows them
  // is dropped and not joined to the last field.
  EXPECT_EQ(res->telecom_operator, "f");
  EXPECT_EQ(res->lng, "5");
  res = db->Search("200.1.1.1");
  ASSERT_TRUE(res.ok());
  // Only a field that is exactly "*" becomes empty. "**" and "* " with its space are kept as text.
  EXPECT_EQ(res->continent, "**");
  EXPECT_EQ(res->country_cn, "* ");
  EXPECT_EQ(res->country_en, "");
  EXPECT_EQ(res->province, "");
}

TEST(DatabaseSearch, AddressBelowTheFirstStartFallsIntoTheFirstRange) {
  auto db = Load({
      {Ip("10.0.0.0"), Ip("10.255.255.255"), "*|甲|*|*|*|*", "*"},
      {Ip("11.0.0.0"), Ip("11.255.255.255"), "*|乙|*|*|*|*", "*"},
  });
  EXPECT_EQ(db->Search("1.2.3.4")->country_cn, "甲");
  EXPECT_EQ(db->Search("10.255.255.255")->country_cn, "甲");
  EXPECT_EQ(db->Search("11.0.0.0")->country_cn, "乙");
  EXPECT_EQ(db->Search("250.0.0.1")->country_cn, "乙");
}

TEST(DatabaseSearch, FindsEveryRangeOfALargerIndex) {
  std::vector<Range> ranges;
  for (uint32_t i = 0; i < 256; ++i) {
    ranges.push_back({i << 24, (i << 24) | 0xFFFFFF, "*|r" + std::to_string(i) + "|*|*|*|*", "*"});
  }
  auto db = Load(ranges);
  for (uint32_t i = 0; i < 256; ++i) {
    // The start, an inner address and the end of each range. For i = 7 the inner one is
    // 7.18.52.86.
    for (uint32_t low : {0u, 0x123456u, 0xFFFFFFu}) {
      uint32_t a = (i << 24) | low;
      std::string ip = std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
                       std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
      auto res = db->Search(ip);
      ASSERT_TRUE(res.ok()) << ip;
      ASSERT_EQ(res->country_cn, "r" + std::to_string(i)) << ip;
    }
  }
}

TEST(DatabaseSearch, RefusesTextThatIsNotAnIPv4Address) {
  auto db = Load(ThreeRanges(Layout::kInline, AreaLayout::kInline));
  struct Case {
    const char* ip;
    const char* error;  // nullptr: found
  };
  // Nothing is trimmed or split, so a trailing space or a list of addresses is refused. IPv6 forms
  // get a message of their own. The exception is ::ffff: with a dotted tail, which is looked up as
  // the IPv4 address in it; the same address with a hex tail is refused.
  const Case cases[] = {
      {"", "非法的ip地址"},
      {"1.2.3", "非法的ip地址"},
      {"1.2.3.4.5", "非法的ip地址"},
      {"256.1.1.1", "非法的ip地址"},
      {"localhost", "非法的ip地址"},
      {"1.2.3.4 ", "非法的ip地址"},
      {"8.8.8.8,1.1.1.1", "非法的ip地址"},
      {"::1", "只支持ipv4地址"},
      {"2001:db8::1", "只支持ipv4地址"},
      {"::ffff:0102:0304", "只支持ipv4地址"},
      {"::1.2.3.4", "只支持ipv4地址"},
      {"::ffff:1.2.3.4", nullptr},
      {"1.2.3.4", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ip);
    auto res = db->Search(c.ip);
    if (c.error == nullptr) {
      ASSERT_TRUE(res.ok()) << res.error().message();
      EXPECT_EQ(res->country_cn, "中国");
      EXPECT_EQ(res->ip, c.ip);
    } else {
      ASSERT_FALSE(res.ok());
      EXPECT_EQ(res.error().message(), c.error);
    }
  }
}

TEST(DatabaseSearch, TextThatIsNotGbkReadsAsEmpty) {
  auto bytes = ipdb::Build(ThreeRanges(Layout::kInline, AreaLayout::kInline));
  ASSERT_TRUE(bytes.ok());
  // The file holds GBK bytes, so the place to damage must be searched for in that encoding.
  std::string gbk = *Utf8ToGbk("江苏省|南京市");
  size_t at = bytes->find(gbk);
  ASSERT_NE(at, std::string::npos);
  (*bytes)[at] = static_cast<char>(0xFF);  // no GBK sequence starts with 0xFF
  auto db = Database::FromBytes(*bytes);
  ASSERT_TRUE(db.ok());
  auto res = (*db)->Search("1.1.1.1");
  ASSERT_TRUE(res.ok());
  // One bad byte in the province empties the whole area text, the intact city included. The
  // country text is converted separately and survives.
  EXPECT_EQ(res->country_cn, "中国");
  EXPECT_EQ(res->province, "");
  EXPECT_EQ(res->city, "");
}

// Reads little-endian by starting at the highest byte: 08 00 00 00 gives 8. Without the cast to
// uint8_t, a byte from 0x80 up could be sign-extended and overwrite the higher bits.
uint32_t ReadU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
// Stores the low 24 bits, lowest byte first, and drops the top byte of v. Record offsets and the
// pointers inside records have this width.
void PutU24(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 3; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void PutU32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(DatabaseSearch, DamagedOffsetsFailWithoutReadingOutsideTheFile) {
  // Each case damages the record of the middle range; the other ranges still answer.
  struct Case {
    const char* name;
    Layout layout;
    AreaLayout area;
    // Rewrites the file given the offset of the middle range's record.
    void (*damage)(std::string& bytes, uint32_t record);
  };
  // ReadU32(b, 0) is the first index entry; + 7 steps to the middle one and + 4 passes its start
  // address to reach the record offset. Inside a record, a pointer layout has its mode byte at rec
  // + 4 and the 3-byte pointer at rec + 5. That pointer ends at rec + 8, where the area's own mode
  // byte stands, so the area pointer is at rec + 9.
  const Case cases[] = {
      {"record offset past the end", Layout::kInline, AreaLayout::kInline,
       [](std::string& b, uint32_t) { PutU24(b, ReadU32(b, 0) + 7 + 4, 0xFFFFFF); }},
      {"record offset at the last byte", Layout::kInline, AreaLayout::kInline,
       [](std::string& b, uint32_t) {
         // Four bytes before the end there is room for a record's leading four bytes, but none for
         // the text after them.
         PutU24(b, ReadU32(b, 0) + 7 + 4, static_cast<uint32_t>(b.size() - 4));
       }},
      {"mode-1 pointer past the end", Layout::kRecordPointer, AreaLayout::kInline,
       [](std::string& b, uint32_t rec) { PutU24(b, rec + 5, 0xFFFFF0); }},
      {"mode-2 pointer past the end", Layout::kCountryPointer, AreaLayout::kInline,
       [](std::string& b, uint32_t rec) { PutU24(b, rec + 5, 0xFFFFF0); }},
      {"area pointer past the end", Layout::kCountryPointer, AreaLayout::kPointer1,
       [](std::string& b, uint32_t rec) { PutU24(b, rec + 9, 0xFFFFF0); }},
      {"country pointer to an unterminated tail", Layout::kCountryPointer, AreaLayout::kInline,
       [](std::string& b, uint32_t rec) {
         // A text that starts at this byte now meets the end of the file before any zero. The byte
         // also belongs to the last entry's record offset, so the check afterwards asks the first
         // range.
         b.back() = 'x';  // the index's last byte is no longer zero
         PutU24(b, rec + 5, static_cast<uint32_t>(b.size() - 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = ipdb::Build(ThreeRanges(c.layout, c.area));
    ASSERT_TRUE(bytes.ok());
    uint32_t first = ReadU32(*bytes, 0);
    // Reading four bytes at a 3-byte offset also picks up the first byte of the next entry, which
    // the mask removes.
    uint32_t middle_record = ReadU32(*bytes, first + 7 + 4) & 0xFFFFFF;
    c.damage(*bytes, middle_record);
    auto db = Database::FromBytes(*bytes);
    ASSERT_TRUE(db.ok()) << db.error().message();
    auto res = (*db)->Search("100.0.0.1");
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().message(), "ipv4数据库记录损坏");
    EXPECT_EQ((*db)->Search("1.0.0.1")->country_cn, "中国");
  }
}

TEST(DatabaseOpen, RefusesFilesWhoseHeaderOrIndexIsInvalid) {
  auto good = ipdb::Build(ThreeRanges(Layout::kInline, AreaLayout::kInline));
  ASSERT_TRUE(good.ok());
  uint32_t first = ReadU32(*good, 0), last = ReadU32(*good, 4);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Changes only the two header offsets of a good file, so a refusal comes from them and not from
  // the contents.
  auto with = [&](uint32_t f, uint32_t l) {
    std::string b = *good;
    PutU32(b, 0, f);
    PutU32(b, 4, l);
    return b;
  };
  // Several cases pass some of the checks on purpose. with(1, 15) spans 14 bytes, a multiple of 7,
  // but starts inside the 8-byte header. Moving both offsets by 7 keeps the distance right and
  // pushes the last entry past the end. A single entry is refused although its distance, 0,
  // divides by 7.
  const Case cases[] = {
      {"empty", ""},
      {"seven bytes", std::string(7, '\0')},
      {"header only", with(8, 8).substr(0, 8)},
      {"index not a multiple of 7", with(first, last - 1)},
      {"single entry", with(last, last)},
      {"last before first", with(last, first)},
      {"index inside the header", with(1, 1 + 14)},
      {"index past the end", with(first + 7, last + 7)},
      {"truncated index", good->substr(0, good->size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = Database::FromBytes(c.bytes);
    ASSERT_FALSE(db.ok());
    // rfind with position 0 matches only at the start, so the message may go on with details.
    EXPECT_EQ(db.error().message().rfind("ipv4数据库文件无效", 0), 0u) << db.error().message();
  }
}

TEST(DatabaseOpen, MissingFileHasItsOwnText) {
  auto db = Database::Open("/nonexistent/dir/data_ip.dat");
  ASSERT_FALSE(db.ok());
  EXPECT_EQ(db.error().message(), "ipv4数据库不存在");
}

}  // namespace
}  // namespace lr::ipparser
