// What a short body may make the decoders do: YAML aliases are counted by what they repeat,
// XML entities never expand, and deep JSON stops at the nesting limit.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>
#include <utility>
#include <vector>

#include "internal/server/contract/operation.h"
#include "tests/unit/internal/server/contract/test_messages.h"
#include "tests/unit/support/alias_bomb.h"
#include "tests/unit/support/message_text.h"

namespace lr::contracttest {
namespace {

using lr::testing::AliasBomb;
using lr::testing::Repeat;

void ExpectCodec(const std::string& content_type, const std::string& body,
                 const std::string& message) {
  VideoListReq msg;
  const Error err = contract::DecodeBody(content_type, body, &msg);
  ASSERT_TRUE(err) << body.substr(0, 200);
  EXPECT_EQ(err.code(), 400);
  EXPECT_EQ(err.reason(), "CODEC");
  EXPECT_EQ(err.message(), message);
  EXPECT_EQ(msg.ByteSizeLong(), 0u);
}

TEST(DecodeBounds, YamlAliasBombIsRefusedBeforeItExpands) {
  const std::string bomb = AliasBomb(7);
  ASSERT_EQ(bomb.size(), 370u);
  ExpectCodec("application/yaml", bomb,
              "body unmarshal document too large once its aliases are expanded");
}

TEST(DecodeBounds, YamlAliasesThatRepeatLongTextsAreCounted) {
  // Few nodes, but each alias repeats 40 KiB of text.
  const std::string body = "a: &a " + std::string(40 << 10, 'x') + "\nwords: [*a, *a, *a, *a]\n";
  ExpectCodec("application/yaml", body,
              "body unmarshal document too large once its aliases are expanded");
}

TEST(DecodeBounds, YamlAliasInsideItsOwnNodeIsRefused) {
  VideoListReq msg;
  const Error err = contract::DecodeBody("application/yaml", "words: &a [x, *a]\n", &msg);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.reason(), "CODEC");
}

TEST(DecodeBounds, YamlDocumentsWithinTheirBudgetStillRead) {
  struct Row {
    std::string name, body, fields;
  };
  const std::vector<Row> rows = {
      {"aliases used a few times", "u: &u {number: 2}\nurl: *u\nw: &w [a, b]\nwords: *w\n",
       R"(words: "a" words: "b" url { number: 2 })"},
      // The densest document without aliases: an empty item per byte.
      {"one node per byte", "words: [" + std::string(100000, ',') + "]\n", ""},
      // The escapes that grow: 2 bytes of text make 3.
      {"growing escapes", "video_name: \"" + Repeat("\\L", 50000) + "\"\n",
       "video_name: \"" + Repeat("\u2028", 50000) + "\""},
  };
  for (const Row& row : rows) {
    VideoListReq msg;
    const Error err = contract::DecodeBody("application/yaml", row.body, &msg);
    EXPECT_FALSE(err) << row.name << ": " << err.message();
    EXPECT_EQ(lr::testing::MessageText(msg), row.fields) << row.name;
  }
}

std::string Varint(std::size_t v) {
  std::string out;
  for (; v >= 0x80; v >>= 7) out += static_cast<char>((v & 0x7f) | 0x80);
  return out + static_cast<char>(v);
}

// A field of the wire form: its tag byte and its bytes.
std::string Delimited(char tag, const std::string& bytes) {
  return tag + Varint(bytes.size()) + bytes;
}

// A list item costs the message tens of bytes however short it is in the body; a body that would
// make more than many times its size is refused before it is read, while real lists still read.
TEST(DecodeBounds, BodiesStandingForLargeMessagesAreRefused) {
  constexpr int kItems = 300000;
  const std::string too_large = "body unmarshal document too large for the message it fills";
  // url { urls {} urls {} ... }: two bytes an episode.
  ExpectCodec("application/proto", Delimited('\x52', Repeat(std::string("\x12\x00", 2), kItems)),
              too_large);

  VideoListReq named;
  ASSERT_FALSE(contract::DecodeBody(
      "application/json",
      R"({"url":{"urls":[)" + Repeat(R"({"name":"ep","order":2},)", kItems / 3) + "{}]}}", &named));
  EXPECT_EQ(named.url().urls_size(), kItems / 3 + 1);
  // A packed list of one-byte values: four bytes each once read.
  VideoListReq packed;
  ASSERT_FALSE(contract::DecodeBody("application/proto",
                                    Delimited('\x22', std::string(4 * kItems, '\x01')), &packed));
  EXPECT_EQ(packed.origins_size(), 4 * kItems);
}

TEST(DecodeBounds, XmlEntitiesNeverExpand) {
  std::string dtd = "<!DOCTYPE VideoListReq [<!ENTITY e0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    dtd += "<!ENTITY e" + std::to_string(i) + " \"" +
           Repeat("&e" + std::to_string(i - 1) + ";", 10) + "\">";
  }
  dtd += "]>";
  VideoListReq msg;
  const Error err = contract::DecodeBody(
      "application/xml", dtd + "<VideoListReq><video_name>&e9;</video_name></VideoListReq>", &msg);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(msg.video_name(), "&e9;");
}

