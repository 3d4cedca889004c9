// A list request asks for every row when one of its limits is zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/server/contract/no_limit.h"
#include "lumenreel/v1/app/app.pb.h"
#include "tests/unit/internal/server/contract/test_messages.h"

namespace lr::contracttest {
namespace {

namespace app = ::api::duvevi_vovi::v1::app;

// Five of the six limits are fixed above zero and only the argument varies, so Recommend(0)
// differs from Recommend(12) in category_video_limit alone and a changed answer can come from no
// other field.
app::VideoRecommendReq Recommend(int32_t category_video_limit) {
  app::VideoRecommendReq r;
  r.set_site_id(1);
  r.set_latest_limit(12);
  r.set_hot_limit(12);
  r.set_category_limit(6);
  r.set_album_limit(4);
  r.set_category_video_limit(category_video_limit);
  r.set_album_video_limit(12);
  return r;
}

// Covers a message with one limit field, one with several, and one with none, which must not count
// as asking for everything.
TEST(ContractNoLimit, ZeroLimitAsksEveryRow) {
  VideoListReq page;
  page.set_limit(20);
  // Its limit is never set, and an unset integer field reads as 0.
  VideoListReq all;
  const Reply none;
  struct Case {
    const char* what;
    const contract::Message* msg;
    bool want;
  };
  const app::VideoRecommendReq recommend = Recommend(12), one_zero = Recommend(0);
  const std::vector<Case> cases = {
      {"a limit of 20", &page, false},
      {"a limit of 0", &all, true},
      {"every named limit set", &recommend, false},
      {"one of several limits zero", &one_zero, true},
      {"no limit field", &none, false},
  };
  for (const Case& c : cases) EXPECT_EQ(contract::AsksNoLimit(*c.msg), c.want) << c.what;
}

}  // namespace
}  // namespace lr::contracttest
