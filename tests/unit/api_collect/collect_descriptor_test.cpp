// The shape of the collection contract as the registry, the decoders and the wire see it: the
// routes in registration order, the messages in file order, and every field's number, type and
// JSON name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "internal/server/contract/registry.h"
#include "lumenreel/options.pb.h"
#include "lumenreel/v1/collect/collect.pb.h"

namespace lr::collect_test {
namespace {

namespace pb = google::protobuf;
namespace collect = api::duvevi_vovi::v1::collect;

// Reaches the contract's file descriptor through one of its messages; any other message declared
// in the same .proto would lead to the same object. The counts, the service lookup and the message
// walk below all start here, so moving DeleteReq to another .proto would point them at that file
// instead.
const pb::FileDescriptor* File() {
  return collect::DeleteReq::descriptor()->file();
}

// Holds two views of the contract against one table: the service descriptor for the rpc name and
// message types, the registry for the operation name, verb and path. Both are read by position,
// which is what pins the order.
TEST(CollectContract, RoutesInRegistrationOrder) {
  // Request and reply are bare message names; the package prefix is added when they are compared,
  // so a type from another package can't be expressed in this table.
  struct Route {
    std::string rpc, verb, path, request, reply;
  };
  // The row index serves as both the registry index and the method index in the service, so a new
  // rpc must be inserted at its declared place and not simply appended. Paths can't be derived
  // from a pattern: collections are removed in bulk at batch_delete, tasks at delete_batch.
  const std::vector<Route> want = {
      {"AddCollect", "POST", "/v1/collect/create", "AddCollectReq", "ResponseNull"},
      {"UpdateCollect", "POST", "/v1/collect/update", "UpdateCollectReq", "ResponseNull"},
      {"CollectInfo", "GET", "/v1/collect/info", "GetCollectInfoReq", "GetCollectInfoRes"},
      {"CollectList", "GET", "/v1/collect/list", "GetCollectListReq", "GetCollectListRes"},
      {"UpdateCollectStatus", "POST", "/v1/collect/status/update", "RequestUpdateStatus",
       "ResponseNull"},
      {"BatchUpdateCollectStatus", "POST", "/v1/collect/status/batch_update",
       "RequestBatchUpdateStatus", "ResponseNull"},
      {"DeleteCollect", "POST", "/v1/collect/delete", "DeleteReq", "ResponseNull"},
      {"BatchDeleteCollect", "POST", "/v1/collect/batch_delete", "BatchDeleteReq", "ResponseNull"},
      {"AdjustOrderCollect", "POST", "/v1/collect/order/update", "AdjustOrderReq", "ResponseNull"},
      {"CollectConfirm", "POST", "/v1/collect/confirm", "CollectConfirmReq", "ResponseNull"},
      {"ListCollectLog", "GET", "/v1/collect/log/list", "ListCollectLogReq", "ListCollectLogRes"},
      {"ListCollectLogDetail", "GET", "/v1/collect/log_detail/list", "ListCollectDetailReq",
       "ListCollectDetailRes"},
      {"AddCollectTask", "POST", "/v1/collect/task/add", "AddCollectTaskReq", "ResponseNull"},
      {"UpdateCollectTask", "POST", "/v1/collect/task/update", "UpdateCollectTaskReq",
       "ResponseNull"},
      {"GetCollectTask", "GET", "/v1/collect/task/get", "GetCollectTaskReq", "GetCollectTaskResp"},
      {"ListCollectTask", "GET", "/v1/collect/task/list", "TaskListReq", "TaskListRes"},
      {"UpdateCollectTaskStatus", "POST", "/v1/collect/task/status/update", "RequestUpdateStatus",
       "ResponseNull"},
      {"BatchUpdateCollectTaskStatus", "POST", "/v1/collect/task/status/batch_update",
       "RequestBatchUpdateStatus", "ResponseNull"},
      {"DeleteCollectTask", "POST", "/v1/collect/task/delete", "DeleteReq", "ResponseNull"},
      {"BatchDeleteCollectTask", "POST", "/v1/collect/task/delete_batch", "BatchDeleteReq",
       "ResponseNull"},
      {"GetSourceCategory", "GET", "/v1/collect/source/category/get", "SeedCategoryReq",
       "SeedCategoryRes"},
      {"GetSeedSourceList", "GET", "/v1/collect/source/movie/list", "SeedSourceListReq",
       "SeedSourceListRes"},
      {"CollectBySeedSourceId", "POST", "/v1/collect/source/movie/collect", "CollectConfirmReq",
       "ResponseNull"},
      {"StopCollect", "POST", "/v1/collect/stop", "StopCollectReq", "ResponseNull"},
      {"StopCollectTask", "POST", "/v1/collect/task/stop", "StopCollectTaskReq", "ResponseNull"},
      {"GetSeedCategory", "GET", "/v1/collect/get_seed_category", "GetSeedCategoryReq",
       "GetSeedCategoryRes"},
  };
  contract::Registry registry({"api.duvevi_vovi.v1.collect.CollectSrv"});
  const auto& ops = registry.Operations();
  // Fatal, because ops[i] is read for every row of the table: a shorter list would be indexed past
  // its end.
  ASSERT_EQ(ops.size(), want.size());
  const pb::ServiceDescriptor* service = File()->FindServiceByName("CollectSrv");
  // The lookup takes the name without its package and gives null when the file has no such
  // service; the loop dereferences the pointer, so the test has to stop here.
  ASSERT_NE(service, nullptr);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].rpc);
    const pb::MethodDescriptor* m = service->method(static_cast<int>(i));
    EXPECT_EQ(m->name(), want[i].rpc);
    EXPECT_EQ(m->input_type()->full_name(), "api.duvevi_vovi.v1.collect." + want[i].request);
    EXPECT_EQ(m->output_type()->full_name(), "api.duvevi_vovi.v1.collect." + want[i].reply);
    // An operation name is a slash, the full service name, a slash and the rpc, as in gRPC:
    // /api.duvevi_vovi.v1.collect.CollectSrv/AddCollect for row 0.
    EXPECT_EQ(ops[i].name, "/api.duvevi_vovi.v1.collect.CollectSrv/" + want[i].rpc);
    EXPECT_EQ(ops[i].verb, want[i].verb);
    EXPECT_EQ(ops[i].path, want[i].path);
    // Compares addresses, not names. Protobuf keeps one descriptor per type in a pool, so equality
    // shows that the prototype is of the generated type; a look-alike message from another
    // descriptor pool would fail even under the same full name.
    EXPECT_EQ(ops[i].request_prototype->GetDescriptor(), m->input_type());
  }
}