TEST(DecodeBounds, DeepDocumentsStopAtTheNestingLimit) {
  const int deep = 100000;
  const std::vector<std::string> bodies = {
      // Under a list field, an unknown key and a message field; closed and left open.
      "{\"words\":" + std::string(deep, '[') + std::string(deep, ']') + "}",
      "{\"nope\":" + std::string(deep, '[') + std::string(deep, ']') + "}",
      "{\"url\":" + Repeat("{\"urls\":[", deep) + "}",
      std::string(deep, '{'),
  };
  for (const std::string& body : bodies) {
    VideoListReq msg;
    const Error err = contract::DecodeBody("application/json", body, &msg);
    ASSERT_TRUE(err) << body.substr(0, 20);
    EXPECT_EQ(err.reason(), "CODEC") << body.substr(0, 20);
  }
  // Deep YAML and XML: the reader's own limit or ours, never the stack.
  const std::vector<std::pair<std::string, std::string>> docs = {
      {"application/yaml", std::string(deep, '[')},
      {"application/yaml", "words: " + Repeat("- ", 5000) + "x"},
      {"application/xml", "<VideoListReq>" + Repeat("<url>", deep)},
      {"application/xml",
       "<VideoListReq>" + Repeat("<url>", 200) + Repeat("</url>", 200) + "</VideoListReq>"},
  };
  for (const auto& [content_type, body] : docs) {
    VideoListReq msg;
    const Error err = contract::DecodeBody(content_type, body, &msg);
    ASSERT_TRUE(err) << body.substr(0, 20);
    EXPECT_EQ(err.reason(), "CODEC") << body.substr(0, 20);
  }
  // At the limit they still read; one level more is refused, whether or not it is closed.
  struct Nest {
    std::string content_type, body;
    bool reads;
  };
  auto xml = [](int levels, bool closed) {
    return "<R>" + Repeat("<x a=\">\"><!-- <y> -->", levels) + "<![CDATA[<z>]]>" +
           (closed ? Repeat("</x>", levels) + "</R>" : "");
  };
  auto yaml = [](int levels) {
    return "nope: " + std::string(levels, '[') + "'[{'" + std::string(levels, ']') + "\nlimit: 2";
  };
  const std::vector<Nest> nests = {
      {"application/xml", xml(100, true), true},   {"application/xml", xml(101, true), false},
      {"application/xml", xml(101, false), false}, {"application/yaml", yaml(99), true},
      {"application/yaml", yaml(100), false},
  };
  for (const Nest& n : nests) {
    VideoListReq msg;
    const Error err = contract::DecodeBody(n.content_type, n.body, &msg);
    EXPECT_EQ(!err, n.reads) << n.body.substr(0, 40) << ": " << err.message();
    if (err) {
      EXPECT_EQ(err.message(), "body unmarshal document nested too deeply");
    }
  }
}

// A document that opens with a flow collection is read so that the reader does not hold it
// whole; what it reads, and the reader's words for a fault, are those of the body as it is.
TEST(DecodeBounds, DocumentsOpeningWithAFlowCollectionReadAsBefore) {
  const std::vector<std::string> broken = {
      "{\"video_name\": \"x\"", "[1, 2",        "{a: [1, }", "[1]]", "[a, {b: c]",
      "# note\n\n  [1, 2",      "\r\n{a: [1, }"};
  for (const std::string& body : broken) {
    std::string want;
    try {
      (void)YAML::Load(body);
    } catch (const YAML::Exception& e) {
      want = e.what();
    }
    ASSERT_NE(want, "") << body;
    ExpectCodec("application/yaml", body, "body unmarshal " + want);
  }
  // A flow collection as the key of a map is still a key.
  VideoListReq msg;
  ASSERT_FALSE(contract::DecodeBody("application/yaml", "[a]: 1\nvideo_name: x", &msg));
  EXPECT_EQ(msg.video_name(), "x");
  ASSERT_FALSE(contract::DecodeBody("application/yaml", "{\"video_name\": \"y\"}", &msg));
  EXPECT_EQ(msg.video_name(), "y");
  ASSERT_FALSE(contract::DecodeBody("application/yaml", "# c\n[a]: 1\nvideo_name: z", &msg));
  EXPECT_EQ(msg.video_name(), "z");
}

}  // namespace
}  // namespace lr::contracttest
