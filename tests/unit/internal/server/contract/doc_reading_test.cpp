// How YAML and XML bodies read into messages: scalars and their quoting, nested maps, lists,
// empty documents, anchors and aliases, XML attributes, entities and mixed text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "tests/unit/internal/server/contract/test_messages.h"
#include "tests/unit/support/message_text.h"

namespace lr::contracttest {
namespace {

constexpr char kYaml[] = "application/yaml";
constexpr char kXml[] = "application/xml";

struct ReadCase {
  std::string content_type, body;
  std::string fields;  // the decoded message as text form; "!" + start of the CODEC text
  const google::protobuf::Message* type = &VideoListReq::default_instance();
};

using lr::testing::MessageText;

void CheckRead(const ReadCase& row) {
  std::unique_ptr<google::protobuf::Message> msg(row.type->New());
  const Error err = contract::DecodeBody(row.content_type, row.body, msg.get());
  const std::string where = row.content_type + " " + row.body.substr(0, 120);
  if (!row.fields.empty() && row.fields[0] == '!') {
    ASSERT_TRUE(err) << where << " decoded as " << MessageText(*msg);
    EXPECT_EQ(err.reason(), "CODEC") << where;
    const std::string start = "body unmarshal " + row.fields.substr(1);
    EXPECT_EQ(err.message().substr(0, start.size()), start) << where << ": " << err.message();
    EXPECT_EQ(msg->ByteSizeLong(), 0u) << where;
    return;
  }
  ASSERT_FALSE(err) << where << ": " << err.message();
  EXPECT_EQ(MessageText(*msg), row.fields) << where;
}

TEST(DocReading, YamlScalarsListsAndMaps) {
  const std::vector<ReadCase> rows = {
      {kYaml, "site_id: 5\nlimit: \"7\"\nvideo_name: 'it''s'\nhot: true\nratio: 1e3\n",
       R"(site_id: 5 limit: 7 video_name: "it\'s" hot: true ratio: 1000)"},
      {kYaml, "big: 18446744073709551615\nlimit: \" 8 \"\nvideo_name: \"  padded\\t\"\n",
       R"(limit: 8 video_name: "  padded\t" big: 18446744073709551615)"},
      {kYaml, "video_name: |\n  line one\n  line two\nwords: [plain text, 'x', \"y z\"]\n",
       R"(video_name: "line one\nline two\n" words: "plain text" words: "x" words: "y z")"},
      {kYaml, "words:\n- a\n- b\nwords: [c]\norigins: [RES_ORIGIN_LOCAL, 2, \"1\"]\n",
       "origins: RES_ORIGIN_LOCAL origins: RES_ORIGIN_COLLECT origins: RES_ORIGIN_LOCAL words: "
       "\"a\" words: \"b\" words: \"c\""},
      {kYaml,
       "url:\n  number: 2\n  urls:\n    - name: a\n      order: 1\n    - {name: b, order: 2}\n",
       R"(url { number: 2 urls { name: "a" order: 1 } urls { name: "b" order: 2 } })"},
      // Tags do not change a text; a value given twice keeps the last.
      {kYaml, "site_id: !!str 5\nvideo_name: !!int 12\nlimit: 1\nlimit: 2\n",
       R"(site_id: 5 limit: 2 video_name: "12")"},
      // Nulls and empty texts leave fields unset.
      {kYaml, "video_name: ~\nurl: null\nwords: ~\nlimit: \"\"\nsite_id:\nhot: false\n", ""},
      {kYaml, "url: \"\"\nlimit: 3\n", "limit: 3 url { }"},
      // Only the first document is read; keys that are no plain value name no field.
      {kYaml, "site_id: 1\n---\nsite_id: 2\n", "site_id: 1"},
      {kYaml, "~: 5\n[a]: 6\n{b: 1}: 7\nsite_id: 3\n", "site_id: 3"},
      {kYaml, "counts: {a: 1, b: 2, a: 3}\n",
       "counts { key: \"a\" value: 3 } counts { key: \"b\" "
       "value: 2 }",
       &Reply::default_instance()},
      // A map field takes a map; XML's entries are maps of their own.
      {kYaml, "counts:\n  - key: k\n    value: 4\n", "", &Reply::default_instance()},
      {kYaml, "limit: [1, 2]\n", "!"},
      {kYaml, "hot: yes\n", "hot: true"},
      {kYaml, "hot: maybe\n", "!"},
      {kYaml, "[1, 2]\n", "!"},
      {kYaml, "just text\n", "!"},
  };
  for (const ReadCase& row : rows) CheckRead(row);
}

TEST(DocReading, YamlEmptyDocuments) {
  for (const std::string body :
       {"  \n", "# only a comment\n", "---\n", "~\n", "null\n", "{}\n", "--- {}\n...\n"}) {
    CheckRead({kYaml, body, ""});
  }
}

TEST(DocReading, YamlAnchorsAndAliases) {
  const std::vector<ReadCase> rows = {
      {kYaml, "a: &u {number: 3}\nurl: *u\nb: &w [p, q]\nwords: *w\nc: &n hi\nvideo_name: *n\n",
       R"(video_name: "hi" words: "p" words: "q" url { number: 3 })"},
      {kYaml, "w: &x one\nwords: [*x, *x, two]\n", R"(words: "one" words: "one" words: "two")"},
      // An alias as a key names the field its text names.
      {kYaml, "k: &k video_name\n*k : aliased\n", R"(video_name: "aliased")"},
      // An anchor inside a left-out pair still stands for its node.
      {kYaml, "? &q [1]\n: v\nwords: *q\n", R"(words: "1")"},
      // An alias of a node around it is endless only where it is read.
      {kYaml, "? &a [*a]\n: v\nsite_id: 4\n", "site_id: 4"},
      {kYaml, "url: &a {urls: [{name: x}], number: 1}\nwords: [*a]\n", "!"},
      {kYaml, "words: *nowhere\n", "!yaml-cpp: error at line 1"},
  };
  for (const ReadCase& row : rows) CheckRead(row);
}

TEST(DocReading, YamlReaderFaultsComeBeforeTheBudget) {
  // A document over its budget that is also broken further on keeps the reader's words.
  std::string bomb = "l0: &l0 [" + Repeat("\"lol\",", 9) + "\"lol\"]\n";
  for (int i = 1; i < 7; ++i) {
    const std::string prev = "*l" + std::to_string(i - 1);
    bomb += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [" + Repeat(prev + ",", 9) +
            prev + "]\n";
  }
  CheckRead({kYaml, bomb, "!document too large once its aliases are expanded"});
  CheckRead({kYaml, bomb + "bad: [\n", "!yaml-cpp: error"});
}

TEST(DocReading, XmlElementsTextsAndEntities) {
  const std::vector<ReadCase> rows = {
      // Attributes are not read, the root's name is not looked at.
      {kXml, "<Other site_id=\"9\"><limit unit=\"x\">3</limit></Other>", "limit: 3"},
      {kXml, "<R><video_name>a &amp; b &lt;c&gt; &#x4e2d;</video_name></R>",
       R"(video_name: "a & b <c> 中")"},
      {kXml, "<R><video_name>a<![CDATA[<b>]]>c<!-- note -->d</video_name></R>",
       R"(video_name: "a<b>cd")"},
      // Text beside child elements is not a value.
      {kXml, "<R><url>junk<number>2</number>more</url></R>", "url { number: 2 }"},
      {kXml, "<R><video_name/><limit/><hot></hot><site_id> 4 </site_id></R>", "site_id: 4"},
      {kXml, "<R><words>a</words><limit>2</limit><words>b</words><nope><x>1</x></nope></R>",
       R"(limit: 2 words: "a" words: "b")"},
      {kXml,
       "<R><url><urls><name>a</name></urls><urls><name>b</name><order>3</order></urls></url></R>",
       R"(url { urls { name: "a" } urls { name: "b" order: 3 } })"},
      {kXml, "<R><origins>RES_ORIGIN_COLLECT</origins><origins> 1 </origins></R>",
       "origins: RES_ORIGIN_COLLECT origins: RES_ORIGIN_LOCAL"},
      {kXml,
       "<Reply><counts><key>a</key><value>1</value></counts><counts><b>5</b></counts>"
       "<counts><key>a</key><value>7</value></counts></Reply>",
       R"(counts { key: "a" value: 7 } counts { key: "b" value: 5 })", &Reply::default_instance()},
      {kXml, "<R>text only</R>", "!"},
      {kXml, "<R><limit>x</limit></R>", "!"},
      {kXml, "<R><limit>1</limit>", "!"},
  };
  for (const ReadCase& row : rows) CheckRead(row);
}

// A long document is read a part at a time; what it reads is what the same text reads as one,
// with lists running on across the parts and text beside elements left out.
TEST(DocReading, XmlLongDocumentsReadAsAWhole) {
  const int n = 12000;  // some 600 KB of items
  std::string items;
  for (int i = 0; i < n; ++i) {
    items += "<words>a &amp; " + std::to_string(i) +
             "</words><!-- c --> junk <words><![CDATA[<x>]]>y</words>\r\n";
  }
  const std::string head =
      "<?xml version=\"1.0\"?><R a=\"1\"><url><urls><name>n</name></urls></url>";
  const std::vector<std::string> bodies = {
      head + items + "<limit>2</limit></R>",
      // The end of the document element also in a comment after it.
      head + items + "<limit>2</limit></R><!-- </R> -->",
      head + "<limit>2</limit>" + items + "</R>\n",
  };
  for (const std::string& body : bodies) {
    VideoListReq msg;
    const Error err = contract::DecodeBody(kXml, body, &msg);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(msg.words_size(), 2 * n);
    EXPECT_EQ(msg.limit(), 2);
    VideoListReq expected = msg;
    expected.Clear();
    expected.set_limit(2);
    expected.mutable_url()->add_urls()->set_name("n");
    for (int i = 0; i < n; ++i) {
      expected.add_words("a & " + std::to_string(i));
      expected.add_words("<x>y");
    }
    EXPECT_EQ(msg.SerializeAsString(), expected.SerializeAsString());
  }
  // Broken far from its start: the reader's words for the whole text.
  VideoListReq msg;
  const Error err = contract::DecodeBody(kXml, head + items + "<limit>2</limit>", &msg);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.reason(), "CODEC");
  EXPECT_NE(err.message().find("at offset"), std::string::npos) << err.message();
}

}  // namespace
}  // namespace lr::contracttest
