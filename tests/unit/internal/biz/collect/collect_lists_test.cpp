// The stored forms of the collection lists: byte-exact compact JSON on the way in, lenient reads
// of what older or hand-edited rows hold on the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/util/collectjson/collect_lists.h"

namespace lr::collectjson {
namespace {

// Checks the text forms that the collection lists are stored in, calling the encode and decode
// functions directly without a database. Encoding is compared byte for byte, so member order,
// escaping and left-out members are all part of the stored format. Decoding is checked for what it
// accepts, what it rejects and what it skips. Number and text lists fail as a whole on one bad
// element, whereas category bindings drop the bad part and keep the rest.
CategoryBind Bind(std::string origin, std::string origin_sub, std::string site_categ,
                  int64_t categ_id, std::string site_sub, int64_t sub_id, int32_t num) {
  return {.origin_category = std::move(origin),
          .origin_sub_category = std::move(origin_sub),
          .site_category = std::move(site_categ),
          .site_category_id = categ_id,
          .site_sub_category = std::move(site_sub),
          .site_sub_category_id = sub_id,
          .num = num};
}

TEST(CollectListsTest, ListsAreWrittenCompactWithNullForNone) {
  EXPECT_EQ(EncodeInts({1, 3}), "[1,3]");
  EXPECT_EQ(EncodeInts({0}), "[0]");
  EXPECT_EQ(EncodeInts({}), "null");
  EXPECT_EQ(EncodeTexts({"08:00", "a\"<b>&"}), R"(["08:00","a\"\u003cb\u003e\u0026"])");
  EXPECT_EQ(EncodeTexts({}), "null");

  std::vector<CategoryBind> binds;
  EXPECT_EQ(EncodeBinds(binds), "null");
  binds.push_back(Bind("电影", "动作", "影片", 12, "动作片", 34, 7));
  binds.push_back(Bind("剧集", "", "", 0, "", 5, 0));
  // Empty texts and zero numbers are left out of the object. The second binding therefore shrinks
  // to its origin_category and the id 5, with no "num":0.
  EXPECT_EQ(EncodeBinds(binds),
            R"([{"origin_category":"电影","origin_sub_category":"动作","site_category":"影片",)"
            R"("site_category_id":12,"site_sub_category":"动作片","site_sub_category_id":34,)"
            R"("num":7},{"origin_category":"剧集","site_sub_category_id":5}])");
  binds.push_back(CategoryBind());
  // A binding with nothing set still keeps its place in the list, as an empty object; the last
  // four characters are enough to show it.
  EXPECT_EQ(EncodeBinds(binds).substr(EncodeBinds(binds).size() - 4), ",{}]");
}

TEST(CollectListsTest, NumberAndTextListsReadBackOrFail) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<int32_t> want;
  };
  // Empty text, null and [] all read as an empty list. 4294967296 is 2^32, too large for int32_t,
  // and must fail instead of wrapping to 0. Text after the closing bracket fails as well.
  const Case cases[] = {
      {"[1,3]", true, {1, 3}}, {" [ 2 , 0 ] ", true, {2, 0}},
      {"", true, {}},          {"null", true, {}},
      {"[]", true, {}},        {"[1.5]", false, {}},
      {"[\"1\"]", false, {}},  {"[4294967296]", false, {}},
      {"{}", false, {}},       {"[1,", false, {}},
      {"[1] x", false, {}},
  };
  for (const Case& c : cases) {
    auto got = DecodeInts(c.text);
    EXPECT_EQ(got.ok(), c.ok) << c.text;
    if (got.ok()) {
      EXPECT_EQ(*got, c.want) << c.text;
    }
  }
  auto texts = DecodeTexts(R"(["08:00","\u00e9\ud83d\ude00\n"])");
  ASSERT_TRUE(texts.ok()) << texts.error().message();
  EXPECT_EQ(*texts, (std::vector<std::string>{"08:00", "é😀\n"}));
  EXPECT_FALSE(DecodeTexts("[1]").ok());
  EXPECT_TRUE(DecodeTexts("null")->empty());
}

TEST(CollectListsTest, BindingsSkipWrongTypedMembersAndRoundTrip) {
  std::vector<CategoryBind> binds;
  binds.push_back(Bind("电影", "动作", "影片", 12, "动作片", 34, 7));
  binds.push_back(Bind("", "B", "", 0, "", 9, 0));
  // Members the encoder left out come back as empty text or 0, which is why the sparse second
  // binding still compares equal.
  auto back = DecodeBinds(EncodeBinds(binds));
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ((*back)[i], binds[i]) << i;
  }

  // The number 5 for a text, the text "12" for an id and 1.5 for num are each skipped and leave
  // the default, yet the id 8 between them is read. The unknown nested member is passed over, and
  // the bare 7 is dropped from the list, so three elements give two bindings.
  auto lenient = DecodeBinds(
      R"([{"origin_category":5,"site_category_id":"12","site_sub_category_id":8,"num":1.5,)"
      R"("extra":{"deep":[1,{"x":null}]},"site_category":null},7,{"origin_category":"A"}])");
  ASSERT_TRUE(lenient.ok()) << lenient.error().message();
  ASSERT_EQ(lenient->size(), 2u);
  EXPECT_EQ((*lenient)[0].origin_category, "");
  EXPECT_EQ((*lenient)[0].site_category_id, 0);
  EXPECT_EQ((*lenient)[0].site_sub_category_id, 8);
  EXPECT_EQ((*lenient)[0].num, 0);
  EXPECT_EQ((*lenient)[1].origin_category, "A");

  for (const char* empty : {"", "null", "[]"}) {
    auto none = DecodeBinds(empty);
    ASSERT_TRUE(none.ok()) << empty;
    EXPECT_TRUE(none->empty()) << empty;
  }
  // The leniency covers members and elements only: broken syntax or an outer value that is an
  // object fails the whole read.
  for (const char* bad : {"not json", "{\"a\":1}", "[{\"a\":}]"}) {
    EXPECT_FALSE(DecodeBinds(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace lr::collectjson
