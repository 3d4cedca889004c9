// The registry: operations read from the contract, handler binding by method name, and the
// start-up failures that keep a wrong binding from ever serving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/server/contract/registry.h"
#include "tests/unit/internal/server/contract/test_messages.h"

namespace lr::contracttest {
namespace {

using contract::Registry;

class FakeVideos {
 public:
  Result<Reply> VideoList(const Ctx& ctx, const VideoListReq& req) const {
    Reply r;
    r.set_id(req.site_id());
    r.set_name(ctx.operation());
    return r;
  }
  Result<Empty> AddVideo(const Ctx&, const AddVideoReq&) const {
    return Error::Status(409, "VIDEO_EXISTS", "影片已存在");
  }
  Result<Reply> ListWithWrongRequest(const Ctx&, const AddVideoReq&) const { return Reply(); }
};

// A module's shared operations, as the taxonomy services inherit them.
template <class Module>
class VideoBase {
 public:
  Result<Empty> AddVideo(const Ctx&, const AddVideoReq&) const { return Empty(); }
};
class DerivedVideos final : public VideoBase<int> {};

const std::vector<std::string> kServices = {"lr.contracttest.TestSrv", "lr.contracttest.OtherSrv"};

TEST(ContractRegistry, OperationsFromTheContract) {
  Registry reg(kServices);
  struct Want {
    const char *verb, *path, *name;
    const google::protobuf::Descriptor* request;
  };
  const std::vector<Want> want = {
      {"POST", "/v1/test/video/add", "/lr.contracttest.TestSrv/AddVideo",
       AddVideoReq::descriptor()},
      {"GET", "/v1/test/video/list", "/lr.contracttest.TestSrv/VideoList",
       VideoListReq::descriptor()},
      {"POST", "/v1/test/login", "/lr.contracttest.OtherSrv/Login", LoginReq::descriptor()},
  };
  const std::vector<contract::Operation>& ops = reg.Operations();
  ASSERT_EQ(ops.size(), want.size());  // the method without a route is not an operation
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(ops[i].verb, want[i].verb);
    EXPECT_EQ(ops[i].path, want[i].path);
    EXPECT_EQ(ops[i].name, want[i].name);
    ASSERT_NE(ops[i].request_prototype, nullptr);
    EXPECT_EQ(ops[i].request_prototype->GetDescriptor(), want[i].request);
  }
}

TEST(ContractRegistry, BoundAndUnboundMethods) {
  Registry reg(kServices);
  FakeVideos videos;
  EXPECT_EQ(reg.UnboundMethods(), (std::vector<std::string>{"lr.contracttest.TestSrv.AddVideo",
                                                            "lr.contracttest.TestSrv.VideoList",
                                                            "lr.contracttest.OtherSrv.Login"}));
  reg.Bind("lr.contracttest.TestSrv.VideoList", videos, &FakeVideos::VideoList);
  reg.Bind("lr.contracttest.TestSrv.AddVideo", videos, &FakeVideos::AddVideo);
  EXPECT_EQ(reg.UnboundMethods(), std::vector<std::string>{"lr.contracttest.OtherSrv.Login"});

  const std::vector<contract::Operation>& ops = reg.Operations();
  VideoListReq req;
  req.set_site_id(42);
  Result<contract::MessagePtr> list =
      contract::CallNow(ops[1].handler, Ctx().WithOperation("op"), req);
  ASSERT_TRUE(list.ok());
  const auto* reply = dynamic_cast<const Reply*>(list.value().get());
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->id(), 42);
  EXPECT_EQ(reply->name(), "op");

  Result<contract::MessagePtr> add = contract::CallNow(ops[0].handler, Ctx(), AddVideoReq());
  ASSERT_FALSE(add.ok());
  EXPECT_EQ(add.error().code(), 409);
  EXPECT_EQ(add.error().message(), "影片已存在");

