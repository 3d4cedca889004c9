// One HTTP exchange against the shared fake peer: what goes out, what comes back, and which
// outcomes count as no response at all. The fake's own scripting is exercised on the way.
#include "internal/util/httpc/exchange.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/fake_http/fake_http_server.h"

namespace lr::httpc {
namespace {

using lr::testing::FakeHttpServer;
using lr::testing::Reply;
using namespace std::chrono_literals;

TEST(ExchangeTest, APostCarriesOnlyItsOwnHeadersAndTheReplyComesBackWhole) {
  FakeHttpServer peer;
  // The reply is scripted for the path alone; the query sent below does not stop it from matching,
  // and the recorded target still includes it.
  peer.On("POST", "/v1/x", Reply(201, R"({"ok":true})").WithHeader("X-Trace", "t1"));
  auto res = Exchange(PostJson(peer.Address() + "/v1/x?a=1", R"({"n":1})", 5s));
  // Fatal, since the lines below reach into the response, which exists only on success.
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->status, 201);
  EXPECT_EQ(res->body, R"({"ok":true})");
  EXPECT_FALSE(res->read_error);

  auto got = peer.Requests("POST", "/v1/x");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].target, "/v1/x?a=1");
  EXPECT_EQ(got[0].Query(), "a=1");
  EXPECT_EQ(got[0].body, R"({"n":1})");
  EXPECT_EQ(got[0].Header("Content-Type"), "application/json");
  // Names are recorded in lower case. Anything the HTTP client would add by itself, such as a user
  // agent or an accept header, fails here.
  for (const auto& [name, value] : got[0].headers) {
    EXPECT_TRUE(name == "host" || name == "content-type" || name == "content-length")
        << name << ": " << value;
  }
}

TEST(ExchangeTest, AnyStatusIsAResponseAndHeadReadsNoBody) {
  FakeHttpServer peer;
  // Once the sequence is used up its last reply repeats, which is why three requests are expected
  // to see 500, 403 and 403.
  peer.OnSequence("GET", "/s", {Reply(500, "first"), Reply(403, "then")});
  const std::pair<long, std::string> want[] = {{500, "first"}, {403, "then"}, {403, "then"}};
  for (const auto& [status, body] : want) {
    Request get;
    get.url = peer.Address() + "/s";
    auto res = Exchange(get);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->status, status);
    EXPECT_EQ(res->body, body);
  }
  Request head;
  head.method = "HEAD";
  // The address has no path, and the request is recorded under "/".
  head.url = peer.Address();
  auto probe = Exchange(head);
  ASSERT_TRUE(probe.ok()) << probe.error().message();
  EXPECT_EQ(probe->status, 404);  // nothing scripted
  EXPECT_EQ(peer.Requests("HEAD", "/").size(), 1u);
}

TEST(ExchangeTest, NoResponseIsAFailure) {
  FakeHttpServer held;
  // Nothing in this test releases the reply, so an exchange that waits for it ends only by its
  // time-out or by being cancelled.
  held.On("GET", "/held", Reply(200, "late").Held());
  lr::testing::SilentListener silent;
  // Already true when the exchange starts, so this covers a cancellation made beforehand and not
  // one that arrives midway.
  std::atomic<bool> cancelled{true};
  struct Case {
    const char* what;
    std::string url;
    std::chrono::milliseconds timeout;
    const std::atomic<bool>* cancel;
  } cases[] = {
      {"refused", lr::testing::ClosedPortAddress() + "/x", 5000ms, nullptr},
      {"silent past the time-out", silent.Address() + "/x", 300ms, nullptr},
      {"held past the time-out", held.Address() + "/held", 300ms, nullptr},
      {"cancelled", held.Address() + "/held", 5000ms, &cancelled},
      {"no host", "/v1/cms_server/connect", 5000ms, nullptr},
      {"another protocol", "file:///etc/hostname", 5000ms, nullptr},
  };
  for (const Case& c : cases) {
    Request get;
    get.url = c.url;
    get.timeout = c.timeout;
    get.cancel = c.cancel;
    auto res = Exchange(get);
    ASSERT_FALSE(res.ok()) << c.what;
    EXPECT_NE(res.error().message().find("GET \"" + c.url + "\": "), std::string::npos)
        << res.error().message();
  }
  // The held exchange reached the peer; the cancelled one may end before it connects.
  EXPECT_GE(held.Requests("GET", "/held").size(), 1u);
}

TEST(FakeHttpServerTest, AHeldReplyGoesOnceReleasedAndWaitsHaveDeadlines) {
  FakeHttpServer peer;
  peer.On("GET", "/held", Reply(200, "released").Held());
  // No request has been sent yet, so the wait has to give up after its 10 ms and return false.
  EXPECT_FALSE(peer.WaitForRequests("GET", "/held", 1, 10ms));
  // Exchange blocks until the reply arrives, so it needs a thread of its own while this one
  // releases the reply.
  std::thread client([&] {
    Request get;
    get.url = peer.Address() + "/held";
    auto res = Exchange(get);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->body, "released");
  });
  // Waiting first makes sure that the request really is being held when Release is called.
  ASSERT_TRUE(peer.WaitForRequests("GET", "/held", 1));
  peer.Release();
  // The thread uses the peer by reference, so it must end before the peer is destroyed.
  client.join();
}

