// The JSON writer: reply mode (every field, declaration order, 64-bit integers as strings,
// enumerations as numbers, null for absent messages) and plain mode (empty fields left out).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "tests/unit/internal/server/contract/test_messages.h"

namespace lr::contracttest {
namespace {

Reply Filled() {
  Reply r;
  r.set_name("a\"b\\c\n中<&>\x01");
  r.set_id(9007199254740993);
  r.set_count(-7);
  r.set_big(std::numeric_limits<uint64_t>::max());
  r.set_on(true);
  r.set_score(0.1f);
  r.set_ratio(2.5);
  r.set_origin(RES_ORIGIN_COLLECT);
  r.add_ids(1);
  r.add_ids(-2);
  r.add_tags("x");
  r.mutable_ep();  // present but empty
  r.add_eps()->set_order(3);
  (*r.mutable_counts())["b"] = 2;
  (*r.mutable_counts())["a"] = 1;
  r.set_data(std::string("\x00\xff", 2));
  r.set_pick_num(0);
  return r;
}

TEST(ContractPrinter, ReplyMode) {
  struct Case {
    const char* what;
    Reply msg;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"zero values are written, the unset oneof is not", Reply(),
       R"({"name":"","id":"0","count":0,"big":"0","on":false,"score":0,"ratio":0,"origin":0,)"
       R"("ids":[],"tags":[],"ep":null,"eps":[],"counts":{},"data":""})"},
      {"filled", Filled(),
       "{\"name\":\"a\\\"b\\\\c\\n中<&>\\u0001\",\"id\":\"9007199254740993\",\"count\":-7,"
       "\"big\":\"18446744073709551615\",\"on\":true,\"score\":0.1,\"ratio\":2.5,\"origin\":2,"
       "\"ids\":[\"1\",\"-2\"],\"tags\":[\"x\"],\"ep\":{\"name\":\"\",\"order\":0},"
       "\"eps\":[{\"name\":\"\",\"order\":3}],\"counts\":{\"a\":\"1\",\"b\":\"2\"},"
       "\"data\":\"AP8=\",\"pick_num\":0}"},
  };
  for (const Case& c : cases) EXPECT_EQ(contract::PrintReply(c.msg), c.json) << c.what;
}

// The consuming form writes the same text and leaves each written list entry empty, so a long
// reply is not held twice.
TEST(ContractPrinter, ConsumingWritesTheSameText) {
  Reply longer = Filled();
  for (int i = 0; i < 2000; ++i) {
    EpUrl* ep = longer.add_eps();
    ep->set_name(std::string(300, static_cast<char>('a' + i % 26)));
    ep->set_order(i);
  }
  const std::vector<Reply> cases = {Reply(), Filled(), longer};
  for (const Reply& msg : cases) {
    const std::string want = contract::PrintReply(msg);
    Reply taken = msg;
    EXPECT_TRUE(contract::PrintReplyConsuming(&taken) == want) << want.substr(0, 200);
    ASSERT_EQ(taken.eps_size(), msg.eps_size());
    for (const EpUrl& ep : taken.eps()) {
      EXPECT_TRUE(ep.name().empty());
      EXPECT_EQ(ep.order(), 0);
    }
  }
  // Another codec than JSON encodes the message as it is.
  Reply kept = longer;
  contract::Encoded proto = contract::EncodeReplyConsuming("application/proto", &kept);
  Reply decoded;
  ASSERT_TRUE(decoded.ParseFromString(proto.body));
  EXPECT_TRUE(contract::PrintReply(decoded) == contract::PrintReply(longer));
}

TEST(ContractPrinter, PlainMode) {
  EXPECT_EQ(contract::PrintPlain(Reply()), "{}");
  // 64-bit integers as numbers, "<", ">" and "&" escaped, a present empty message kept.
  EXPECT_EQ(contract::PrintPlain(Filled()),
            "{\"name\":\"a\\\"b\\\\c\\n中\\u003c\\u0026\\u003e\\u0001\",\"id\":9007199254740993,"
            "\"count\":-7,\"big\":18446744073709551615,\"on\":true,\"score\":0.1,\"ratio\":2.5,"
            "\"origin\":2,\"ids\":[1,-2],\"tags\":[\"x\"],\"ep\":{},\"eps\":[{\"order\":3}],"
            "\"counts\":{\"a\":1,\"b\":2},\"data\":\"AP8=\",\"pick_num\":0}");
}

TEST(ContractPrinter, NumberAndTextForms) {
  struct Case {
    double ratio;
    float score;
    std::string ratio_text, score_text;
  };
  const std::vector<Case> cases = {
      {100, 1.5f, "100", "1.5"},
      {1e21, 3.4e38f, "1e+21", "3.4e+38"},
      {1e20, 1e20f, "100000000000000000000", "100000000000000000000"},
      {1e-7, 1e-7f, "1e-7", "1e-7"},
      {0.000001, 0.000001f, "0.000001", "0.000001"},
      {0.1 + 0.2, 8.7f, "0.30000000000000004", "8.7"},
      {-0.0, -2.25f, "-0", "-2.25"},
      {std::nan(""), std::numeric_limits<float>::infinity(), "\"NaN\"", "\"Infinity\""},
  };
  for (const Case& c : cases) {
    Reply r;
    r.set_ratio(c.ratio);
    r.set_score(c.score);
    const std::string json = contract::PrintReply(r);
    EXPECT_NE(json.find("\"ratio\":" + c.ratio_text + ","), std::string::npos) << json;
    EXPECT_NE(json.find("\"score\":" + c.score_text + ","), std::string::npos) << json;
  }
  // Broken UTF-8 never reaches the client as such.
  Reply r;
  r.set_name("ok\xff\xe4\xb8");
  EXPECT_NE(contract::PrintReply(r).find("\"name\":\"ok\\ufffd\\ufffd\\ufffd\""),
            std::string::npos);
}

}  // namespace
}  // namespace lr::contracttest
