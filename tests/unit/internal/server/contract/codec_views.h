// What each codec can carry of a message: the message it reads back from what it wrote.
#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <string>
#include <vector>

#include "common/base/result.h"

namespace lr::contracttest {

enum class Carrier { kReply, kPlain, kXml, kYaml, kForm, kQuery, kProto };

struct RoundTripCodec {
  const char* name;
  Carrier carrier;
  std::function<std::string(const google::protobuf::Message&)> write;
  std::function<Error(const std::string&, google::protobuf::Message*)> read;
};

// Every codec: the reply JSON, the plain JSON, XML, YAML, form bodies, query strings and the
// proto wire format.
const std::vector<RoundTripCodec>& RoundTripCodecs();

// m as the codec carries it. Every text codec reads -0 as 0, as protobuf's JSON does, and writes
// broken UTF-8 as U+FFFD (and a map key that becomes another key once so, once, with its last
// value). XML 1.0 cannot hold the control characters but tab, line feed and CR, nor U+FFFE and
// U+FFFF: it writes U+FFFD. A form value that is empty means "not given": empty list items and map
// values, empty texts of fields with presence and embedded messages that hold nothing are not
// carried.
void CarriedForm(google::protobuf::Message* m, Carrier c);

// Whether an enumeration field of m holds a number its type does not declare, which query
// strings refuse.
bool HasUndeclaredNumber(const google::protobuf::Message& m);

// The wire format carries text fields as UTF-8 only.
bool HasBrokenUtf8(const google::protobuf::Message& m);

// The deterministic wire form, which tells -0 from 0 and compares NaN with itself.
std::string Canonical(const google::protobuf::Message& m);

}  // namespace lr::contracttest
