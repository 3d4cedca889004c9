// The page-template contract as the registry and the route table see it: routes, operation
// names, their place in the registration order, the messages' layout and the reply encoding.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "internal/server/contract/registry.h"
#include "internal/server/middleware/open_operations.h"
#include "internal/server/routes.h"
#include "lumenreel/options.pb.h"
#include "lumenreel/v1/template/template.pb.h"
#include "tests/unit/support/wired_routes.h"

namespace {

namespace tpl = api::duvevi_vovi::v1::template_;
using google::protobuf::Descriptor;
using google::protobuf::FileDescriptor;

// Full protobuf name of the service. It is checked against the descriptor and also forms the front
// of each wanted operation name: "/" + kService + "/" + method.
const std::string kService = "api.duvevi_vovi.v1.template.TemplateSrv";

// The file is reached through the descriptor of one generated message, so no lookup by path is
// needed. The descriptor pool owns the result, and callers must not delete it.
const FileDescriptor* File() {
  return tpl::Template::descriptor()->file();
}

// One method as the tests compare it. Request and reply hold short message names without their
// package. The defaulted operator== compares all five strings, which lets two whole vectors be
// compared at once.
struct Route {
  std::string verb, path, name, request, reply;
  bool operator==(const Route&) const = default;
};

// GoogleTest picks this operator up when a comparison fails, so a mismatch prints as a readable
// route instead of raw bytes. It has to stay in the namespace of Route to be found.
std::ostream& operator<<(std::ostream& os, const Route& r) {
  return os << r.verb << " " << r.path << " " << r.name << " (" << r.request << " -> " << r.reply
            << ")";
}

// The order of the rows is part of the contract: row i is method i of the service and also the
// operation i places after CreateTemplate in the server's table. The first row is the anchor that
// the route table test searches for, so a new method needs its row at the matching place.
const std::vector<Route>& WantedRoutes() {
  const std::string p = "/" + kService + "/";
  // Built on the first call and kept for the whole run, so the returned reference stays valid in
  // every test that holds it.
  static const std::vector<Route> want = {
      {"POST", "/v1/template/create", p + "CreateTemplate", "CreateTemplateRequest",
       "CreateTemplateRes"},
      {"POST", "/v1/template/update", p + "UpdateTemplate", "UpdateTemplateRequest",
       "ResponseNull"},
      {"POST", "/v1/template/delete", p + "DeleteTemplate", "DeleteTemplateRequest",
       "ResponseNull"},
      {"GET", "/v1/template/get", p + "GetTemplate", "GetTemplateRequest", "GetTemplateResponse"},
      {"GET", "/v1/template/get_list", p + "GetTemplateList", "GetTemplateListRequest",
       "GetTemplateListResponse"},
      {"GET", "/v1/template/recycle/get_list", p + "GetTemplateRecycleList",
       "GetRecycleTemplateReq", "GetRecycleTemplateRes"},
      {"POST", "/v1/template/recycle/recover", p + "RecycleTemplateRecover", "RecycleRecoverReq",
       "ResponseNull"},
      {"POST", "/v1/template/recycle/delete", p + "RecycleTemplateDelete", "RecycleDeleteReq",
       "ResponseNull"},
      {"POST", "/v1/template/recycle/batch_delete", p + "RecycleTemplateBatchDelete",
       "RecycleBatchDeleteReq", "ResponseNull"},
      {"POST", "/v1/template/recycle/batch_recover", p + "RecycleTemplateBatchRecover",
       "RecycleBatchRecoverReq", "ResponseNull"},
      {"GET", "/v1/template/style/get_list", p + "GetTemplateStyleList", "RequestNull",
       "GetTemplateStyleListRes"},
  };
  return want;
}

TEST(TemplateContract, MethodsCarryTheirRoutes) {
  ASSERT_EQ(File()->name(), "lumenreel/v1/template/template.proto");
  // The count is asserted before service(0) is read, because that index is valid only when the
  // file declares a service.
  ASSERT_EQ(File()->service_count(), 1);
  const auto* svc = File()->service(0);
  EXPECT_EQ(svc->full_name(), kService);
  std::vector<Route> got;
  for (int i = 0; i < svc->method_count(); ++i) {
    const auto* m = svc->method(i);
    // For a method without this option GetExtension yields the default rule, so a missing
    // annotation shows up as neither GET nor POST rather than as an error here.
    const auto& rule = m->options().GetExtension(lumenreel::http);
    Route r;
    // A rule that is neither GET nor POST leaves the verb empty. No wanted row has an empty verb,
    // so such a method fails the comparison at the end.
    r.verb = rule.has_get() ? "GET" : rule.has_post() ? "POST" : "";
    r.path = rule.has_get() ? rule.get() : rule.post();
    r.name = "/" + svc->full_name() + "/" + m->name();
    r.request = m->input_type()->name();
    r.reply = m->output_type()->name();
    got.push_back(r);
  }
  // One comparison covers the number of methods, their order and all five strings of each.
  EXPECT_EQ(got, WantedRoutes());
}

// In the server's table the template operations follow the collection service and precede the
// front-end API, and every one of them needs the token.
TEST(TemplateContract, RouteTablePlacesThemAfterTheCollectionService) {
  // Must live until the end of the test, since the routes and operations below are references
  // obtained through it.
  const lr::testing::WiredRoutes wired;
  const lr::server::Routes& routes = wired.routes();
  const auto& ops = routes.operations;
  const auto& want = WantedRoutes();
  // The table size stands for "not found", as no valid index can equal it.
  size_t first = ops.size();
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].name == want.front().name) first = i;
  }
  // These three assertions guard the indexing below. A first of 0 would make first - 1 wrap
  // around, because size_t is unsigned, and the last check demands one more operation after the
  // block. With 11 wanted rows and first at 40, the table must hold at least 52 operations for
  // index 51 to exist.
  ASSERT_LT(first, ops.size());
  ASSERT_GT(first, 0u);
  ASSERT_GT(ops.size(), first + want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(ops[first + i].name, want[i].name);
    EXPECT_EQ(ops[first + i].verb, want[i].verb);
    EXPECT_EQ(ops[first + i].path, want[i].path);
    EXPECT_FALSE(lr::middleware::IsOpenOperation(ops[first + i].name));
  }
  // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
  // "starts with". The closing slash in the prefix keeps a service with a longer name from
  // matching.
  EXPECT_EQ(ops[first - 1].name.rfind("/api.duvevi_vovi.v1.collect.CollectSrv/", 0), 0u)
      << ops[first - 1].name;
  EXPECT_EQ(ops[first + want.size()].name.rfind("/api.duvevi_vovi.v1.app.App/", 0), 0u)
      << ops[first + want.size()].name;
}