  // A declared method without a handler answers 501 with an empty reason.
  Result<contract::MessagePtr> login = contract::CallNow(ops[2].handler, Ctx(), LoginReq());
  ASSERT_FALSE(login.ok());
  EXPECT_EQ(login.error().code(), 501);
  EXPECT_EQ(login.error().reason(), "");
  EXPECT_EQ(login.error().message(), "method Login not implemented");
}

TEST(ContractRegistry, MemberNamesAsCompilersSpellThem) {
  const struct {
    const char* pretty;
    const char* want;
  } cases[] = {
      {"std::string_view f() [with auto Member = &ns::Svc::ListTag; std::string_view = x]",
       "ListTag"},
      {"std::string_view f() [Member = &ns::Svc::ListTag]", "ListTag"},
      {"std::string_view f() [with auto Member = &ns::Base<ns::Module<int>>::AddCateg]",
       "AddCateg"},
      {"no member here", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(contract::MemberNameIn(c.pretty), c.want) << c.pretty;
}

// Bound by the member's own name, the service found from its request's contract: the first
// bind registers that service alone, in declaration order, the rest of it unbound.
TEST(ContractRegistry, BindByMemberRegistersItsService) {
  Registry reg;
  FakeVideos videos;
  reg.Bind<&FakeVideos::VideoList>(videos);
  const std::vector<contract::Operation>& ops = reg.Operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].name, "/lr.contracttest.TestSrv/AddVideo");
  EXPECT_EQ(ops[1].name, "/lr.contracttest.TestSrv/VideoList");
  EXPECT_EQ(reg.UnboundMethods(), std::vector<std::string>{"lr.contracttest.TestSrv.AddVideo"});
  VideoListReq req;
  req.set_site_id(7);
  Result<contract::MessagePtr> list = contract::CallNow(ops[1].handler, Ctx(), req);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(dynamic_cast<const Reply&>(*list.value()).id(), 7);

  // An inherited member of a class template keeps its own name; the service is not added twice.
  DerivedVideos derived;
  reg.Bind<&DerivedVideos::AddVideo>(derived);
  EXPECT_EQ(reg.Operations().size(), 2u);
  EXPECT_TRUE(reg.UnboundMethods().empty());
  EXPECT_TRUE(contract::CallNow(reg.Operations()[0].handler, Ctx(), AddVideoReq()).ok());
}

TEST(ContractRegistryDeathTest, WrongBindingsStopStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FakeVideos videos;
  EXPECT_DEATH(Registry({"lr.contracttest.NoSuchSrv"}),
               "unknown service lr.contracttest.NoSuchSrv");
  EXPECT_DEATH(
      {
        Registry reg(kServices);
        reg.Bind("lr.contracttest.TestSrv.VideoList", videos, &FakeVideos::ListWithWrongRequest);
      },
      "handler of lr.contracttest.TestSrv.VideoList takes lr.contracttest.AddVideoReq");
  EXPECT_DEATH(
      {
        Registry reg(kServices);
        reg.Bind("lr.contracttest.TestSrv.Internal", videos, &FakeVideos::AddVideo);
      },
      "no routed method lr.contracttest.TestSrv.Internal");
  EXPECT_DEATH(
      {
        Registry reg(kServices);
        reg.Bind("lr.contracttest.TestSrv.AddVideo", videos, &FakeVideos::AddVideo);
        reg.Bind("lr.contracttest.TestSrv.AddVideo", videos, &FakeVideos::AddVideo);
      },
      "bound twice");
  EXPECT_DEATH(
      {
        Registry reg;
        reg.Bind<&FakeVideos::ListWithWrongRequest>(videos);
      },
      "no method ListWithWrongRequest in the services of ");
  // Rules that do not fit their field are refused when the contract is read, not when the
  // first request meets them.
  EXPECT_DEATH(Registry({"lr.contracttest.BadSrv"}), "BadRulesReq.n: rules do not fit");
}

}  // namespace
}  // namespace lr::contracttest
