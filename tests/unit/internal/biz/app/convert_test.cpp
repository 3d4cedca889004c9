// Rows into front-end messages: each field lands in its own place, and the few that do not
// travel stay out.
#include "internal/service/app/convert.h"

#include <gtest/gtest.h>

namespace lr::service::appconv {
namespace {

TEST(ConvertTest, TaxonomyRows) {
  // Each numeric field gets a different value, so two fields swapped in the conversion change the
  // printed text. Comparing the complete text also catches a field that should not have been
  // filled.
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
  // The category name is set so that its absence from the expected text proves it is not copied.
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
  // Fields print in the order of their numbers in the message, which is why updated_at comes
  // before created_at here.
  EXPECT_EQ(o.ShortDebugString(),
            "id: 1 key: \"year\" value: \"2024,2023\" site_id: 2 updated_at: 4 created_at: 3");
}

TEST(ConvertTest, PersonLeavesItsStoreFieldsBehind) {
  model::Person p;
  // The avatar type, cover type, keywords and popularity are non-zero on purpose. Had they been
  // left at zero, their absence from the output would prove nothing.
  p.id = 1, p.name = "n", p.avatar = "a.png", p.avatar_type = 2, p.cover_vertical_type = 3;
  p.keywords = "k", p.popularity = 99, p.status = 1, p.site_id = 4;
  app_api::Person msg;
  Fill(p, &msg);
  EXPECT_EQ(msg.ShortDebugString(), "id: 1 name: \"n\" avatar: \"a.png\" status: 1 site_id: 4");
}

// With compensation on, star and score show the larger value and every count its sum; off,
// the row's own values. The day, week, month and people counts are not shown.
TEST(ConvertTest, ExtraShowsCompensationOnlyWhenOn) {
  model::Extra e;
  e.id = 1, e.res_id = 2, e.module = 3, e.created_at = 4, e.updated_at = 5;
  // The two pairs lean opposite ways: the star's larger value is the added 45, the score's is its
  // own 80. Always taking one side would fail one of them.
  e.pop_star = 30, e.pop_add_star = 45, e.pop_score = 80, e.pop_add_score = 60;
  // Hundreds plus small digits make each sum traceable: 100 + 1 gives 101 and 200 + 2 gives 202,
  // so a count paired with the wrong addition shows.
  e.pop_total = 100, e.pop_view = 200, e.pop_like = 300, e.pop_dislike = 400;
  e.pop_collection = 500, e.pop_share_count = 600, e.pop_people_count = 700;
  e.pop_add_total = 1, e.pop_add_view = 2, e.pop_add_like = 3, e.pop_add_dislike = 4;
  e.pop_add_collection = 5, e.pop_add_share_count = 6, e.pop_add_people_count = 7;
  e.pop_add_day = 8, e.pop_add_week = 9, e.pop_add_month = 10;
  // Compensation is on at 1 and off at 2, so the flag cannot be tested as a plain non-zero value.
  const struct {
    int32_t compensated;
    const char* shown;
  } cases[] = {
      {2,
       "id: 1 res_id: 2 module: 3 pop_star: 30 pop_score: 80 pop_total: 100 pop_view: 200 "
       "pop_like: 300 pop_dislike: 400 pop_collection: 500 pop_share_count: 600 created_at: 4 "
       "updated_at: 5"},
      {1,
       "id: 1 res_id: 2 module: 3 pop_star: 45 pop_score: 80 pop_total: 101 pop_view: 202 "
       "pop_like: 303 pop_dislike: 404 pop_collection: 505 pop_share_count: 606 created_at: 4 "
       "updated_at: 5"},
  };
  for (const auto& c : cases) {
    e.pop_compensated = c.compensated;
    // A fresh message for each case keeps values of the previous one from hiding a field that Fill
    // did not set.
    app_api::Extra msg;
    Fill(e, &msg);
    EXPECT_EQ(msg.ShortDebugString(), c.shown) << "compensated " << c.compensated;
  }
}

TEST(ConvertTest, ExtraWrapsInsteadOfOverflowing) {
  model::Extra e;
  // This is 4294967299, which does not fit 32 bits; dropping the high bits leaves 3.
  e.module = (int64_t{1} << 32) + 3;  // the low 32 bits travel
  // Without compensation the addition would not take place and the total would stay at INT64_MAX.
  e.pop_compensated = 1;
  e.pop_total = INT64_MAX;
  e.pop_add_total = 1;
  app_api::Extra msg;
  Fill(e, &msg);
  EXPECT_EQ(msg.module(), 3);
  // Signed overflow is undefined in C++, so the sum has to be formed with wrapping arithmetic.
  // INT64_MAX + 1 then comes out as INT64_MIN.
  EXPECT_EQ(msg.pop_total(), INT64_MIN);
}

}  // namespace
}  // namespace lr::service::appconv
