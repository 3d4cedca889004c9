// The seed site the collection cases harvest from: two action films and one series.
#pragma once

#include "tests/support/fake_seed_site/fake_seed_site.h"

namespace lr::browser {

inline void OfferActionFilmsAndASeries(lr::testing::FakeSeedSite& seed) {
  seed.SetOverview({{"电影", "动作", "2"}, {"电视剧", "", "1"}});
  seed.SetFilms({
      {.id = "f1",
       .name = "疾风追击",
       .category = "电影",
       .sub_category = "动作",
       .update_time = "1765000000",
       .lines = {{"线路一", "/f1/index.m3u8"}}},
      {.id = "f2",
       .name = "孤城夜行",
       .category = "电影",
       .sub_category = "动作",
       .update_time = "1765000100",
       .lines = {{"线路一", "/f2/index.m3u8"}}},
      {.id = "f3",
       .name = "长街旧事",
       .category = "电视剧",
       .update_time = "1765000200",
       .lines = {{"线路一", "/f3/1.m3u8"}}},
  });
}

}  // namespace lr::browser