TEST(TemplateContract, DeclarationsInOrder) {
  // Only top-level messages are counted and listed; a message nested in another one would not
  // appear here.
  const std::vector<std::string> messages = {"ResponseNull",
                                             "RequestNull",
                                             "CreateTemplateRequest",
                                             "CreateTemplateRes",
                                             "UpdateTemplateRequest",
                                             "DeleteTemplateRequest",
                                             "Template",
                                             "GetTemplateListResponse",
                                             "GetTemplateListRequest",
                                             "GetTemplateRequest",
                                             "GetTemplateResponse",
                                             "GetRecycleTemplateReq",
                                             "GetRecycleTemplateRes",
                                             "RecycleDeleteReq",
                                             "RecycleRecoverReq",
                                             "RecycleBatchDeleteReq",
                                             "RecycleBatchRecoverReq",
                                             "GetDataContentReq",
                                             "Style",
                                             "GetTemplateStyleListRes"};
  // Stops the test on a different count, so that message_type(i) below is never asked for an index
  // the file does not have.
  ASSERT_EQ(File()->message_type_count(), static_cast<int>(messages.size()));
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(File()->message_type(static_cast<int>(i))->name(), messages[i]);
    // An empty result means that the registry finds nothing wrong with the rules on the message's
    // fields.
    EXPECT_TRUE(lr::contract::RuleProblems(File()->message_type(static_cast<int>(i))).empty())
        << messages[i];
  }
  ASSERT_EQ(File()->enum_type_count(), 1);
  const auto* type = File()->enum_type(0);
  EXPECT_EQ(type->name(), "TemplateType");
  ASSERT_EQ(type->value_count(), 3);
  // Looking the values up by number ties each name to what travels on the wire, which an index in
  // declaration order would not do.
  EXPECT_EQ(type->FindValueByNumber(0)->name(), "UNKNOWN");
  EXPECT_EQ(type->FindValueByNumber(1)->name(), "MOBILE");
  EXPECT_EQ(type->FindValueByNumber(2)->name(), "PC");

  // Field names, numbers and JSON names of the messages whose numbers are out of sequence.
  auto fields = [](const Descriptor* d) {
    // Each entry reads name=number/jsonName, for example "style_name=3/styleName". The fields come
    // in declaration order, not sorted by number, so moving a field changes the result even when
    // its number stays.
    std::vector<std::string> out;
    for (int i = 0; i < d->field_count(); ++i) {
      const auto* f = d->field(i);
      out.push_back(f->name() + "=" + std::to_string(f->number()) + "/" + f->json_name());
    }
    return out;
  };
  // The type field has number 11 but is declared third, between 2 and 3, and the site ids 21 to 23
  // stand before 5. The reply test below relies on this same order for its keys.
  EXPECT_EQ(fields(tpl::Template::descriptor()),
            (std::vector<std::string>{
                "id=1/id", "name=2/name", "type=11/type", "style_name=3/styleName",
                "video_site_id=21/videoSiteId", "article_site_id=22/articleSiteId",
                "picture_site_id=23/pictureSiteId", "adv_lib_id=5/advLibId",
                "updated_at=6/updatedAt", "created_at=7/createdAt", "status=8/status",
                "publish_status=12/publishStatus", "data=9/data", "publish_time=10/publishTime"}));
  // Fields shared with Template do not share their numbers: style_name is 2 here and 3 there,
  // adv_lib_id 4 and 5, publish_status 5 and 12, data 6 and 9. The encoded bytes of one message
  // can therefore not be parsed as the other.
  EXPECT_EQ(
      fields(tpl::CreateTemplateRequest::descriptor()),
      (std::vector<std::string>{"name=1/name", "style_name=2/styleName", "type=11/type",
                                "video_site_id=21/videoSiteId", "article_site_id=22/articleSiteId",
                                "picture_site_id=23/pictureSiteId", "adv_lib_id=4/advLibId",
                                "publish_status=5/publishStatus", "data=6/data"}));
  // A mixture of the two above: publish_status is 12 as in Template, while data is 6 as in the
  // create request.
  EXPECT_EQ(
      fields(tpl::UpdateTemplateRequest::descriptor()),
      (std::vector<std::string>{"id=1/id", "name=2/name", "type=11/type", "style_name=3/styleName",
                                "video_site_id=21/videoSiteId", "article_site_id=22/articleSiteId",
                                "picture_site_id=23/pictureSiteId", "adv_lib_id=5/advLibId",
                                "publish_status=12/publishStatus", "data=6/data"}));
  // The paging fields are 5 and 6 here but 1 and 2 in the recycle list request, where name moves
  // from 1 to 3.
  EXPECT_EQ(fields(tpl::GetTemplateListRequest::descriptor()),
            (std::vector<std::string>{"name=1/name", "publish_status=2/publishStatus",
                                      "start_time=3/startTime", "end_time=4/endTime",
                                      "offset=5/offset", "limit=6/limit", "user_id=7/userId"}));
  EXPECT_EQ(fields(tpl::GetRecycleTemplateReq::descriptor()),
            (std::vector<std::string>{"offset=1/offset", "limit=2/limit", "name=3/name"}));
  EXPECT_EQ(fields(tpl::Style::descriptor()),
            (std::vector<std::string>{"style_name=1/styleName", "style_img=2/styleImg",
                                      "style_data=3/styleData"}));
  // Packed encoding writes all elements of the repeated field into one length-delimited record
  // instead of a tag for each element.
  EXPECT_TRUE(tpl::RecycleBatchDeleteReq::descriptor()->field(0)->is_packed());
}

