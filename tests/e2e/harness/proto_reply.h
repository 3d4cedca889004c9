// Replies read into the contract's messages, for suites that check fields rather than bytes.
#pragma once

#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include "tests/e2e/harness/http_client.h"

namespace lr::e2e {

// The reply's body as M; a body that does not parse fails the test and gives an empty M.
template <class M>
M ParseReply(const HttpResponse& res) {
  M msg;
  auto st = google::protobuf::util::JsonStringToMessage(res.body, &msg);
  EXPECT_TRUE(st.ok()) << st.ToString() << ": " << res.body;
  return msg;
}

}  // namespace lr::e2e
