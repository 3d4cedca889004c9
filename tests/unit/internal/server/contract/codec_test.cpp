// Request decoding (JSON, form, proto, XML and YAML bodies; query strings) and the choice of
// the reply codec.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/text/utf8.h"
#include "internal/server/contract/operation.h"
#include "tests/unit/internal/server/contract/test_messages.h"
#include "tests/unit/support/message_text.h"

namespace lr::contracttest {
namespace {

// One case for Check. error decides which half applies: when it is empty the input must decode and
// fields is compared, and when it is set the input must fail and fields is not looked at. Both may
// be empty, as for an empty JSON body, which decodes to a message with nothing set.
struct DecodeRow {
  std::string content_type;  // "?" marks a query string
  std::string input;
  std::string fields;  // the decoded message as text form, when it decodes
  std::string error;   // the CODEC text, or its start when it ends in "*"
};

using lr::testing::MessageText;

// Decodes one row into a fresh message, so that no row sees what another left behind. It returns
// void because ASSERT_TRUE needs that: a failed assertion leaves this function only, and the
// caller's loop goes on to the next row.
void Check(const DecodeRow& row) {
  VideoListReq msg;
  Error err = row.content_type == "?" ? contract::DecodeQuery(row.input, &msg)
                                      : contract::DecodeBody(row.content_type, row.input, &msg);
  const std::string where = row.content_type + " " + row.input;
  if (row.error.empty()) {
    EXPECT_FALSE(err) << where << ": " << err.message();
    EXPECT_EQ(MessageText(msg), row.fields) << where;
    return;
  }
  ASSERT_TRUE(err) << where;
  EXPECT_EQ(err.code(), 400) << where;
  EXPECT_EQ(err.reason(), "CODEC") << where;
  // back() needs a text that is not empty, which the return above ensures. For "body unmarshal *"
  // the star is cut off and the first 15 characters of the message must match; whatever follows is
  // not compared.
  if (row.error.back() == '*') {
    const std::string start = row.error.substr(0, row.error.size() - 1);
    EXPECT_EQ(err.message().substr(0, start.size()), start) << where << ": " << err.message();
  } else {
    EXPECT_EQ(err.message(), row.error) << where;
  }
}

TEST(ContractCodec, Bodies) {
  const std::string json = "application/json";
  // A field may be keyed as site_id or siteId, and a 64-bit number may be quoted or bare. An
  // enumeration number the type does not declare, such as 7, is kept, while an undeclared name
  // fails. 3000000000 fails because limit is an int32, which ends at 2147483647. In the first
  // proto row 08 05 is field 1 with the value 5 and 10 02 is field 2 with the value 2.
  const std::vector<DecodeRow> rows = {
      {json, R"({"site_id":"12","limit":3,"videoName":"a"})",
       R"(site_id: 12 limit: 3 video_name: "a")", ""},
      {"application/json; charset=utf-8", R"({"siteId":12})", "site_id: 12", ""},
      {json, R"({"origins":["RES_ORIGIN_LOCAL",2,7]})",
       "origins: RES_ORIGIN_LOCAL origins: RES_ORIGIN_COLLECT origins: 7", ""},
      // Keys that name no field are ignored, however deep their values.
      {json, R"({"nope":{"a":[1,{"b":"x"}]},"url":{"number":2,"extra":true},"limit":1})",
       "limit: 1 url { number: 2 }", ""},
      {json, "", "", ""},
      // An enumeration name the type does not declare is a decoding failure.
      {json, R"({"origins":["NOT_AN_ORIGIN"]})", "", "body unmarshal *"},
      {json, R"({"limit":)", "", "body unmarshal *"},
      {json, R"({"limit":"abc"})", "", "body unmarshal *"},
      {json, R"({"limit":3000000000})", "", "body unmarshal *"},
      {"text/plain", "{}", "", "unregister Content-Type: text/plain"},
      {"", "{}", "", "unregister Content-Type: "},
      {"application/x-www-form-urlencoded", "video_name=a+b&siteId=3&words=x&words=y&other=1",
       R"(site_id: 3 video_name: "a b" words: "x" words: "y")", ""},
      {"application/x-www-form-urlencoded", "limit=%zz", "",
       R"(body unmarshal invalid URL escape "%zz")"},
      {"application/x-www-form-urlencoded", "limit=1&limit=2", "",
       R"(body unmarshal too many values for field "limit": 1, 2)"},
      {"application/proto", std::string("\x08\x05\x10\x02", 4), "site_id: 5 limit: 2", ""},
      {"application/proto", "\xff\xff\xff", "", "body unmarshal *"},
      {"application/xml",
       "<VideoListReq><site_id>5</site_id><words>a</words><words>b</words>"
       "<origins>RES_ORIGIN_COLLECT</origins><origins>1</origins><hot>true</hot>"
       "<url><number>2</number></url><unknown><x>1</x></unknown></VideoListReq>",
       R"(site_id: 5 origins: RES_ORIGIN_COLLECT origins: RES_ORIGIN_LOCAL words: "a" words: "b" hot: true url { number: 2 })",
       ""},
      {"application/xml", "<VideoListReq><limit>", "", "body unmarshal *"},
      {"application/yaml", "site_id: 5\nwords: [a, b]\nratio: 1.5\nurl:\n  number: 2\nzzz: 1\n",
       R"(site_id: 5 words: "a" words: "b" ratio: 1.5 url { number: 2 })", ""},
      {"application/yaml", "limit: [1, 2", "", "body unmarshal *"},
      {"application/yaml", "limit: lots", "", "body unmarshal *"},
  };
  for (const DecodeRow& row : rows) Check(row);
}

TEST(ContractCodec, QueryStrings) {
  // Errors here come without the "body unmarshal " prefix that a form body gets. An empty value
  // counts as not given, so words= adds no third item and site_id= is no bad number.
  // site_id=1&siteId=2 gives one field two values, although the spellings differ. An undeclared
  // enumeration number is refused, unlike in JSON. AP8%3D unescapes to AP8=, the base64 of the
  // bytes 00 FF.
  const std::vector<DecodeRow> rows = {
      {"?", "site_id=3&limit=10", "site_id: 3 limit: 10", ""},
      {"?", "siteId=3&videoName=%E4%B8%AD+x", R"(site_id: 3 video_name: "中 x")", ""},
      {"?", "words=a&words=b&words=", R"(words: "a" words: "b")", ""},
      {"?", "origins=RES_ORIGIN_LOCAL&origins=2",
       "origins: RES_ORIGIN_LOCAL origins: RES_ORIGIN_COLLECT", ""},
      {"?", "hot=true&ratio=1.5&big=18446744073709551615&blob=AP8%3D",
       R"(hot: true ratio: 1.5 big: 18446744073709551615 blob: "\000\377")", ""},
      {"?", "site_id=&unknown=1&url.nope=2&nope.number=3", "", ""},
      // A key that fails to unescape is dropped, as URL readers do.
      {"?", "site_id=%zz&limit=2", "limit: 2", ""},
      {"?", "site_id=abc", "", R"(invalid value "abc" for field "site_id" of type int64)"},
      {"?", "site_id=1&siteId=2", "", R"(too many values for field "site_id": 1, 2)"},
      {"?", "origins=3", "", R"("3" is not a valid value)"},
      {"?", "origins=RES_ORIGIN_NOPE", "", R"("RES_ORIGIN_NOPE" is not a valid value)"},
      {"?", "limit=99999999999", "",
       R"(invalid value "99999999999" for field "limit" of type int32)"},
      {"?", "hot=yes", "", R"(invalid value "yes" for field "hot" of type bool)"},
      {"?", "video_name=a%FF", "", R"(invalid UTF-8 in field "video_name")"},
      {"?", "url=1", "",
       "field \"url\" of type lr.contracttest.PlayUrl cannot be given as a form value"},
  };
  for (const DecodeRow& row : rows) Check(row);
}

// Keys split at "." name fields of embedded messages, and a name may carry "[]".
TEST(ContractCodec, QueryPathsAndListSuffix) {
  // Items must be opened from index 0 upwards. In the row that builds three, the first [0] adds an
  // item, the second [0] fills the same one, [1]= adds an empty one and [2] a third; starting at
  // [1] fails because there is no item 0 yet. An error about a value names the last part of the
  // path, number, and not url.number.
  const std::vector<DecodeRow> rows = {
      {"?", "url.number=2&limit=1", "limit: 1 url { number: 2 }", ""},
      {"?", "url.number=", "", ""},
      {"?", "words[]=a&words=b&origins[]=RES_ORIGIN_LOCAL&siteId[]=4",
       R"(site_id: 4 origins: RES_ORIGIN_LOCAL words: "a" words: "b")", ""},
      {"?", "url.number=1&url.number=2", "", R"(too many values for field "number": 1, 2)"},
      {"?", "url.number=x", "", R"(invalid value "x" for field "number" of type int32)"},
      {"?", "url.urls.name=x", "", R"(invalid path: "urls" is not a message)"},
      {"?", "words.a=x", "", R"(invalid path: "words" is not a message)"},
      {"?", "limit=1&hot.x=1", "", R"(invalid path: "hot" is not a message)"},
      {"application/x-www-form-urlencoded", "url.number=3", "url { number: 3 }", ""},
      // Items of a list of messages by index, in order; an index alone makes an empty item.
      {"?", "url.urls[0].name=a&url.urls[0].order=2&url.urls[1]=&url.urls[2].name=c",
       R"(url { urls { name: "a" order: 2 } urls { } urls { name: "c" } })", ""},
      {"?", "url.urls[1].name=a", "", R"(invalid index "1" for field "urls")"},
      {"?", "url.urls[x].name=a", "", R"(invalid index "x" for field "urls")"},
      {"?", "url.urls[0]=a", "",
       "field \"urls\" of type lr.contracttest.EpUrl cannot be given as a form value"},
      {"?", "url.urls[0].name=a&url.urls[0].name=b", "",
       R"(too many values for field "name": a, b)"},
  };
  for (const DecodeRow& row : rows) Check(row);
}

TEST(ContractCodec, ReplyCodecByAccept) {
  Reply r;
  r.set_name("n");
  r.set_id(3);
  r.add_tags("a");
  r.add_tags("b c");
  struct Row {
    std::string accept, content_type, body;
  };
  const std::vector<Row> rows = {
      {"", "application/json", contract::PrintReply(r)},
      {"*/*", "application/json", contract::PrintReply(r)},
      {"text/html, application/xml;q=0.9", "application/xml",
       "<Reply><name>n</name><id>3</id><count>0</count><big>0</big><on>false</on><score>0</score>"
       "<ratio>0</ratio><origin>0</origin><tags>a</tags><tags>b c</tags><data/></Reply>"},
      {"application/x-www-form-urlencoded", "application/x-www-form-urlencoded",
       "name=n&id=3&tags=a&tags=b+c"},
  };
  for (const Row& row : rows) {
    contract::Encoded e = contract::EncodeReply(row.accept, r);
    EXPECT_EQ(e.content_type, row.content_type) << row.accept;
    EXPECT_EQ(e.body, row.body) << row.accept;
  }
  // Proto and YAML replies read back into the same message.
  contract::Encoded proto = contract::EncodeReply("application/proto", r);
  EXPECT_EQ(proto.content_type, "application/proto");
  Reply back;
  ASSERT_TRUE(back.ParseFromString(proto.body));
  EXPECT_EQ(back.ShortDebugString(), r.ShortDebugString());
  contract::Encoded yaml = contract::EncodeReply("application/yaml", r);
  EXPECT_EQ(yaml.content_type, "application/yaml");
  Reply from_yaml;
  ASSERT_FALSE(contract::DecodeBody("application/yaml", yaml.body, &from_yaml)) << yaml.body;
  EXPECT_EQ(from_yaml.ShortDebugString(), r.ShortDebugString());
}

// What XML cannot carry, values that only have names and long YAML keys still read back.
TEST(ContractCodec, XmlAndYamlEdges) {
  Reply r;
  // The literal is cut after \x01 because a hex escape takes every hex digit that follows: \x01b
  // would be the single byte 1B. The length 5 counts a, 01, b, 00 and c; without it the string
  // would end at the zero byte.
  r.set_name(
      std::string("a\x01"
                  "b\0c",
                  5));
  r.set_ratio(std::nan(""));
  r.set_score(-std::numeric_limits<float>::infinity());
  const contract::Encoded e = contract::EncodeReply("application/xml", r);
  // EF BF BD is U+FFFD in UTF-8. It stands once for the byte 01 and once for the zero byte.
  EXPECT_NE(e.body.find("<name>a\xEF\xBF\xBD"
                        "b\xEF\xBF\xBD"
                        "c</name>"),
            std::string::npos)
      << e.body;
  EXPECT_NE(e.body.find("<score>-Infinity</score><ratio>NaN</ratio>"), std::string::npos) << e.body;
  Reply back;
  ASSERT_FALSE(contract::DecodeBody("application/xml", e.body, &back)) << e.body;
  // NaN differs even from itself, so EXPECT_EQ could not test it. isinf takes either sign; the
  // minus is covered by the text looked for above.
  EXPECT_TRUE(std::isnan(back.ratio()));
  EXPECT_TRUE(std::isinf(back.score()));

  // A map key given twice keeps its last value.
  Reply m;
  ASSERT_FALSE(contract::DecodeBody("application/xml",
                                    "<Reply><counts><key>a</key><value>1</value></counts>"
                                    "<counts><key>a</key><value>2</value></counts></Reply>",
                                    &m));
  EXPECT_EQ(m.counts().at("a"), 2);

  // YAML's implicit keys stop at 1024 characters; a long map key still reads back.
  Reply y;
  // 301 characters, the last a control character, so the key has to survive both its length and
  // the escape that YAML needs for that character.
  const std::string long_key = std::string(300, 'k') + "\x01";
  (*y.mutable_counts())[long_key] = 7;
  const contract::Encoded ye = contract::EncodeReply("application/yaml", y);
  Reply y_back;
  ASSERT_FALSE(contract::DecodeBody("application/yaml", ye.body, &y_back)) << ye.body;
  EXPECT_EQ(y_back.counts().at(long_key), 7);
}

// Whether every character of text may stand in a YAML stream as it is.
bool YamlPrintable(const std::string& text) {
  // Goes by whole characters: r.size is the number of bytes one takes, so 中 is judged once and not
  // as three bytes. A broken sequence returns false before the index moves.
  for (std::size_t i = 0; i < text.size();) {
    const text::Rune r = text::DecodeRune(text, i);
    const char32_t c = r.value;
    // Left out are the controls below 20 but tab, line feed and CR, then DEL, the C1 controls but
    // 85, the surrogates D800 to DFFF, and FFFE and FFFF. The byte order mark FEFF lies between
    // E000 and FFFD and passes.
    const bool ok =
        r.valid && (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0x7E) || c == 0x85 ||
                    (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000);
    if (!ok) return false;
    i += r.size;
  }
  return true;
}

// Controls, DEL, C1 controls and the byte order mark are escaped, in texts and in map keys, so
// another YAML reader takes the reply back exactly; broken UTF-8 becomes U+FFFD as in XML.
TEST(ContractCodec, YamlReplyEscapesWhatYamlCannotHoldRaw) {
  struct Row {
    std::string stored, read_back;
  };
  // The string of length 12 has 11 characters written out plus the literal's closing zero byte, so
  // it holds one zero byte inside and another at its end. In the last row the broken sequences
  // take 3, 2 and 2 bytes, which gives 7 replacement characters.
  const std::vector<Row> rows = {
      {"a\x01\x1f\x7f"
       "b",
       "a\x01\x1f\x7f"
       "b"},
      {"\x7f", "\x7f"},
      {"c1 \xC2\x80\xC2\x85\xC2\x9F bom \xEF\xBB\xBF del \x7f 中",
       "c1 \xC2\x80\xC2\x85\xC2\x9F bom \xEF\xBB\xBF del \x7f 中"},
      {std::string("nul\0tab\tcr\r", 12), std::string("nul\0tab\tcr\r", 12)},
      // A lone surrogate, an overlong "/" and a cut sequence: one U+FFFD a byte.
      {"s\xED\xA0\x80 o\xC0\xAF c\xE4\xB8",
       "s\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD o\xEF\xBF\xBD\xEF\xBF\xBD c\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Row& row : rows) {
    Reply r;
    r.set_name(row.stored);
    r.add_tags(row.stored);
    (*r.mutable_counts())[row.stored] = 3;
    const contract::Encoded e = contract::EncodeReply("application/yaml", r);
    EXPECT_TRUE(YamlPrintable(e.body)) << e.body;
    // yaml-cpp reads the body directly here, so an escape that only DecodeBody understands would
    // show.
    const YAML::Node doc = YAML::Load(e.body);
    EXPECT_EQ(doc["name"].as<std::string>(), row.read_back) << e.body;
    EXPECT_EQ(doc["tags"][0].as<std::string>(), row.read_back) << e.body;
    // The lookup uses the key as read back. A key written otherwise would find no node, and the
    // conversion to int would throw.
    EXPECT_EQ(doc["counts"][row.read_back].as<int>(), 3) << e.body;
    Reply back;
    ASSERT_FALSE(contract::DecodeBody("application/yaml", e.body, &back)) << e.body;
    EXPECT_EQ(back.name(), row.read_back);
  }
  // A text without such characters is written as before.
  Reply plain;
  plain.set_name("中 x");
  EXPECT_NE(contract::EncodeReply("application/yaml", plain).body.find("name: \"中 x\"\n"),
            std::string::npos);
}

TEST(ContractCodec, ErrorBodies) {
  struct Row {
    Error err;
    std::string accept, body;
  };
  Error with_md = Error::Status(409, "CONFLICT", "已存在");
  // The pairs are given as b, a while the body below expects a, b: metadata is written in key
  // order, whatever order it was filled in.
  with_md.WithMetadata({{"b", "2"}, {"a", "1"}});
  // JSON writes all four members even when reason or metadata is empty, the latter as {}. The XML
  // row has no metadata, and its body has no element for it.
  const std::vector<Row> rows = {
      {Error::Status(400, "CODEC", "bad \"body\""), "",
       R"({"code":400,"reason":"CODEC","message":"bad \"body\"","metadata":{}})"},
      // A failure without a status of its own answers 500 with an empty reason.
      {Error::Plain("database is locked"), "application/json",
       R"({"code":500,"reason":"","message":"database is locked","metadata":{}})"},
      {with_md, "",
       R"({"code":409,"reason":"CONFLICT","message":"已存在","metadata":{"a":"1","b":"2"}})"},
      {Error::Status(400, "CODEC", "x"), "application/xml",
       "<Status><code>400</code><reason>CODEC</reason><message>x</message></Status>"},
  };
  for (const Row& row : rows) {
    contract::Encoded e = contract::EncodeError(row.accept, row.err);
    EXPECT_EQ(e.body, row.body);
  }
}

}  // namespace
}  // namespace lr::contracttest
