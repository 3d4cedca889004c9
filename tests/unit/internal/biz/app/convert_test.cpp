// Rows into front-end messages: each field lands in its own place, and the few that do not
// travel stay out.
#include "internal/service/app/convert.h"

#include <gtest/gtest.h>

namespace lr::service::appconv {
namespace {

TEST(ConvertTest, TaxonomyRows) {
  model::Album album;
  album.id = 1, album.module = 2, album.name = "n", album.order = 3, album.status = 4;
  album.position = 5, album.price = "6.5", album.price_type = 7, album.site_id = 8;
  album.created_at = 9, album.updated_at = 10;
  app_api::Album a;
  Fill(album, &a);
  EXPECT_EQ(a.ShortDebugString(),
            "id: 1 module: 2 name: \"n\" order: 3 status: 4 position: 5 price: \"6.5\" "
            "price_type: 7 site_id: 8 created_at: 9 updated_at: 10");

  model::Types types;
  types.id = 1, types.module = 2, types.name = "t", types.order = 3, types.status = 4;
  types.categ_id = 5, types.categ_name = "kept back", types.site_id = 6, types.created_at = 7;
  types.updated_at = 8;
  app_api::Types t;
  Fill(types, &t);
  EXPECT_EQ(t.ShortDebugString(),
            "id: 1 module: 2 name: \"t\" order: 3 status: 4 categ_id: 5 site_id: 6 "
            "created_at: 7 updated_at: 8");

  model::VideoArea area;
  area.id = 1, area.name = "a", area.order = 2, area.site_id = 3, area.created_at = 4;
  area.updated_at = 5;
  app_api::Area ar;
  Fill(area, &ar);
  EXPECT_EQ(ar.ShortDebugString(),
            "id: 1 name: \"a\" order: 2 site_id: 3 created_at: 4 updated_at: 5");

  model::VideoOption option;
  option.id = 1, option.key = "year", option.value = "2024,2023", option.site_id = 2;
  option.created_at = 3, option.updated_at = 4;
  app_api::VideoOption o;
  Fill(option, &o);
  EXPECT_EQ(o.ShortDebugString(),
            "id: 1 key: \"year\" value: \"2024,2023\" site_id: 2 updated_at: 4 created_at: 3");
}

TEST(ConvertTest, PersonLeavesItsStoreFieldsBehind) {
  model::Person p;
  p.id = 1, p.name = "n", p.avatar = "a.png", p.avatar_type = 2, p.cover_vertical_type = 3;
  p.keywords = "k", p.popularity = 99, p.status = 1, p.site_id = 4;
  app_api::Person msg;
  Fill(p, &msg);
  EXPECT_EQ(msg.ShortDebugString(), "id: 1 name: \"n\" avatar: \"a.png\" status: 1 site_id: 4");
}

TEST(ConvertTest, ExtraWrapsInsteadOfOverflowing) {
  model::Extra e;
  e.module = (int64_t{1} << 32) + 3;  // the low 32 bits travel
  e.pop_compensated = 1;
  e.pop_total = INT64_MAX;
  e.pop_add_total = 1;
  app_api::Extra msg;
  Fill(e, &msg);
  EXPECT_EQ(msg.module(), 3);
  EXPECT_EQ(msg.pop_total(), INT64_MIN);
}

}  // namespace
}  // namespace lr::service::appconv
