// What an Accept-Encoding header says about a coding: its own entry first, then "*", weights
// of 0 refuse, and entries that cannot be read say nothing.
#include <gtest/gtest.h>

#include "internal/server/http/reply/accept_encoding.h"

namespace lr::http {
namespace {

TEST(AcceptEncoding, WeighsACodingByItsEntryThenTheWildcard) {
  struct Case {
    const char* header;
    const char* coding;
    double weight;
  };
  const Case cases[] = {
      {"", "gzip", 0},
      {"gzip", "gzip", 1},
      {"gzip, deflate, br", "br", 1},
      {"deflate, br", "gzip", 0},
      {"GZip", "gzip", 1},
      {"x-gzip", "gzip", 1},
      {"gzip;q=0", "gzip", 0},
      {"gzip ; q=0.000, br", "gzip", 0},
      {"gzip;q=0.5", "gzip", 0.5},
      {"gzip;Q=0.25", "gzip", 0.25},
      {"br;q=1.0, gzip;q=0.001", "gzip", 0.001},
      {"*", "gzip", 1},
      {"*;q=0", "gzip", 0},
      {"*;q=0.3, identity", "gzip", 0.3},
      {"gzip;q=0, *", "gzip", 0},             // its own entry outweighs the wildcard
      {"*, gzip;q=0", "gzip", 0},             // whatever the order
      {"gzip;q=0.8, gzip;q=0", "gzip", 0.8},  // the first entry of a name counts
      {"gzip;q=2", "gzip", 0},                // no weight above 1
      {"gzip;q=1.5", "gzip", 0},
      {"gzip;q=0.1234", "gzip", 0},  // at most three decimals
      {"gzip;q=", "gzip", 0},
      {"gzip;q=abc, *;q=0.2", "gzip", 0.2},  // a malformed entry says nothing
      {" , ,gzip", "gzip", 1},
      {"identity", "gzip", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " / " + c.coding);
    EXPECT_DOUBLE_EQ(CodingWeight(c.header, c.coding), c.weight);
  }
}

}  // namespace
}  // namespace lr::http
