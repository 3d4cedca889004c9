// The route table as the server builds it with every service it has: every service of the API
// contracts linked into the server is in it, and each of its routed methods is bound, or it
// answers 501 and stands in the pending list below.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor_database.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cmd/lumenreel/wire.h"
#include "conf/conf.pb.h"
#include "internal/global/platform_state.h"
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
    chains_ = cmd::WireChains(lumenreel::conf::Bootstrap{}, data_,
                              std::make_shared<global::PlatformState>());
  }

  // Every service the server has, wired as at start-up.
  Services All() const { return chains_.services; }

  cmd::Chains chains_;
};

// The services of the API contracts linked into this binary, by the files' names.
std::vector<const google::protobuf::ServiceDescriptor*> ContractServices() {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  std::vector<std::string> files;
  google::protobuf::DescriptorPool::internal_generated_database()->FindAllFileNames(&files);
  std::sort(files.begin(), files.end());
  std::vector<const google::protobuf::ServiceDescriptor*> out;
  for (const std::string& name : files) {
    if (name.rfind("lumenreel/v1/", 0) != 0) continue;
    const auto* file = pool->FindFileByName(name);
    for (int i = 0; file != nullptr && i < file->service_count(); ++i)
      out.push_back(file->service(i));
  }
  return out;
}

// The services of the route table, in its order.
std::vector<std::string> TableServices(const Routes& routes) {
  std::vector<std::string> out;
  for (const contract::Operation& op : routes.operations) {
    // "/pkg.Service/Method"
    std::string service = op.name.substr(1, op.name.rfind('/') - 1);
    if (out.empty() || out.back() != service) out.push_back(std::move(service));
  }
  return out;
}

// The routed methods of the services in the route table, in its order.
std::vector<std::string> RoutedMethods(const Routes& routes) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  std::vector<std::string> out;
  for (const std::string& name : TableServices(routes)) {
    const auto* svc = pool->FindServiceByName(name);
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
  const std::vector<std::string> routed = RoutedMethods(routes);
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

// Every service of the contracts is in the table once, its operations together: a service
// whose wiring line is missing shows here.
TEST_F(RoutesSweepTest, EveryContractServiceIsInTheTableOnce) {
  const std::vector<std::string> table = TableServices(BuildRoutes(All()));
  const std::set<std::string> in_table(table.begin(), table.end());
  EXPECT_EQ(in_table.size(), table.size()) << "a service's operations are split or repeated";
  const auto services = ContractServices();
  EXPECT_FALSE(services.empty());
  for (const auto* s : services) EXPECT_TRUE(in_table.contains(s->full_name())) << s->full_name();
  EXPECT_EQ(services.size(), in_table.size());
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
    auto res = contract::CallNow(op.handler, Ctx(), *op.request_prototype);
    ASSERT_FALSE(res.ok()) << op.name;
    EXPECT_EQ(res.error().HttpStatus(), 501) << op.name;
    EXPECT_EQ(res.error().message(),
              "method " + full.substr(full.rfind('.') + 1) + " not implemented");
  }
  EXPECT_EQ(checked, unbound.size());
}

}  // namespace
}  // namespace lr::server
