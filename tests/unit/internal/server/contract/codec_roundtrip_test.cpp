// Every codec reads back what it writes, for random messages of every type of the API and the
// test contract, and the readers agree on which values they take.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contract/contract_test.pb.h"
#include "internal/server/contract/operation.h"
#include "tests/unit/internal/server/contract/codec_views.h"
#include "tests/unit/internal/server/contract/random_message.h"
#include "tests/unit/support/message_text.h"

namespace lr::contracttest {
namespace {

namespace pb = google::protobuf;
using lr::testing::MessageText;

void AddTypes(const pb::Descriptor* d, std::vector<const pb::Descriptor*>* out) {
  if (d->options().map_entry()) return;
  out->push_back(d);
  for (int i = 0; i < d->nested_type_count(); ++i) AddTypes(d->nested_type(i), out);
}

// The message types of the API contracts linked into this binary, and of the test contract.
std::vector<const pb::Descriptor*> MessageTypes() {
  (void)Reply::descriptor();
  const auto* pool = pb::DescriptorPool::generated_pool();
  std::vector<std::string> files;
  pb::DescriptorPool::internal_generated_database()->FindAllFileNames(&files);
  std::sort(files.begin(), files.end());
  std::vector<const pb::Descriptor*> out;
  for (const std::string& name : files) {
    if (name.rfind("lumenreel/v1/", 0) != 0 && name != "contract/contract_test.proto") continue;
    const pb::FileDescriptor* file = pool->FindFileByName(name);
    for (int i = 0; file != nullptr && i < file->message_type_count(); ++i)
      AddTypes(file->message_type(i), &out);
  }
  return out;
}

std::unique_ptr<pb::Message> New(const pb::Descriptor* d) {
  return std::unique_ptr<pb::Message>(
      pb::MessageFactory::generated_factory()->GetPrototype(d)->New());
}

std::string Cut(const std::string& s) {
  return s.size() > 600 ? s.substr(0, 600) + "..." : s;
}

// Writes m with codec c, reads it back and compares with what c carries of m. Returns false
// (after a failure) when they differ.
bool RoundTrip(const RoundTripCodec& c, const pb::Message& m) {
  if (c.carrier == Carrier::kProto && HasBrokenUtf8(m)) return true;
  const std::string text = c.write(m);
  std::unique_ptr<pb::Message> back(m.New());
  const Error err = c.read(text, back.get());
  if (c.carrier == Carrier::kQuery && HasUndeclaredNumber(m)) {
    // A query string takes only the numbers an enumeration declares.
    if (err && err.message().ends_with(" is not a valid value")) return true;
    ADD_FAILURE() << "query " << m.GetDescriptor()->full_name()
                  << " takes an undeclared enumeration number: " << Cut(text) << " "
                  << err.message();
    return false;
  }
  std::unique_ptr<pb::Message> want(m.New());
  want->CopyFrom(m);
  CarriedForm(want.get(), c.carrier);
  if (!err && Canonical(*back) == Canonical(*want)) return true;
  ADD_FAILURE() << c.name << " " << m.GetDescriptor()->full_name()
                << (err ? "\nrefused: " + err.message() : std::string())
                << "\nwant: " << Cut(MessageText(*want)) << "\ngot:  " << Cut(MessageText(*back))
                << "\ntext: " << Cut(text);
  return false;
}

TEST(CodecRoundTrip, EveryCodecReadsBackWhatItWritesForEveryMessageType) {
  const std::vector<const pb::Descriptor*> types = MessageTypes();
  ASSERT_GT(types.size(), 100u);  // the API contracts are linked in
  RandomMessages random(20261218);
  int failures = 0;
  for (const pb::Descriptor* d : types) {
    for (int i = 0; i < 16 && failures < 10; ++i) {
      std::unique_ptr<pb::Message> m = New(d);
      random.Fill(m.get());
      for (const RoundTripCodec& c : RoundTripCodecs()) failures += RoundTrip(c, *m) ? 0 : 1;
    }
  }
}

// Hand-made messages with one edge each, so that a failure names its edge.
TEST(CodecRoundTrip, EdgeValuesReadBackInEveryCodec) {
  struct Case {
    const char* what;
    std::function<void(Reply*)> set;
  };
  const std::vector<Case> cases = {
      {"FLT_MAX", [](Reply* r) { r->set_score(FLT_MAX); }},
      {"-FLT_MAX", [](Reply* r) { r->set_score(-FLT_MAX); }},
      {"NaN", [](Reply* r) { r->set_score(NAN); }},
      {"-Infinity", [](Reply* r) { r->set_ratio(-INFINITY); }},
      {"denormal", [](Reply* r) { r->set_score(1e-45f); }},
      {"int64 bounds",
       [](Reply* r) {
         r->set_id(INT64_MIN);
         r->add_ids(INT64_MAX);
         r->set_big(UINT64_MAX);
       }},
      {"blank text", [](Reply* r) { r->mutable_ep()->set_name(" "); }},
      {"CR LF", [](Reply* r) { r->set_name("a\r\nb\rc"); }},
      {"non-characters", [](Reply* r) { r->set_name("\xEF\xBF\xBE|\xEF\xB7\x90|\xEF\xB7\xAF"); }},
      {"bytes", [](Reply* r) { r->set_data("NO"); }},
      {"map", [](Reply* r) { (*r->mutable_counts())["k [.]"] = 2; }},
      {"enum number the type lacks", [](Reply* r) { r->set_origin(static_cast<ResOrigin>(7)); }},
      {"map keys alike but for broken UTF-8",
       [](Reply* r) {
         (*r->mutable_counts())["k\xFF"] = 1;
         (*r->mutable_counts())["k\xFE"] = 2;
       }},
      {"list of messages",
       [](Reply* r) {
         r->add_eps();
         r->add_eps()->set_name("b");
         r->add_eps();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply m;
    c.set(&m);
    for (const RoundTripCodec& codec : RoundTripCodecs()) RoundTrip(codec, m);
  }
}

// One value given to each body reader in its own syntax: all take it, as the same value, or
// all refuse it. Query strings take the same, save enumeration numbers the type lacks.
TEST(CodecRoundTrip, ReadersAgreeOnWhatTheyTake) {
  struct Row {
    const char* field;
    const char* json;  // the value as JSON
    const char* text;  // as the other readers' plain text
    bool taken;
    bool query_taken;  // query strings take only the numbers an enumeration declares
  };
  const std::vector<Row> rows = {
      {"score", "3.4028235e+38", "3.4028235e+38", true, true},
      {"score", "-3.4028235e+38", "-3.4028235e+38", true, true},
      {"score", "3.5e+38", "3.5e+38", false, false},
      {"score", "1e-45", "1e-45", true, true},
      {"score", "\"NaN\"", "NaN", true, true},
      {"ratio", "\"-Infinity\"", "-Infinity", true, true},
      {"origin", "7", "7", true, false},
      {"origin", "-1", "-1", true, false},
      {"origin", "\"RES_ORIGIN_COLLECT\"", "RES_ORIGIN_COLLECT", true, true},
      {"origin", "\"RES_ORIGIN_NOPE\"", "RES_ORIGIN_NOPE", false, false},
      {"origin", "\"7x\"", "7x", false, false},
  };
  for (const Row& row : rows) {
    const std::string f = row.field;
    const std::string json = "{\"" + f + "\":" + row.json + "}";
    const std::string xml = "<Reply><" + f + ">" + row.text + "</" + f + "></Reply>";
    const std::string yaml = f + ": " + row.text + "\n";
    std::string form = f + "=";
    for (const char* c = row.text; *c != 0; ++c)
      form += *c == '+' ? std::string("%2B") : std::string(1, *c);
    struct Read {
      const char* name;
      Error err;
      Reply msg;
    };
    std::vector<Read> reads(5);
    reads[0].name = "JSON";
    reads[0].err = contract::DecodeBody("application/json", json, &reads[0].msg);
    reads[1].name = "XML";
    reads[1].err = contract::DecodeBody("application/xml", xml, &reads[1].msg);
    reads[2].name = "YAML";
    reads[2].err = contract::DecodeBody("application/yaml", yaml, &reads[2].msg);
    reads[3].name = "form";
    reads[3].err = contract::DecodeBody("application/x-www-form-urlencoded", form, &reads[3].msg);
    reads[4].name = "query";
    reads[4].err = contract::DecodeQuery(form, &reads[4].msg);
    for (const Read& r : reads) {
      const bool query = &r == &reads[4];
      EXPECT_EQ(!r.err, query ? row.query_taken : row.taken)
          << r.name << " " << f << "=" << row.text << ": " << r.err.message();
      if (query && !row.query_taken) continue;
      EXPECT_EQ(Canonical(r.msg), Canonical(reads[0].msg))
          << r.name << " " << f << "=" << row.text << ": " << MessageText(r.msg);
    }
  }
}

}  // namespace
}  // namespace lr::contracttest