// With no service bound every operation answers as not implemented, under its own name.
TEST(CollectContract, UnboundOperationsAnswerNotImplemented) {
  contract::Registry registry({"api.duvevi_vovi.v1.collect.CollectSrv"});
  // One per row of the route table above, so this number has to change together with it.
  EXPECT_EQ(registry.UnboundMethods().size(), 26u);
  for (const contract::Operation& op : registry.Operations()) {
    // New() gives the caller an empty message of the prototype's concrete type, and MessagePtr
    // takes it over. The request stays at its defaults, with ids of 0 and empty names, yet the
    // answer expected is 501 and not a rule error.
    contract::MessagePtr req(op.request_prototype->New());
    Result<contract::MessagePtr> res = op.handler(Ctx(), *req);
    // Fatal so that error() is not asked of a successful result.
    ASSERT_FALSE(res.ok()) << op.name;
    EXPECT_EQ(res.error().code(), 501) << op.name;
    // The rpc name is what follows the last slash: for a name ending in CollectSrv/StopCollect the
    // text is "method StopCollect not implemented".
    EXPECT_EQ(res.error().message(),
              "method " + op.name.substr(op.name.rfind('/') + 1) + " not implemented");
  }
}

// Nested messages follow their parent, as they are counted in the file's 40.
void AllMessages(const pb::Descriptor* d, std::vector<const pb::Descriptor*>* out) {
  // Pushing the parent before descending gives the order the expected table is written in:
  // SeedCategory comes directly before SeedCategory.Category.
  out->push_back(d);
  // The recursion covers nesting of any depth. A map field would show up here as well, because
  // protobuf declares a nested entry message for it, and that would raise the count.
  for (int i = 0; i < d->nested_type_count(); ++i) AllMessages(d->nested_type(i), out);
}

