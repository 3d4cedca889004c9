// The stored price text of an album: the JSON the front end reads, and what decodes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/biz/album_price.h"

namespace lr::biz {
namespace {

// Encodes price lists to JSON text and decodes such text back to 32-bit integers. No prices encode
// as null, yet both null and an empty array decode to an empty list.
TEST(AlbumPriceTest, EncodesAnArrayOrNull) {
  google::protobuf::RepeatedField<int32_t> prices;
  EXPECT_EQ(EncodeAlbumPrice(prices), "null");
  prices.Add(10);
  EXPECT_EQ(EncodeAlbumPrice(prices), "[10]");
  prices.Add(-20);
  prices.Add(0);
  EXPECT_EQ(EncodeAlbumPrice(prices), "[10,-20,0]");
}

// Blanks around the array and its numbers are accepted, but what JSON forbids is refused: a
// leading zero or plus, a stray comma, trailing text. 2147483647 is the largest int32_t, so one
// more is an error and does not wrap.
TEST(AlbumPriceTest, DecodesArraysOfIntegersOnly) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<int32_t> prices;
  };
  const std::vector<Case> cases = {
      {"null", true, {}},
      {"[]", true, {}},
      {"[10,20]", true, {10, 20}},
      {" [ 1 , -2 ]\n", true, {1, -2}},
      {"[2147483647]", true, {2147483647}},
      {"[2147483648]", false, {}},
      {"[1.5]", false, {}},
      {"[01]", false, {}},
      {"[+1]", false, {}},
      {"[1,]", false, {}},
      {"[,1]", false, {}},
      {"[\"1\"]", false, {}},
      {"[1] x", false, {}},
      {"nullx", false, {}},
      {"", false, {}},
      {"[1", false, {}},
      {"{}", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = DecodeAlbumPrice(c.text);
    // Stops the test on a mismatch, before the result of a failed decode could be read.
    ASSERT_EQ(got.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::vector<int32_t>(got->begin(), got->end()), c.prices);
    }
  }
}

}  // namespace
}  // namespace lr::biz
