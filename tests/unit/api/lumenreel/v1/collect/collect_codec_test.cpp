// How collection requests are read from query strings and JSON bodies, and how the replies are
// written: declaration order, every field, 64-bit integers as strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/collect/collect.pb.h"
#include "tests/unit/support/message_text.h"

namespace lr::collect_test {
namespace {

namespace collect = api::duvevi_vovi::v1::collect;

using lr::testing::MessageText;

// An empty error marks a row that must decode, and only then is fields compared; otherwise fields
// is ignored and the error text must match in full.
struct QueryRow {
  std::string query;
  std::string fields;  // the decoded message's short text form when it decodes
  std::string error;   // else the CODEC text
};

// Msg selects the request type, and each row decodes into a new one. The ASSERT returns from this
// helper only: the remaining rows of that call are skipped, while the calling test carries on.
template <class Msg>
void CheckQueries(const std::vector<QueryRow>& rows) {
  for (const QueryRow& row : rows) {
    Msg msg;
    Error err = contract::DecodeQuery(row.query, &msg);
    if (row.error.empty()) {
      EXPECT_FALSE(err) << row.query << ": " << err.message();
      EXPECT_EQ(MessageText(msg), row.fields) << row.query;
    } else {
      ASSERT_TRUE(err) << row.query;
      EXPECT_EQ(err.code(), 400) << row.query;
      EXPECT_EQ(err.reason(), "CODEC") << row.query;
      EXPECT_EQ(err.message(), row.error) << row.query;
    }
  }
}

// File kinds by name or number, one pair per item, under either name of the field.
TEST(CollectCodec, SeedCategoryQuery) {
  // The text form writes enum values by name, so the numeric input 2 and 3 must give the same text
  // as mp4 and m3u8.
  const std::string kinds = "file_type_list: mp4 file_type_list: m3u8";
  // For a repeated field the spellings fileTypeList, file_type_list and file_type_list[] all
  // append to one list, in query order. A single-valued field given under two spellings is an
  // error instead. Names are case-sensitive, so MP4 fails, and one bad item fails the whole query
  // even though mp4 before it is valid. Numbers outside the set, 5 and -1, are refused, not
  // stored.
  CheckQueries<collect::SeedCategoryReq>({
      {"file_type_list=mp4&file_type_list=m3u8", kinds, ""},
      {"file_type_list=2&file_type_list=3", kinds, ""},
      {"fileTypeList=mp4&file_type_list[]=3", kinds, ""},
      {"file_type_list=__&file_type_list=p2p", "file_type_list: __ file_type_list: p2p", ""},
      {"addr=http%3A%2F%2Fseed.example&key=k&collect_scope=2&collectId=9",
       R"(addr: "http://seed.example" key: "k" collect_scope: 2 collect_id: 9)", ""},
      {"file_type_list=5", "", R"("5" is not a valid value)"},
      {"file_type_list=mp4&file_type_list=MP4", "", R"("MP4" is not a valid value)"},
      {"file_type_list=-1", "", R"("-1" is not a valid value)"},
      {"collect_scope=1&collectScope=2", "", R"(too many values for field "collect_scope": 1, 2)"},
  });
}

TEST(CollectCodec, InfoAndListQueries) {
  // An unknown key is ignored even with a dotted path (nope.x), but a dotted path through a known
  // plain field (collect_id.x) is an error.
  CheckQueries<collect::GetCollectInfoReq>({
      {"collect_id=3", "collect_id: 3", ""},
      {"collectId=3&nope=1&nope.x=2", "collect_id: 3", ""},
      {"collect_id.x=2", "", R"(invalid path: "collect_id" is not a message)"},
      {"collect_id=1&collect_id=2", "", R"(too many values for field "collect_id": 1, 2)"},
      {"collect_id=x", "", R"(invalid value "x" for field "collect_id" of type int64)"},
  });
  // Decoding checks only that a value fits its type: offset=-1 goes through, while a limit above
  // the 32-bit range is refused.
  CheckQueries<collect::ListCollectDetailReq>({
      {"log_id=4&sub_category=%E5%8A%A8%E4%BD%9C&startTime=1&end_time=2&offset=-1&limit=10",
       R"(log_id: 4 sub_category: "动作" start_time: 1 end_time: 2 offset: -1 limit: 10)", ""},
      {"limit=99999999999", "", R"(invalid value "99999999999" for field "limit" of type int32)"},
  });
}

TEST(CollectCodec, JsonBodies) {
  struct Row {
    std::string body;
    std::string fields;
    bool ok;
  };
  // Names and numbers may be mixed in one enum list: "mp4" and 3 give mp4 and m3u8. Integers may
  // be quoted or bare, as site_category_id "3" and num 2 show. An unknown key is skipped along
  // with the object below it, but an unknown enum name such as flv fails the body.
  const std::vector<Row> rows = {
      {R"({"video_resource_type":["mp4",3],"siteId":"12"})",
       "site_id: 12 video_resource_type: mp4 video_resource_type: m3u8", true},
      {R"({"videoResourceType":["__"],"seed_key":"s","unknown":{"a":1}})",
       R"(seed_key: "s" video_resource_type: __)", true},
      {R"({"bind":[{"originCategory":"a","site_category_id":"3","num":2}]})",
       R"(bind { origin_category: "a" site_category_id: 3 num: 2 })", true},
      {R"({"video_resource_type":["flv"]})", "", false},
      {R"({"name":)", "", false},
  };
  for (const Row& r : rows) {
    collect::AddCollectReq msg;
    Error err = contract::DecodeBody("application/json", r.body, &msg);
    if (r.ok) {
      EXPECT_FALSE(err) << r.body << ": " << err.message();
      EXPECT_EQ(MessageText(msg), r.fields) << r.body;
    } else {
      ASSERT_TRUE(err) << r.body;
      EXPECT_EQ(err.reason(), "CODEC") << r.body;
      // Only the leading words are compared; the remainder of the text is shown when the check
      // fails.
      EXPECT_EQ(err.message().rfind("body unmarshal ", 0), 0u) << err.message();
    }
  }
  // The two harvest routes share one request; either name of a key fills the same field.
  collect::CollectConfirmReq confirm;
  ASSERT_FALSE(contract::DecodeBody(
      "application/json", R"({"collectId":"5","film_id":["a","b"],"other":1})", &confirm));
  EXPECT_EQ(MessageText(confirm), R"(collect_id: 5 film_id: "a" film_id: "b")");
}

// Fills just a few fields per reply, so the expected texts mostly show defaults being written out.
// The pointers c and sc refer to parts owned by info and seed and need no freeing.
TEST(CollectCodec, RepliesWriteEveryFieldInDeclarationOrder) {
  collect::GetCollectInfoRes info;
  collect::Collect* c = info.mutable_collect();
  // Too large for 32 bits, so a narrowed id would show, and quoted in the reply because the field
  // has 64.
  c->set_id(1234567890123);
  c->set_name("源");
  // Replies write enum values as numbers: mp4 and __ come out as [2,0], though requests may give
  // them by name.
  c->add_video_resource_type(collect::mp4);
  c->add_video_resource_type(collect::__);
  c->add_bind()->set_site_category_id(7);
  c->set_update_at(1700000000);

  collect::TaskListRes tasks;
  tasks.add_list()->set_id(5);
  // This total is written bare, unlike the quoted id next to it.
  tasks.set_total(1);

  collect::GetSeedCategoryRes seed;
  collect::SeedCategory* sc = seed.add_list();
  sc->set_category("电影");
  sc->add_sub_category()->set_category("动作");

  // Rows hold pointers because the replies have different types, so each message must be declared
  // before the table and outlive the loop.
  struct Row {
    const char* what;
    const contract::Message* msg;
    std::string json;
  };
  // An unset collect still writes its key, as null, whereas a reply type without fields gives {}.
  const collect::GetCollectInfoRes empty_info;
  const collect::ResponseNull null_reply;
  const std::vector<Row> rows = {
      {"write routes", &null_reply, "{}"},
      {"absent source", &empty_info, R"({"collect":null})"},
      {"source", &info,
       R"({"collect":{"id":"1234567890123","name":"源","resource_type":0,"content_type":0,)"
       R"("collect_addr":"","seed_key":"","video_resource_type":[2,0],"other_param":"",)"
       R"("data_handing":0,"site_id":"0","site_name":"","interface_type":0,"order":0,)"
       R"("status":0,"bind":[{"origin_category":"","origin_sub_category":"",)"
       R"("site_category":"","site_category_id":"7","site_sub_category":"",)"
       R"("site_sub_category_id":"0","num":0}],"res_description":"",)"
       R"("update_at":"1700000000","collect_at":"0"}})"},
      {"tasks", &tasks,
       R"({"list":[{"id":"5","task_name":"","collect_id":"0","collect_name":"",)"
       R"("collect_scope":0,"task_rule":0,"collect_date":"","task_time":[],)"
       R"("content_distribute":0,"price_set":0,"coin_set":[],"status":0,"content_type":0,)"
       R"("resource_type":0,"collect_time":"0","next_collect_time":"0","order":0}],"total":1})"},
      {"seed categories", &seed,
       R"({"list":[{"category":"电影","sub_category":[{"category":"动作"}]}]})"},
  };
  for (const Row& r : rows) EXPECT_EQ(contract::PrintReply(*r.msg), r.json) << r.what;
}

}  // namespace
}  // namespace lr::collect_test