// Flattens the file: 39 top-level messages in declaration order, with the one nested message
// slotted in after its parent, give 40. The layout test and the rule test both walk this list, so
// a nested message is held to the same checks as a top-level one.
std::vector<const pb::Descriptor*> FileMessages() {
  std::vector<const pb::Descriptor*> out;
  for (int i = 0; i < File()->message_type_count(); ++i) AllMessages(File()->message_type(i), &out);
  return out;
}

// Protobuf JSON writes enum values by name, so the spelling and lower case are part of the wire
// format, as the numbers are in the binary form.
TEST(CollectContract, EnumerationNamesAndNumbers) {
  const pb::EnumDescriptor* e = collect::VideoResourceType_descriptor();
  ASSERT_EQ(File()->enum_type_count(), 1);
  ASSERT_EQ(e->value_count(), 4);
  const std::vector<std::string> names = {"__", "p2p", "mp4", "m3u8"};
  // value(i) goes by declaration order, and number i is expected at position i: "__" is 0 and
  // "m3u8" is 3. Reordering the declarations would fail even with the numbers kept.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e->value(i)->name(), names[static_cast<size_t>(i)]);
    EXPECT_EQ(e->value(i)->number(), i);
  }
}

// "label type name = number (jsonName)", the JSON name shown only where it differs from the
// proto name.
std::string Signature(const pb::Descriptor* d) {
  std::string out;
  // field(i) follows the .proto text, not the numbers: in AddCollectReq data_handing = 7 comes out
  // after other_param = 18. A field moved within its message therefore changes the signature.
  for (int i = 0; i < d->field_count(); ++i) {
    const pb::FieldDescriptor* f = d->field(i);
    // Written ahead of each field but the first, so there is no trailing separator and a message
    // without fields gives an empty string, as expected for ResponseNull.
    if (!out.empty()) out += "; ";
    if (f->is_repeated()) out += "repeated ";
    // For messages and enums type_name() would yield just "message" or "enum"; taking the referred
    // type's own name makes a swap of, say, CategoryBind for SeedCategory visible.
    if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
      out += f->message_type()->name();
    } else if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM) {
      out += f->enum_type()->name();
    } else {
      // The declared proto type, not the C++ one: int64 and sint64 share a C++ type but are
      // encoded differently, and this keeps them apart.
      out += f->type_name();
    }
    out += " " + f->name() + " = " + std::to_string(f->number());
    // status stays bare because both names agree, while collect_addr gets "(collectAddr)".
    if (f->json_name() != f->name()) out += " (" + f->json_name() + ")";
  }
  return out;
}

