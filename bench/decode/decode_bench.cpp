// The cost of decoding a popularity report that lists many identifiers, in each codec: seconds
// for a body of about 2 MB, as a ratio to decoding the binary form of the same message (the
// baseline of the same run), and the time per byte at 2 MB against 0.5 MB, which stays near 1
// while decoding is linear in the body.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/app/app.pb.h"

namespace {

using ::api::duvevi_vovi::v1::app::UpdatePopularityReq;

struct Codec {
  const char* name;
  const char* content_type;
  std::string (*body)(int values);
};

std::string Items(const std::string& open, const std::string& item, const std::string& sep,
                  const std::string& close, int values) {
  std::string s = open;
  for (int i = 0; i < values; ++i) {
    if (i > 0) s += sep;
    s += item;
  }
  return s + close;
}

std::string Proto(int values) {
  UpdatePopularityReq m;
  m.set_module(1);
  m.mutable_resource_id_list()->Resize(values, 7);
  return m.SerializeAsString();
}
std::string Json(int values) {
  return Items(R"({"module":1,"resource_id_list":[)", "7", ",", "]}", values);
}
std::string Yaml(int values) {
  return Items("module: 1\nresource_id_list: [", "7", ",", "]\n", values);
}
std::string Xml(int values) {
  return Items("<UpdatePopularityReq><module>1</module>", "<resource_id_list>7</resource_id_list>",
               "", "</UpdatePopularityReq>", values);
}
std::string Form(int values) {
  return Items("module=1&", "resource_id_list=7", "&", "", values);
}

// The fastest of a few decodes, in seconds.
double Seconds(const Codec& c, const std::string& body) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    UpdatePopularityReq m;
    const auto start = std::chrono::steady_clock::now();
    const lr::Error err = lr::contract::DecodeBody(c.content_type, body, &m);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (err) {
      std::fprintf(stderr, "%s: %s\n", c.name, err.message().c_str());
      return -1;
    }
    best = std::min(best, s);
  }
  return best;
}

}  // namespace

int main() {
  const std::vector<Codec> codecs = {{"proto (baseline)", "application/proto", Proto},
                                     {"json", "application/json", Json},
                                     {"yaml", "application/yaml", Yaml},
                                     {"xml", "application/xml", Xml},
                                     {"form", "application/x-www-form-urlencoded", Form}};
  constexpr int kValues = 1000000;
  double baseline = 0;
  std::printf("%-18s %10s %10s %10s %12s\n", "decode", "body MB", "seconds", "ratio", "per byte x");
  for (const Codec& c : codecs) {
    const std::string body = c.body(kValues);
    const std::string quarter = c.body(kValues / 4);
    const double s = Seconds(c, body);
    const double q = Seconds(c, quarter);
    if (s < 0 || q < 0) return 1;
    if (baseline == 0) baseline = s;
    const double per_byte =
        (s / static_cast<double>(body.size())) / (q / static_cast<double>(quarter.size()));
    std::printf("%-18s %10.2f %10.4f %10.1f %12.2f\n", c.name,
                static_cast<double>(body.size()) / 1e6, s, s / baseline, per_byte);
  }
  return 0;
}