TEST(TemplateContract, RepliesUseProtoNamesInDeclarationOrder) {
  tpl::GetTemplateListResponse list;
  // Several fields of this entry, such as created_at and the three site ids, are left unset on
  // purpose of the comparison: they must still be printed, with their zero values.
  auto* t = list.add_list();
  t->set_id(1234567890);
  t->set_name("首页");
  t->set_type(tpl::PC);
  t->set_style_name("style1");
  t->set_adv_lib_id(9);
  t->set_updated_at(1700000000);
  t->set_status(1);
  t->set_publish_status(1);
  // In a raw string the backslashes are ordinary characters, so the stored value is {\"a\":1} with
  // the backslashes in it. JSON escaping then turns each backslash into two and puts one before
  // each quote, which gives the \\\" in the wanted text.
  t->set_data(R"({\"a\":1})");
  list.set_total(1);
  // The wanted text fixes several encoding rules together: keys keep their proto spelling, id and
  // total are quoted as strings, the enum PC is printed as the number 2, and the Chinese name is
  // not escaped. The type key follows name despite its number 11, as declaration order decides.
  EXPECT_EQ(lr::contract::PrintReply(list),
            R"({"list":[{"id":"1234567890","name":"首页","type":2,"style_name":"style1",)"
            R"("video_site_id":"0","article_site_id":"0","picture_site_id":"0","adv_lib_id":"9",)"
            R"("updated_at":"1700000000","created_at":"0","status":1,"publish_status":1,)"
            R"("data":"{\\\"a\\\":1}","publish_time":"0"}],"total":"1"})");

  // Holds a bare pointer and owns nothing. The default instances live for the whole run, and
  // created is declared before the cases so that it outlives them.
  struct Case {
    const google::protobuf::Message* msg;
    std::string want;
  };
  tpl::CreateTemplateRes created;
  created.set_id(1234567890);
  // Empty replies keep their keys: an unset list prints as [] and an unset total as "0", so a
  // client finds both even when there is nothing to show.
  const std::vector<Case> cases = {
      {&tpl::ResponseNull::default_instance(), "{}"},
      {&created, R"({"id":"1234567890"})"},
      {&tpl::GetRecycleTemplateRes::default_instance(), R"({"list":[],"total":"0"})"},
      {&tpl::GetTemplateStyleListRes::default_instance(), R"({"list":[]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(lr::contract::PrintReply(*c.msg), c.want);
}

}  // namespace