TEST(ExchangeTest, RedirectsAndBodyCapApplyOnlyWhenAsked) {
  FakeHttpServer peer;
  peer.On("GET", "/a", Reply(302).WithHeader("Location", "/b"));
  peer.On("GET", "/b", Reply(200, "0123456789"));
  struct Case {
    const char* what;
    long redirects;
    size_t cap;
    long status;
    bool read_error;
  };
  // A cap of 0 means no limit. The body behind the redirect is 10 bytes long: a cap of 10 lets it
  // through, while 9 sets read_error yet still gives a response with status 200.
  const Case cases[] = {
      {"no redirects by default", 0, 0, 302, false},
      {"followed when allowed", 10, 0, 200, false},
      {"body at the cap", 10, 10, 200, false},
      {"body over the cap", 10, 9, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Request req;
    req.url = peer.Address() + "/a";
    req.timeout = 5s;
    req.max_redirects = c.redirects;
    req.max_body = c.cap;
    auto res = Exchange(req);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(static_cast<bool>(res->read_error), c.read_error);
  }
}

// The ranges a guarded exchange refuses, judged on the address itself.
TEST(SpecialAddressTest, NamesLinkLocalUnspecifiedAndMulticastAddressesOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"169.254.169.254", "link-local"},
      {"169.254.0.1", "link-local"},
      {"0.0.0.0", "unspecified"},
      {"0.1.2.3", "unspecified"},
      {"224.0.0.1", "multicast"},
      {"239.255.255.250", "multicast"},
      {"::", "unspecified"},
      {"fe80::1", "link-local"},
      {"febf::1", "link-local"},
      {"ff02::1", "multicast"},
      {"::ffff:169.254.169.254", "link-local"},
      {"::ffff:0.0.0.0", "unspecified"},
      {"::ffff:224.0.0.1", "multicast"},
      // Loopback, private networks and the rest stay open.
      {"127.0.0.1", ""},
      {"10.1.2.3", ""},
      {"192.168.1.1", ""},
      {"172.16.0.1", ""},
      {"169.253.255.255", ""},
      {"223.255.255.255", ""},
      {"::1", ""},
      {"fec0::1", ""},
      {"::ffff:127.0.0.1", ""},
      {"2001:db8::1", ""},
  };
  for (const auto& [text, kind] : cases) {
    SCOPED_TRACE(text);
    sockaddr_storage ss{};
    // inet_pton returns 1 only for text it can parse, so IPv6 text falls through to the second
    // attempt. The mapped "::ffff:" forms therefore stay IPv6 addresses. The family is set by
    // hand, as inet_pton fills in only the address bytes.
    if (inet_pton(AF_INET, text, &reinterpret_cast<sockaddr_in*>(&ss)->sin_addr) == 1) {
      ss.ss_family = AF_INET;
    } else {
      ASSERT_EQ(inet_pton(AF_INET6, text, &reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr), 1);
      ss.ss_family = AF_INET6;
    }
    EXPECT_EQ(SpecialAddressKind(reinterpret_cast<const sockaddr*>(&ss)), kind);
  }
}

// Every refusal comes from the check on the address about to be connected to, before any
// connection: the addresses that reach this machine show that nothing arrived.
TEST(ExchangeTest, AGuardedExchangeRefusesSpecialAddressesBeforeConnecting) {
  FakeHttpServer peer;
  peer.On("GET", "/ok", Reply(200, "fine"));
  peer.On("GET", "/away", Reply(302).WithHeader("Location", "http://169.254.169.254/latest"));
  const std::string port = std::to_string(peer.Port());
  const std::pair<std::string, std::string> cases[] = {
      {"http://0.0.0.0:" + port + "/ok", "0.0.0.0"},
      {"http://[::]:" + port + "/ok", "::"},
      {"http://169.254.169.254/latest", "169.254.169.254"},
      {"http://2852039166/", "169.254.169.254"},
      {"http://x@169.254.169.254/", "169.254.169.254"},
      {"http://[fe80::1]/", "fe80::1"},
      {"http://224.0.0.1/", "224.0.0.1"},
      {"http://[::ffff:169.254.169.254]/", "::ffff:169.254.169.254"},
      // A redirect's connection is checked like the first one.
      {peer.Address() + "/away", "169.254.169.254"},
  };
  for (const auto& [url, refused] : cases) {
    SCOPED_TRACE(url);
    Request get;
    get.url = url;
    get.timeout = 5s;
    // Redirects have to be followed here, or the "/away" row would end with its 302 and the second
    // address would not be tried.
    get.max_redirects = 3;
    get.refuse_special_addresses = true;
    auto res = Exchange(get);
    ASSERT_FALSE(res.ok()) << res->status;
    // RefusedAddress takes the refused address out of the error, which tells a refusal from an
    // ordinary network failure.
    EXPECT_EQ(RefusedAddress(res.error()), refused) << res.error().message();
    EXPECT_NE(res.error().message().find(refused), std::string::npos) << res.error().message();
  }
  EXPECT_TRUE(peer.Requests("GET", "/ok").empty());

  // Loopback answers as before, and other failures are no refusal.
  Request ok;
  ok.url = peer.Address() + "/ok";
  ok.refuse_special_addresses = true;
  auto res = Exchange(ok);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->body, "fine");
  // The guard is still on, but a closed port on this machine is a plain connection failure, so no
  // refused address is reported.
  ok.url = lr::testing::ClosedPortAddress() + "/x";
  auto closed = Exchange(ok);
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(RefusedAddress(closed.error()), "");
}

}  // namespace
}  // namespace lr::httpc
