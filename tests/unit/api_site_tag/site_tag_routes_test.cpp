// The site and tag contracts as the registry sees them: services, operation names and routes,
// the wire layout of the messages whose numbers have gaps or run out of declaration order, the
// module enumeration, and the reply forms.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "internal/server/contract/registry.h"
#include "lumenreel/options.pb.h"
#include "lumenreel/v1/content/site/site.pb.h"
#include "lumenreel/v1/content/tag/tag.pb.h"

namespace {

namespace site = api::duvevi_vovi::v1::content::site;
namespace tag = api::duvevi_vovi::v1::content::tag;
using google::protobuf::FileDescriptor;

// Site comes before tag, and the expected routes follow that order. Each file is reached through
// one of its generated messages, so no path string has to match for the lookup to work.
std::vector<const FileDescriptor*> Files() {
  return {site::ListSiteReq::descriptor()->file(), tag::ListTagReq::descriptor()->file()};
}

// The name field holds the full operation name with its leading slash, while request and reply
// hold short message names without a package. The defaulted comparison goes field by field, which
// lets whole vectors of routes be compared at once.
struct Route {
  std::string verb, path, name, request, reply;
  bool operator==(const Route&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup, so it has to stay in the namespace
// of Route. Without it a failed comparison would print raw bytes instead of readable routes.
std::ostream& operator<<(std::ostream& os, const Route& r) {
  return os << r.verb << " " << r.path << " " << r.name << " (" << r.request << " -> " << r.reply
            << ")";
}

// Order is part of the expectation: site routes first, then tag routes, each in the declaration
// order of the service's methods. Both route tests compare by position, so a new method needs its
// row at the matching place.
const std::vector<Route>& WantedRoutes() {
  const std::string s = "/api.duvevi_vovi.v1.content.site.SiteService/";
  const std::string t = "/api.duvevi_vovi.v1.content.tag.TagService/";
  // Built on the first call and shared afterwards, so the returned reference stays valid. Rows are
  // spelled out because they can't all be derived from the method name: UpdateStatus sits under
  // /v1/status, and BatchAddTag takes FileReq and returns CommonRes.
  static const std::vector<Route> want = {
      {"GET", "/v1/site/list", s + "ListSite", "ListSiteReq", "ListSiteRes"},
      {"GET", "/v1/site/detail", s + "SiteDetail", "SiteDetailReq", "SiteDetailRes"},
      {"POST", "/v1/site/add", s + "AddSite", "AddSiteReq", "AddSiteRes"},
      {"POST", "/v1/site/update", s + "UpdateSite", "UpdateSiteReq", "UpdateSiteRes"},
      {"POST", "/v1/site/del", s + "DelSite", "DelSiteReq", "DelSiteRes"},
      {"POST", "/v1/status/update", s + "UpdateStatus", "UpdateStatusReq", "UpdateStatusRes"},
      {"GET", "/v1/tag/list", t + "ListTag", "ListTagReq", "ListTagRes"},
      {"POST", "/v1/tag/add", t + "AddTag", "AddTagReq", "AddTagRes"},
      {"POST", "/v1/tag/batchadd", t + "BatchAddTag", "FileReq", "CommonRes"},
      {"POST", "/v1/tag/update", t + "UpdateTag", "UpdateTagReq", "UpdateTagRes"},
      {"POST", "/v1/tag/del", t + "DelTag", "DelTagReq", "DelTagRes"},
      {"GET", "/v1/tag/template", t + "GetTemplate", "GetTemplateReq", "GetTemplateRes"},
  };
  return want;
}

TEST(SiteTagRoutes, MethodsCarryTheirRoutes) {
  std::vector<Route> got;
  for (const FileDescriptor* file : Files()) {
    SCOPED_TRACE(file->name());
    // Stops the test before service(0) is read from a file that declares no service.
    ASSERT_EQ(file->service_count(), 1);
    const auto* svc = file->service(0);
    for (int i = 0; i < svc->method_count(); ++i) {
      const auto* m = svc->method(i);
      const auto& rule = m->options().GetExtension(lumenreel::http);
      Route r;
      // A method with neither a GET nor a POST rule gets an empty verb, which matches no expected
      // row and so fails the comparison below.
      r.verb = rule.has_get() ? "GET" : rule.has_post() ? "POST" : "";
      r.path = rule.has_get() ? rule.get() : rule.post();
      r.name = "/" + svc->full_name() + "/" + m->name();
      r.request = m->input_type()->name();
      r.reply = m->output_type()->name();
      got.push_back(r);
    }
  }
  EXPECT_EQ(got, WantedRoutes());
}

TEST(SiteTagRoutes, RegistryBuildsTheOperations) {
  lr::contract::Registry registry(
      {"api.duvevi_vovi.v1.content.site.SiteService", "api.duvevi_vovi.v1.content.tag.TagService"});
  const auto& ops = registry.Operations();
  const auto& want = WantedRoutes();
  // The loop indexes both lists with the same i, so unequal sizes must end the test here.
  ASSERT_EQ(ops.size(), want.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(ops[i].verb, want[i].verb);
    EXPECT_EQ(ops[i].path, want[i].path);
    EXPECT_EQ(ops[i].name, want[i].name);
    // No implementation is supplied to the registry, so calling the handler with an empty request
    // of the right type must give an error that names the method.
    auto res = ops[i].handler(lr::Ctx{}, *ops[i].request_prototype);
    ASSERT_FALSE(res.ok());
    // Keeps what follows the last slash: a name ending in "TagService/DelTag" gives "DelTag".
    const std::string method = want[i].name.substr(want[i].name.rfind('/') + 1);
    EXPECT_EQ(res.error().message(), "method " + method + " not implemented");
  }
}

TEST(SiteTagRoutes, FilesDeclareTheirMessages) {
  const FileDescriptor* site_file = site::ListSiteReq::descriptor()->file();
  const FileDescriptor* tag_file = tag::ListTagReq::descriptor()->file();
  EXPECT_EQ(site_file->name(), "lumenreel/v1/content/site/site.proto");
  EXPECT_EQ(site_file->package(), "api.duvevi_vovi.v1.content.site");
  EXPECT_EQ(site_file->message_type_count(), 13);
  EXPECT_EQ(site_file->enum_type_count(), 0);
  EXPECT_EQ(tag_file->name(), "lumenreel/v1/content/tag/tag.proto");
  EXPECT_EQ(tag_file->package(), "api.duvevi_vovi.v1.content.tag");
  EXPECT_EQ(tag_file->message_type_count(), 14);
  ASSERT_EQ(tag_file->enum_type_count(), 1);
  for (const FileDescriptor* file : Files()) {
    // Walks the top-level messages; the full name in the output tells which one has a rule
    // problem.
    for (int i = 0; i < file->message_type_count(); ++i) {
      const auto* d = file->message_type(i);
      EXPECT_TRUE(lr::contract::RuleProblems(d).empty()) << d->full_name();
    }
  }
}

TEST(SiteTagRoutes, ModuleNumbering) {
  const auto* e = tag::ModuleType_descriptor();
  EXPECT_EQ(e->name(), "ModuleType");
  const std::vector<std::string> names = {"NullModule",    "VideoModule",  "PictureModule",
                                          "ArticleModule", "PersonModule", "RoleModule"};
  // Guards the lookup in names, which would run past its end if the enumeration grew.
  ASSERT_EQ(e->value_count(), static_cast<int>(names.size()));
  for (int i = 0; i < e->value_count(); ++i) {
    EXPECT_EQ(e->value(i)->name(), names[static_cast<size_t>(i)]);
    // Numbers must equal positions, from 0 without gaps. They are visible to clients, since
    // replies print the number: PersonModule appears as 4.
    EXPECT_EQ(e->value(i)->number(), i);
  }
}

// "name=number" in declaration order: the wire form and the order rules are tested in.
std::string Layout(const google::protobuf::Descriptor* d) {
  std::string s;
  // The index follows declaration order, not field number, so a field numbered 7 can be listed
  // between 3 and 4.
  for (int i = 0; i < d->field_count(); ++i) {
    if (!s.empty()) s += " ";
    s += d->field(i)->name() + "=" + std::to_string(d->field(i)->number());
  }
  return s;
}

TEST(SiteTagRoutes, IrregularFieldNumbers) {
  struct Case {
    const google::protobuf::Descriptor* msg;
    std::string want;
  };
  // Field numbers identify fields in the binary form, so renumbering would break existing peers
  // even if names stayed. UpdateSiteReq, for example, has no 2 and jumps from 6 to 11.
  const std::vector<Case> cases = {
      {site::AddSiteReq::descriptor(),
       "site_name=1 site_type=2 site_icon=3 site_icon_type=7 site_introduction=4 site_status=5"},
      {site::UpdateSiteReq::descriptor(),
       "site_name=1 site_icon=3 site_icon_type=7 site_introduction=4 site_status=5 site_id=6 "
       "site_order=11"},
      {site::UpdateStatusReq::descriptor(), "type=1 status=2 id=3"},
      {tag::ListTagReq::descriptor(),
       "module=2 tag_id=3 tag_keyword=4 site_id=5 offset=6 limit=7 sort=8 order=9"},
      {tag::AddTagReq::descriptor(), "tag_name=1 tag_module=3 site_id=4"},
      {tag::SimpleTag::descriptor(), "tag_name=1 tag_module=3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Layout(c.msg), c.want) << c.msg->full_name();
  }
  // Packed means the repeated values travel as one length-delimited block instead of one tagged
  // entry per value.
  EXPECT_TRUE(tag::DelTagReq::descriptor()->field(0)->is_packed());
}

// 64-bit fields as strings, 32-bit fields and enumerations as numbers, zero values and empty
// lists written.
TEST(SiteTagRoutes, ReplyForms) {
  site::ListSiteRes sites;
  EXPECT_EQ(lr::contract::PrintReply(sites), R"({"sites":[],"total":0})");
  // The new element belongs to sites, so the pointer is valid only while that message lives.
  auto* s = sites.add_sites();
  s->set_site_id(12);
  s->set_site_type(1);
  s->set_site_video_count(3);
  s->set_site_order(4);
  // Four fields are set and the rest must still appear with their defaults. The 64-bit site_id 12
  // is quoted, while the 32-bit site_type 1 is bare.
  EXPECT_EQ(lr::contract::PrintReply(*s),
            R"({"site_id":"12","site_name":"","site_type":1,"site_video_count":"3",)"
            R"("site_picture_count":"0","site_article_count":"0","site_task_count":"0",)"
            R"("created_at":"0","updated_at":"0","created_by":"","site_order":"4",)"
            R"("site_status":0,"site_icon":"","site_icon_type":0,"site_introduction":""})");
  tag::ListTagRes tags;
  auto* t = tags.add_tags();
  t->set_tag_id(5);
  t->set_tag_name("甲");
  t->set_tag_module(tag::PersonModule);
  t->set_tag_count(2);
  // The total is set by hand; adding a tag to the list doesn't change it.
  tags.set_total(1);
  EXPECT_EQ(lr::contract::PrintReply(tags),
            R"({"tags":[{"tag_id":"5","tag_name":"甲","tag_module":4,"tag_count":"2",)"
            R"("created_at":"0"}],"total":1})");
  // Since zero values are written, an empty object shows that this reply has no fields.
  EXPECT_EQ(lr::contract::PrintReply(site::DelSiteRes()), "{}");
}

}  // namespace
