// The reading side of the general encoding: keys in any letter case, unknown keys skipped, nulls,
// strict types, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/pbutil/plain_json.h"
#include "contract/contract_test.pb.h"
#include "internal/server/contract/operation.h"
#include "lumenreel/v1/common/gateway.pb.h"

namespace lr::contracttest {
namespace {

namespace gw = ::api::duvevi_vovi::v1::common;

// Sets a text, a number, a list and a nested message, so that a later comparison can tell a field
// left alone from one overwritten, emptied or merged.
VideoListReq Prefilled() {
  VideoListReq m;
  m.set_video_name("kept");
  m.set_limit(7);
  m.add_words("old");
  m.mutable_url()->set_number(1);
  return m;
}

// Decoding works on a filled message, so each expected text also shows what must survive. A list
// is replaced while an object is merged: url starts with number 1, the input gives only urls, and
// both are there afterwards. A null leaves the limit at 7 but drops words and url from the printed
// text.
TEST(PlainReader, ReadsOverTheMessageByTheEncodingsRules) {
  struct Case {
    const char* what;
    std::string json;
    std::string want;  // the message afterwards, written in plain mode
  } cases[] = {
      {"keys in any letter case", R"({"Site_ID":5,"VIDEO_NAME":"x","hOt":true})",
       R"({"site_id":5,"limit":7,"video_name":"x","words":["old"],"hot":true,"url":{"number":1}})"},
      {"unknown keys at any depth", R"({"nope":{"deep":[1,{"x":null}]},"url":{"zz":1,"number":4}})",
       R"({"limit":7,"video_name":"kept","words":["old"],"url":{"number":4}})"},
      {"null leaves a scalar, empties a list and a message",
       R"({"video_name":null,"limit":null,"words":null,"url":null})",
       R"({"limit":7,"video_name":"kept"})"},
      {"a given list replaces the old one", R"({"words":["a","b"],"origins":[2,1]})",
       R"({"limit":7,"video_name":"kept","origins":[2,1],"words":["a","b"],"url":{"number":1}})"},
      {"a later key wins", R"({"limit":1,"LIMIT":2})",
       R"({"limit":2,"video_name":"kept","words":["old"],"url":{"number":1}})"},
      {"an object merges into the message already there", R"({"url":{"urls":[{"order":2}]}})",
       R"({"limit":7,"video_name":"kept","words":["old"],"url":{"number":1,"urls":[{"order":2}]}})"},
      {"escapes, surrogate pairs and a lone surrogate",
       R"({"video_name":"\u4e2d\ud83d\ude00\/\ud800"})",
       "{\"limit\":7,\"video_name\":\"中😀/\xEF\xBF\xBD\",\"words\":[\"old\"],"
       "\"url\":{\"number\":1}}"},
      {"64-bit and unsigned extremes, floats, bytes",
       R"({"site_id":-9223372036854775808,"big":18446744073709551615,"ratio":-1.5e3,"blob":"AP8="})",
       R"({"site_id":-9223372036854775808,"limit":7,"video_name":"kept","words":["old"],)"
       R"("ratio":-1500,"big":18446744073709551615,"blob":"AP8=","url":{"number":1}})"},
  };
  for (const Case& c : cases) {
    // Filled afresh for each row, because decoding writes into the message and the expected texts
    // count on the starting values.
    VideoListReq m = Prefilled();
    auto read = pbutil::DecodePlain(c.json, &m);
    // The assertion must come before the reads through the result below, which need a successful
    // one.
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().message();
    EXPECT_TRUE(read->present) << c.what;
    EXPECT_EQ(contract::PrintPlain(m), c.want) << c.what;
  }
}

// Fields are stored in the order of the text until one fails. In the second row video_name becomes
// "a", site_id fails on the string, and the limit of 3 behind it is not reached, so 7 stays. A
// number must also be written as an integer for an int32 field: 1e2 is refused although its value
// is 100.
TEST(PlainReader, WrongTypesFailAndKeepWhatCameBefore) {
  struct Case {
    std::string json;
    std::string error;
    std::string want;  // the message afterwards
  } cases[] = {
      {R"({"hot":"yes"})", "json: cannot unmarshal string into field VideoListReq.hot of type bool",
       R"({"limit":7,"video_name":"kept","words":["old"],"url":{"number":1}})"},
      {R"({"video_name":"a","site_id":"5","limit":3})",
       "json: cannot unmarshal string into field VideoListReq.site_id of type int64",
       R"({"limit":7,"video_name":"a","words":["old"],"url":{"number":1}})"},
      {R"({"limit":1.5})",
       "json: cannot unmarshal number 1.5 into field VideoListReq.limit of type int32", ""},
      {R"({"limit":3000000000})", "of type int32", ""},
      {R"({"limit":1e2})", "of type int32", ""},
      {R"({"big":-1})", "of type uint64", ""},
      {R"({"video_name":5})", "of type string", ""},
      {R"({"words":"a"})", "of type string", ""},
      {R"({"url":[1]})", "of type PlayUrl", ""},
      {R"({"url":{"number":"1"}})", "PlayUrl.number of type int32", ""},
      {R"({"blob":"AP8"})", "illegal base64", ""},
  };
  for (const Case& c : cases) {
    VideoListReq m = Prefilled();
    auto read = pbutil::DecodePlain(c.json, &m);
    ASSERT_FALSE(read.ok()) << c.json;
    // Looks for a part of the message, so a row may give only the telling end, such as "of type
    // int32".
    EXPECT_NE(read.error().message().find(c.error), std::string::npos)
        << c.json << ": " << read.error().message();
    // An empty want means that the row checks the error alone.
    if (!c.want.empty()) {
      EXPECT_EQ(contract::PrintPlain(m), c.want) << c.json;
    }
  }
}

// Unlike a wrong type, broken syntax must leave no trace of the fields before it: the first row
// breaks off after a complete video_name, yet "kept" has to remain. The array and the bare string
// are well-formed but are not objects, and they fail too.
TEST(PlainReader, TextThatIsNotJsonChangesNothing) {
  for (const std::string json :
       {R"({"video_name":"a",)", R"({"video_name":"a"} x)", "", "{'a':1}", R"({"a":01})",
        R"({"video_name":"a\x"})", "[1,2]", R"("text")", "{\"video_name\":\"a\tb\"}"}) {
    VideoListReq m = Prefilled();
    auto read = pbutil::DecodePlain(json, &m);
    EXPECT_FALSE(read.ok()) << json;
    EXPECT_EQ(m.video_name(), "kept") << json;
  }
}

// A null body is a successful read with present false, while an empty object is present with
// nothing given.
TEST(PlainReader, NullIsAbsentAndTheGivenFieldsAreTold) {
  gw::GetDomainConfigRes res;
  auto null_read = pbutil::DecodePlain(" null ", &res);
  ASSERT_TRUE(null_read.ok());
  EXPECT_FALSE(null_read->present);

  // The entries are counted after decoding: a null value still makes an entry, so webmaster and x
  // give 2, while the key "a" given twice gives 1.
  struct Case {
    std::string json;
    bool domain_given;
    size_t entries;
  } cases[] = {
      {R"({"domain":{"webmaster":{"main_domain":"a","alternate_domains":["b"]},"x":null}})", true,
       2},
      {R"({"domain":{}})", true, 0},
      {R"({"domain":null})", false, 0},
      {R"({"Domain":{"a":{},"a":{"main_domain":"z"}}})", true, 1},
      {R"({})", false, 0},
  };
  for (const Case& c : cases) {
    gw::GetDomainConfigRes m;
    auto read = pbutil::DecodePlain(c.json, &m);
    ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message();
    EXPECT_TRUE(read->present);
    // The map size cannot tell {"domain":{}} from {}, since both leave 0 entries; the given list
    // can. A null domain counts as not given.
    EXPECT_EQ(!read->given.empty(), c.domain_given) << c.json;
    EXPECT_EQ(m.domain_size(), static_cast<int>(c.entries)) << c.json;
  }
  // An empty object still creates the nested message, so its presence can be seen even though no
  // field in it is set.
  gw::CMSServerConnectRes empty_version;
  ASSERT_TRUE(pbutil::DecodePlain(R"({"enable":2,"version":{}})", &empty_version).ok());
  EXPECT_TRUE(empty_version.has_version());

  // The count of 1 in the table does not show which duplicate survived; the value "z" proves that
  // the later one did.
  gw::GetDomainConfigRes dup;
  ASSERT_TRUE(pbutil::DecodePlain(R"({"domain":{"a":{},"a":{"main_domain":"z"}}})", &dup).ok());
  EXPECT_EQ(dup.domain().at("a").main_domain(), "z");
}

}  // namespace
}  // namespace lr::contracttest