TEST(CollectContract, MessagesInDeclarationOrderWithTheirFields) {
  // Shared by AddCollectReq, UpdateCollectReq and Collect, so a change here is expected in all
  // three. The trailing separator is needed because more fields follow in each.
  const std::string kSource =
      "string name = 1; int32 resource_type = 2 (resourceType); "
      "int32 content_type = 3 (contentType); string collect_addr = 5 (collectAddr); "
      "string seed_key = 6 (seedKey); "
      "repeated VideoResourceType video_resource_type = 17 (videoResourceType); "
      "string other_param = 18 (otherParam); int32 data_handing = 7 (dataHanding); ";
  // Stops short of the final order field because that differs: in the add and update requests
  // order is 9, but in CollectTask 9 is content_type and order is 13.
  const std::string kTaskTail =
      "int32 collect_scope = 3 (collectScope); int32 task_rule = 4 (taskRule); "
      "string collect_date = 15 (collectDate); repeated string task_time = 5 (taskTime); "
      "int32 content_distribute = 6 (contentDistribute); int32 price_set = 24 (priceSet); "
      "repeated int32 coin_set = 25 (coinSet); int32 status = 8; ";
  // Ends without a separator, as order is the last field of both messages built from it;
  // UpdateCollectTaskReq just puts its id in front.
  const std::string kTask = "string task_name = 1 (taskName); int64 collect_id = 2 (collectId); " +
                            kTaskTail + "int32 order = 9";
  // The two collection requests look alike but can't share more text: AddCollectReq declares
  // interface_type before site_id, while UpdateCollectReq has them the other way round and adds id
  // and order. Names are relative to the package, so a nested message is written Parent.Child.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"ResponseNull", ""},
      {"RequestUpdateStatus", "int64 id = 1; int32 status = 2"},
      {"RequestBatchUpdateStatus", "repeated int64 batch_id = 1 (batchId); int32 status = 2"},
      {"DeleteReq", "int64 id = 1"},
      {"BatchDeleteReq", "repeated int64 ids = 2"},
      {"AddCollectReq", kSource +
                            "int32 interface_type = 9 (interfaceType); int64 site_id = 8 (siteId); "
                            "int32 status = 11; repeated CategoryBind bind = 12; "
                            "string res_description = 13 (resDescription)"},
      {"UpdateCollectReq",
       "int64 id = 14; " + kSource +
           "int64 site_id = 8 (siteId); int32 interface_type = 9 (interfaceType); "
           "int32 order = 10; int32 status = 11; repeated CategoryBind bind = 12; "
           "string res_description = 13 (resDescription)"},
      {"CategoryBind",
       "string origin_category = 1 (originCategory); "
       "string origin_sub_category = 2 (originSubCategory); "
       "string site_category = 3 (siteCategory); int64 site_category_id = 4 (siteCategoryId); "
       "string site_sub_category = 5 (siteSubCategory); "
       "int64 site_sub_category_id = 6 (siteSubCategoryId); int32 num = 7"},
      {"GetCollectListReq",
       "int32 offset = 101; int32 limit = 102; string name = 3; "
       "int32 resource_type = 4 (resourceType); int32 content_type = 5 (contentType); "
       "int32 status = 11; int64 site_id = 6 (siteId)"},
      {"Collect", "int64 id = 14; " + kSource +
                      "int64 site_id = 8 (siteId); string site_name = 29 (siteName); "
                      "int32 interface_type = 9 (interfaceType); int32 order = 10; "
                      "int32 status = 11; repeated CategoryBind bind = 12; "
                      "string res_description = 13 (resDescription); "
                      "int64 update_at = 19 (updateAt); int64 collect_at = 15 (collectAt)"},
      {"GetCollectListRes", "repeated Collect list = 1; int32 total = 2"},
      {"GetCollectInfoReq", "int64 collect_id = 1 (collectId)"},
      {"GetCollectInfoRes", "Collect collect = 1"},
      {"AdjustOrderReq", "int64 id = 1; int32 order = 2"},
      {"CollectConfirmReq",
       "int64 collect_id = 1 (collectId); int32 distribute_type = 2 (distributeType); "
       "int32 collect_scope = 3 (collectScope); int32 price_set = 4 (priceSet); "
       "repeated int32 coin_set = 5 (coinSet); int32 time_type = 6 (timeType); "
       "repeated string film_id = 7 (filmId)"},
      {"ListCollectLogReq",
       "int32 offset = 101; int32 limit = 102; int32 resource_type = 3 (resourceType); "
       "int32 content_type = 4 (contentType); string resource_name = 5 (resourceName); "
       "int64 start_time = 6 (startTime); int64 end_time = 7 (endTime)"},
      {"ListCollectLogRes", "repeated CollectLog list = 1; int32 total = 2"},
      {"CollectLog",
       "int64 id = 1; int64 collect_id = 12 (collectId); int64 collect_time = 2 (collectTime); "
       "string resource_name = 3 (resourceName); int32 resource_type = 4 (resourceType); "
       "int32 content_type = 5 (contentType); int64 site_id = 6 (siteId); "
       "string site_name = 7 (siteName); int32 num_success = 9 (numSuccess); "
       "int32 num_fail = 10 (numFail)"},
      {"ListCollectDetailReq",
       "int64 log_id = 3 (logId); string category = 4; string sub_category = 5 (subCategory); "
       "string resource_name = 6 (resourceName); int64 start_time = 8 (startTime); "
       "int64 end_time = 9 (endTime); int32 content_type = 10 (contentType); "
       "int32 offset = 101; int32 limit = 102"},
      {"ListCollectDetailRes", "repeated CollectDetail list = 1; int32 total = 2"},
      {"CollectDetail",
       "int64 id = 1; string name = 2; string category = 3; "
       "string sub_category = 4 (subCategory); int32 data_type = 7 (dataType); "
       "int32 status = 8; int64 collect_time = 9 (collectTime); "
       "string fail_reason = 10 (failReason); bool is_bind = 11 (isBind)"},
      {"AddCollectTaskReq", kTask},
      {"UpdateCollectTaskReq", "int64 id = 10; " + kTask},
      {"CollectTask",
       "int64 id = 10; string task_name = 1 (taskName); int64 collect_id = 2 (collectId); "
       "string collect_name = 23 (collectName); " +
           kTaskTail +
           "int32 content_type = 9 (contentType); int32 resource_type = 21 (resourceType); "
           "int64 collect_time = 11 (collectTime); "
           "int64 next_collect_time = 12 (nextCollectTime); int32 order = 13"},
      {"GetCollectTaskReq", "int64 id = 1"},
      {"GetCollectTaskResp", "CollectTask task = 1"},
      {"TaskListReq",
       "int32 status = 8; int32 content_type = 9 (contentType); "
       "string task_name = 10 (taskName); int32 offset = 101; int32 limit = 102"},
      {"TaskListRes", "repeated CollectTask list = 1; int32 total = 2"},
      {"SeedCategoryReq",
       "string addr = 1; string key = 2; "
       "repeated VideoResourceType file_type_list = 3 (fileTypeList); "
       "int32 collect_scope = 4 (collectScope); int64 collect_id = 5 (collectId)"},
      {"SeedCategoryRes", "repeated CategoryBind list = 1"},
      {"GetSeedCategoryReq", "int64 collect_id = 1 (collectId)"},
      {"GetSeedCategoryRes", "repeated SeedCategory list = 1"},
      {"SeedCategory", "string category = 1; repeated Category sub_category = 2 (subCategory)"},
      {"SeedCategory.Category", "string category = 1"},
      {"SeedSourceListReq",
       "int64 collect_id = 4 (collectId); string category = 1; "
       "string sub_category = 2 (subCategory); string video_name = 3 (videoName); "
       "int32 offset = 101; int32 limit = 102"},
      {"SeedSourceListRes", "repeated SeedSource list = 1; int32 total = 2"},
      {"SeedSource",
       "string film_id = 1 (filmId); string name = 2; string category = 3; "
       "string sub_category = 4 (subCategory); string update_time = 5 (updateTime); "
       "bool is_collect = 6 (isCollect); bool is_bind_category = 7 (isBindCategory)"},
      {"StopCollectReq", "int64 id = 1"},
      {"StopCollectTaskReq", "int64 id = 1"},
      {"CollectBySeedIdRes", ""},
  };
  const std::vector<const pb::Descriptor*> got = FileMessages();
  // A fixed total beside the table size, to be edited whenever a message is added or removed. Both
  // checks are fatal, which keeps the indexing below in range.
  ASSERT_EQ(got.size(), 40u);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i]->full_name(), "api.duvevi_vovi.v1.collect." + want[i].first);
    // The message name is appended because two differing signatures don't tell which message they
    // belong to.
    EXPECT_EQ(Signature(got[i]), want[i].second) << want[i].first;
  }
}

// Every declared rule fits its field, so the registry accepts the contract at start-up.
TEST(CollectContract, RulesFitTheirFields) {
  for (const pb::Descriptor* d : FileMessages()) {
    // Comparing with an empty list instead of asking empty() makes a failure print the problems
    // found.
    EXPECT_EQ(contract::RuleProblems(d), std::vector<std::string>()) << d->full_name();
  }
}

}  // namespace
}  // namespace lr::collect_test
