// Builds test messages from JSON, by type name within the test contract.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/contract_test.pb.h"

namespace lr::contracttest {

inline std::unique_ptr<google::protobuf::Message> FromJson(const std::string& type,
                                                           const std::string& json) {
  namespace pb = google::protobuf;
  // Any message of the test contract pulls the file into the pool.
  (void)AddVideoReq::descriptor();
  const pb::Descriptor* d =
      pb::DescriptorPool::generated_pool()->FindMessageTypeByName("lr.contracttest." + type);
  EXPECT_NE(d, nullptr) << type;
  if (d == nullptr) return nullptr;
  std::unique_ptr<pb::Message> m(pb::MessageFactory::generated_factory()->GetPrototype(d)->New());
  auto st = pb::util::JsonStringToMessage(json, m.get());
  EXPECT_TRUE(st.ok()) << type << " " << json << ": " << st.message();
  return m;
}

inline std::string Repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

}  // namespace lr::contracttest
