// The atlas list costs the same number of statements whatever the page size: the album links
// of the whole page are read at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/biz/chaptered_items.h"
#include "internal/biz/chaptered_usecase.h"
#include "internal/data/sql_album_repo.h"
#include "internal/data/sql_picture_repo.h"
#include "internal/service/picture_service.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Guards against a read per row in the atlas list. Twenty atlases are seeded, each linked to one
// album, and the service is asked for a page of two and then of twenty through two repositories
// that share one traced handle. The statements collected for the two pages are counted and must be
// equal, while the rows returned are checked for their album so that a cheap page is also a full
// one.
class PictureListCostTest : public CatalogueFixture {};

TEST_P(PictureListCostTest, PageOfTwentyCostsWhatAPageOfTwoCosts) {
  for (int64_t id = 1; id <= 20; ++id) {
    model::Picture p;
    p.id = id;
    p.name = "p" + std::to_string(id);
    p.site_id = 1;
    p.status = 1;
    p.price_type = 1;
    p.updated_at = id;
    Add(p);
    model::AlbumCollection l;
    // Spreads the atlases over albums 100 to 102: id 5 goes to 100 + 5 % 3 = 102, which the
    // response check works out again.
    l.album_id = 100 + id % 3;
    l.album_name = "a" + std::to_string(id % 3);
    l.res_id = id;
    l.module = 2;
    l.site_id = 1;
    Add(l);
  }
  std::vector<std::string> lines;
  auto traced = Traced(&lines);
  ASSERT_TRUE(traced);
  biz::ChapteredUseCaseDeps deps;
  deps.items = biz::NewPictureItems(data::NewPictureRepo(traced));
  deps.album_repo = data::NewAlbumRepo(traced);
  const service::PictureSrvService service(
      std::make_shared<const biz::ChapteredUseCase>(biz::kPictureChaptered, std::move(deps)));

  std::vector<size_t> costs;
  for (int limit : {2, 20}) {
    // Without this the second count would include the first page's statements.
    lines.clear();
    service::picture_api::PictureListReq req;
    req.set_site_id(1);
    req.set_limit(limit);
    auto res = service.PictureList(Ctx(), req);
    ASSERT_TRUE(res.ok()) << res.error().message();
    ASSERT_EQ(res->pictures_size(), limit);
    for (const auto& p : res->pictures()) {
      ASSERT_EQ(p.picture_album_size(), 1) << p.picture_id();
      EXPECT_EQ(p.picture_album(0).album_id(), 100 + p.picture_id() % 3);
    }
    costs.push_back(lines.size());
  }
  EXPECT_EQ(costs[0], costs[1]) << "page read, count and one album read";
  EXPECT_LE(costs[1], 3u);
}

LR_ENGINE_SUITE(PictureListCostTest);

}  // namespace
}  // namespace lr::cataloguetest
