// The route table as the server builds it with every service it has: each routed method of
// every linked contract is bound, or it answers 501 and stands in the pending list below. A
// service that lands binds its methods, and the test then asks for their lines to go.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cmd/lumenreel/wire.h"
#include "conf/conf.pb.h"
#include "internal/server/linked_contracts.h"
#include "internal/server/routes.h"
#include "lumenreel/options.pb.h"
#include "tests/unit/support/data_fixture.h"

namespace lr::server {
namespace {

// Declared, not served yet: service, then its methods.
struct Pending {
  std::string service;
  std::vector<std::string> methods;
};

const std::vector<Pending>& PendingMethods() {
  static const std::vector<Pending> pending = {
      {"api.duvevi_vovi.v1.content.article.album.ArticleAlbumService",
       {"ListAlbum", "AddAlbum", "UpdateAlbum", "DelAlbum", "AlbumGetArticle", "AddArticle",
        "DelArticle", "UpdateAlbumArticleOrder"}},
      {"api.duvevi_vovi.v1.content.article.categ.ArticleCategService",
       {"ListCateg", "ListAllCateg", "AddCateg", "UpdateCateg", "DelCateg", "AddSubcateg",
        "UpdateSubcateg", "BatchUpdateCateg"}},
      {"api.duvevi_vovi.v1.content.article.ArticleService",
       {"ArticleList", "ArticleDetail", "AddArticle", "UpdateArticle", "DelArticle"}},
      {"api.duvevi_vovi.v1.content.article.type.ArticleTypeService",
       {"ListType", "ListTypeByCateg", "AddType", "UpdateType", "DelType", "BatchUpdateType"}},
      // Served by the plain import and template endpoints ahead of their routes.
      {"api.duvevi_vovi.v1.content.video.area.VideoAreaService", {"BatchAddArea", "GetTemplate"}},
      // Never bound: the plain import and template endpoints answer these two paths first.
      {"api.duvevi_vovi.v1.content.tag.TagService", {"BatchAddTag", "GetTemplate"}},
  };
  return pending;
}

class RoutesSweepTest : public lr::testing::DataFixture {
 protected:
  void SetUp() override {
    SetUpData();
    chains_ = cmd::WireChains(kratos::api::Bootstrap{}, data_);
  }

  // Every service the server has, wired as at start-up.
  Services All() const { return chains_.services; }

  cmd::Chains chains_;
};

// The routed methods of the linked contracts, in registration order.
std::vector<std::string> RoutedMethods() {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  std::vector<std::string> out;
  for (const std::string& name : ServiceOrder()) {
    const auto* svc = pool->FindServiceByName(name);
    if (svc == nullptr) continue;  // contract not linked into this build
    for (int i = 0; i < svc->method_count(); ++i) {
      if (svc->method(i)->options().HasExtension(lumenreel::http)) {
        out.push_back(svc->method(i)->full_name());
      }
    }
  }
  return out;
}

TEST_F(RoutesSweepTest, EveryRoutedMethodIsBoundOrPending) {
  std::set<std::string> pending;
  for (const Pending& p : PendingMethods()) {
    for (const std::string& m : p.methods) {
      EXPECT_TRUE(pending.insert(p.service + "." + m).second) << "listed twice: " << m;
    }
  }
  const Routes routes = BuildRoutes(All());
  const std::vector<std::string> routed = RoutedMethods();
  EXPECT_EQ(routes.operations.size(), routed.size());

  const std::set<std::string> unbound(routes.unbound.begin(), routes.unbound.end());
  for (const std::string& m : routed) {
    EXPECT_EQ(unbound.contains(m), pending.contains(m))
        << m
        << (pending.contains(m) ? " is bound now: take it off the pending list"
                                : " has no handler: bind it or list it as pending");
  }
  for (const std::string& m : pending) {
    EXPECT_NE(std::find(routed.begin(), routed.end(), m), routed.end())
        << m << " is pending but no linked contract routes it";
  }
}

// A contract linked for later has its services in the registration order, so the sweep and
// the route table see them.
TEST(RoutesSweep, LinkedContractsAreRegistered) {
  const std::vector<std::string>& order = ServiceOrder();
  for (const google::protobuf::FileDescriptor* file : LinkedContracts()) {
    for (int i = 0; i < file->service_count(); ++i) {
      const std::string& name = file->service(i)->full_name();
      EXPECT_NE(std::find(order.begin(), order.end(), name), order.end()) << name;
    }
  }
}

TEST_F(RoutesSweepTest, PendingMethodsAnswerNotImplemented) {
  const Routes routes = BuildRoutes(All());
  const std::set<std::string> unbound(routes.unbound.begin(), routes.unbound.end());
  size_t checked = 0;
  for (const contract::Operation& op : routes.operations) {
    // "/pkg.Service/Method" names the method "pkg.Service.Method".
    std::string full = op.name.substr(1);
    full[full.rfind('/')] = '.';
    if (!unbound.contains(full)) continue;
    ++checked;
    auto res = op.handler(Ctx(), *op.request_prototype);
    ASSERT_FALSE(res.ok()) << op.name;
    EXPECT_EQ(res.error().HttpStatus(), 501) << op.name;
    EXPECT_EQ(res.error().message(),
              "method " + full.substr(full.rfind('.') + 1) + " not implemented");
  }
  EXPECT_EQ(checked, unbound.size());
}

}  // namespace
}  // namespace lr::server
