// Feeds arbitrary input to the request decoders, then validates and writes back whatever they
// accept. The first byte picks the decoder; with 6 the Content-Type is the input's first line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/contract_fuzz.pb.h"
#include "internal/server/contract/operation.h"

namespace {

constexpr const char* kTypes[] = {"",
                                  "application/json",
                                  "application/x-www-form-urlencoded",
                                  "application/proto",
                                  "application/xml",
                                  "application/yaml"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  namespace c = lr::contract;
  const unsigned mode = data[0] % 7;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  lr::fuzz::FuzzReq msg;
  lr::Error err;
  if (mode == 0) {
    err = c::DecodeQuery(input, &msg);
  } else if (mode < 6) {
    err = c::DecodeBody(kTypes[mode], input, &msg);
  } else {
    const std::size_t nl = input.find('\n');
    err = c::DecodeBody(input.substr(0, nl),
                        nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1),
                        &msg);
  }
  if (err) {
    if (err.code() != 400 || err.reason() != "CODEC") std::abort();
    return 0;
  }
  lr::Error first = c::Validate(msg);
  const std::string all = c::ValidateAll(msg);
  // Validate reports a failure exactly when ValidateAll does, and it is the first of them.
  if (static_cast<bool>(first) != !all.empty()) std::abort();
  if (first && all.compare(0, first.message().size(), first.message()) != 0) std::abort();

  // Whatever was accepted is written as JSON that the JSON decoder takes back.
  const std::string json = c::PrintReply(msg);
  lr::fuzz::FuzzReq back;
  if (lr::Error e = c::DecodeBody("application/json", json, &back)) {
    std::fprintf(stderr, "reply JSON not readable: %s\n%s\n", e.message().c_str(), json.c_str());
    std::abort();
  }
  (void)c::PrintPlain(msg);
  // Proto, XML and YAML read back what they write. (A form may hold enumeration numbers
  // the type does not declare, which form decoding refuses by design.)
  for (const char* type : {"application/proto", "application/xml", "application/yaml"}) {
    const c::Encoded e = c::EncodeReply(type, msg);
    lr::fuzz::FuzzReq again;
    if (lr::Error e2 = c::DecodeBody(e.content_type, e.body, &again)) {
      std::fprintf(stderr, "%s reply not readable: %s\n%s\n", e.content_type.c_str(),
                   e2.message().c_str(), e.body.c_str());
      std::abort();
    }
  }
  return 0;
}
