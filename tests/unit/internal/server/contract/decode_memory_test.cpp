// What decoding a long list costs in memory: every allocation of this program is counted, and a
// body of a million values must decode into the same message with a peak of a small multiple of
// its size, in each codec.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/app/app.pb.h"

namespace {

// Each block carries its size in front, so that a free knows what it gives back.
constexpr std::size_t kHead = 16;
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* Take(std::size_t n) {
  void* p = std::malloc(n + kHead);
  if (p == nullptr) return nullptr;
  *static_cast<std::size_t*>(p) = n;
  const std::size_t now = live_bytes.fetch_add(n) + n;
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + kHead;
}

void Give(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - kHead;
  live_bytes.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

// The XML reader allocates with malloc unless told otherwise.
const bool xml_counted = [] {
  pugi::set_memory_management_functions(Take, Give);
  return true;
}();

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Take(n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  Give(p);
}
void operator delete[](void* p) noexcept {
  Give(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Give(p);
}

namespace lr::contracttest {
namespace {

using ::api::duvevi_vovi::v1::app::UpdatePopularityReq;

constexpr int kValues = 1000000;

struct Cost {
  std::size_t peak = 0;  // above what was held before
  std::size_t kept = 0;  // held afterwards: the message
};

Cost Decode(const std::string& content_type, const std::string& body, contract::Message* msg,
            Error* err) {
  const std::size_t before = live_bytes.load();
  peak_bytes.store(before);
  *err = contract::DecodeBody(content_type, body, msg);
  return Cost{peak_bytes.load() - before, live_bytes.load() - before};
}

std::string List(const std::string& open, const std::string& item, const std::string& sep,
                 const std::string& close, int n = kValues) {
  std::string s = open;
  s.reserve(open.size() + n * (item.size() + sep.size()) + close.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += sep;
    s += item;
  }
  s += close;
  return s;
}

TEST(DecodeMemory, AMillionValuesCostASmallMultipleOfTheBody) {
  ASSERT_TRUE(xml_counted);
  struct Row {
    std::string content_type, body;
  };
  const std::vector<Row> rows = {
      {"application/yaml", List("module: 1\nresource_id_list: [", "1", ",", "]\n")},
      {"application/yaml", List("module: 1\nresource_id_list:\n", "- 1", "\n", "\n")},
      {"application/json", List(R"({"module":1,"resource_id_list":[)", "1", ",", "]}")},
      {"application/json", List(R"({"module":"1","resourceIdList":[)", "\"1\"", ", ", "]}")},
      {"application/xml", "<UpdatePopularityReq><module>1</module>" +
                              List("", "<resource_id_list>1</resource_id_list>", "", "") +
                              "</UpdatePopularityReq>"},
  };
  UpdatePopularityReq want;
  want.set_module(1);
  want.mutable_resource_id_list()->Resize(kValues, 1);
  for (const Row& row : rows) {
    UpdatePopularityReq got;
    Error err;
    const Cost cost = Decode(row.content_type, row.body, &got, &err);
    const std::string where = row.content_type + " " + row.body.substr(0, 40);
    ASSERT_FALSE(err) << where << ": " << err.message();
    EXPECT_EQ(got.SerializeAsString(), want.SerializeAsString()) << where;
    // The message alone takes 8 bytes a value, up to 12 while its list grows: 6 times the
    // shortest of these bodies. Before, YAML took some 270 times its body.
    EXPECT_LE(cost.peak, 16 * row.body.size())
        << where << ": body " << row.body.size() << " bytes, peak " << cost.peak << ", kept "
        << cost.kept;
  }
}

// Documents of any shape, refused or read, cost at most twenty times their size while they are
// read: before, the YAML reader held some 250 bytes for each bracket of a nest.
TEST(DecodeMemory, NoShapeOfDocumentCostsMoreThanTwentyTimesItsSize) {
  ASSERT_TRUE(xml_counted);
  constexpr std::size_t kBytes = std::size_t{4} << 20;
  const std::string opens(kBytes, '[');
  struct Row {
    std::string what, content_type, body;
    bool reads;
  };
  const std::vector<Row> rows = {
      {"YAML nest left open", "application/yaml", "zz: " + opens, false},
      {"YAML nest closed", "application/yaml", "zz: " + opens + std::string(kBytes, ']'), false},
      {"YAML nest of maps", "application/yaml", "zz: " + std::string(kBytes, '{'), false},
      {"YAML nest as the document", "application/yaml", opens, false},
      {"YAML lists in a list", "application/yaml", List("resource_id_list: [", "[1]", ",", "]\n"),
       false},
      {"XML nest left open", "application/xml", "<R>" + List("", "<a>", "", "", kValues), false},
      {"XML nest closed", "application/xml",
       "<R>" + List("", "<a>", "", "", kValues) + List("", "</a>", "", "</R>", kValues), false},
      {"YAML flow list after a dash", "application/yaml",
       List("resource_id_list:\n- [", "1", ",", "]\n"), false},
      {"YAML long text with commas", "application/yaml",
       "module: 1\nresource_id_list: [1]\nnope: \"" +
           List("", "a word or two, and then ", "", "\"\n", kValues / 10) + "\n",
       true},
      {"YAML flow map as the document", "application/yaml",
       List(R"({"module": 1, "resource_id_list": [)", "1", ",", "]}"), true},
      {"YAML flow map after a comment", "application/yaml",
       List("# a report\n\n{\"module\": 1,\n \"resource_id_list\": [", "1", ",", "]}"), true},
  };
  for (const Row& row : rows) {
    UpdatePopularityReq got;
    Error err;
    const Cost cost = Decode(row.content_type, row.body, &got, &err);
    EXPECT_EQ(!err, row.reads) << row.what << ": " << err.message();
    if (err) {
      EXPECT_EQ(err.reason(), "CODEC") << row.what;
    } else {
      EXPECT_GT(got.resource_id_list_size(), 0) << row.what;
    }
    EXPECT_LE(cost.peak, 20 * row.body.size())
        << row.what << ": body " << row.body.size() << " bytes, peak " << cost.peak;
  }
}

// Lists of short messages and of short items that name nothing, in every codec.
TEST(DecodeMemory, ListsOfShortItemsCostAtMostTwentyTimesTheBody) {
  ASSERT_TRUE(xml_counted);
  const int n = 500000;
  struct Row {
    std::string content_type, body;
    bool reads = true;
  };
  const std::vector<Row> rows = {
      {"application/json", List(R"({"list":[)", R"({"a":7})", ",", "]}", n)},
      {"application/json", List(R"({"list":[)", R"({"episode":7})", ",", "]}", n)},
      {"application/yaml", List("list:\n", "- a: 7", "\n", "\n", n)},
      {"application/yaml", List("list: [", "{a: 7}", ",", "]\n", n)},
      {"application/xml",
       List("<ResourceBasicListReq>", "<list/>", "", "</ResourceBasicListReq>", n)},
      {"application/xml", List("<ResourceBasicListReq>", "<a/>", "", "</ResourceBasicListReq>", n)},
      {"application/xml",
       List("<ResourceBasicListReq>", "<list><a/></list>", "", "</ResourceBasicListReq>", n)},
      {"application/x-www-form-urlencoded", List("site_id=1&", "a", "&", "", 2 * n)},
      {"application/x-www-form-urlencoded", List("site_id=1&", "a=1", "&", "", n)},
      {"application/x-www-form-urlencoded", List("", "site_id=1", "&", "", n), false},
      {"application/x-www-form-urlencoded", List("", "list.a=1", "&", "", n), false},
  };
  for (const Row& row : rows) {
    ::api::duvevi_vovi::v1::app::ResourceBasicListReq got;
    Error err;
    const Cost cost = Decode(row.content_type, row.body, &got, &err);
    const std::string where = row.content_type + " " + row.body.substr(0, 40);
    EXPECT_EQ(!err, row.reads) << where << ": " << err.message();
    EXPECT_LE(cost.peak, 20 * row.body.size())
        << where << ": body " << row.body.size() << " bytes, peak " << cost.peak << ", "
        << cost.peak / row.body.size() << " times";
  }
}

}  // namespace
}  // namespace lr::contracttest
