// The album repository on every engine: positions within a site and module (adds, moves,
// deletes), edits with their name copies, counts and popularity, and the members of an album
// (adds checked before any write, removals, moves and the complete album set of an item).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/data/sql_album_repo.h"
#include "internal/repo/not_found.h"
#include "internal/util/sqlutil/unique_err.h"
#include "tests/unit/internal/biz/taxonomy/taxonomy_fixture.h"

namespace lr::taxonomytest {
namespace {

// Albums are created through the repository and positions are then read straight from the tables,
// so the expected numbers describe stored rows and not the order of a list. UpdateAlbum has two
// paths that the tests keep apart: with an order set it moves the album and ignores the other
// columns, without one it writes the columns and leaves the position. Albums are numbered from 1
// within a site and module, members from 1 within their album. Links hold copies of the album's
// and the item's names, so edits and adds are checked there as well.
class AlbumRepoTest : public TaxonomyFixture {
 protected:
  void SetUp() override {
    TaxonomyFixture::SetUp();
    // The base may have skipped or failed and still return here; data_ is not to be used then.
    if (IsSkipped() || HasFatalFailure()) return;
    albums_ = data::NewAlbumRepo(data_);
  }

  static model::Album Row(const std::string& name, int32_t module = 1, int64_t site = kSite) {
    model::Album row;
    row.module = module;
    row.name = name;
    row.status = 1;
    row.position = 3;
    row.price = "[10,20]";
    row.price_type = 2;
    row.site_id = site;
    return row;
  }
  // An album added through the repository; its id.
  int64_t Add(const std::string& name, int32_t module = 1, int64_t site = kSite) {
    Error err = albums_->AddAlbum(Ctx(), Row(name, module, site));
    EXPECT_FALSE(err) << err.message();
    return Int(
        "SELECT f_id FROM t_album WHERE f_name = ? AND f_module = ? AND f_site_id = ? AND "
        "f_deleted_at = 0",
        {db::Value(name), db::Value(int64_t{module}), db::Value(site)});
  }
  // Reads deleted albums too, as there is no filter on the deletion time.
  int64_t OrderOf(int64_t id) {
    return Int("SELECT f_order FROM t_album WHERE f_id = ?", {db::Value(id)});
  }
  // The result follows the order of the ids passed in, so entry i is the position of ids[i], not
  // the album at position i.
  std::vector<int64_t> Orders(const std::vector<int64_t>& ids) {
    std::vector<int64_t> out;
    for (int64_t id : ids) out.push_back(OrderOf(id));
    return out;
  }
  // Albums "1".."n" of the site's videos, at positions 1..n.
  std::vector<int64_t> AddMany(int n) {
    std::vector<int64_t> ids;
    // The name records the starting position, which lets the move test tell that a moved album
    // kept its own name.
    for (int i = 1; i <= n; ++i) ids.push_back(Add(std::to_string(i)));
    return ids;
  }
  // Carries a different name on purpose: if a move wrote more than positions, the stored name
  // would become this one.
  Error Move(int64_t id, int64_t order, int32_t module = 1) {
    model::Album row = Row("moved name", module);
    row.id = id;
    row.order = order;
    return albums_->UpdateAlbum(Ctx(), row);
  }

  // The members' positions, by item.
  int64_t MemberOrder(int64_t album, int64_t item) {
    // Gives 0 when the item has no live link in the album; real positions start at 1.
    return Int(
        "SELECT f_res_order FROM t_album_collection WHERE f_album_id = ? AND f_res_id = ? AND "
        "f_deleted_at = 0",
        {db::Value(album), db::Value(item)});
  }
  int64_t Members(int64_t album) {
    return Int("SELECT COUNT(*) FROM t_album_collection WHERE f_album_id = ? AND f_deleted_at = 0",
               {db::Value(album)});
  }
  int64_t Video(const std::string& name = "v", int64_t site = kSite, int32_t status = 1) {
    return AddItem({.module = 1, .status = status, .site_id = site, .name = name});
  }
  Error Link(int64_t album, std::vector<int64_t> items) {
    return albums_->AlbumAddRes(Ctx(), {.album_id = album, .res_ids = std::move(items)});
  }

  std::shared_ptr<repo::AlbumRepo> albums_;
};

TEST_P(AlbumRepoTest, NewAlbumsGoLastInTheirSiteAndModule) {
  EXPECT_EQ(OrderOf(Add("a")), 1);
  EXPECT_EQ(OrderOf(Add("b")), 2);
  // A module numbers its albums separately, so the first atlas album starts at 1 beside two video
  // albums.
  EXPECT_EQ(OrderOf(Add("atlas", 2)), 1);
  EXPECT_EQ(OrderOf(Add("elsewhere", 1, kSite + 1)), 1);

  // After deleting the album at 3 of 5 the positions keep their gap and the next one is 6.
  const int64_t c = Add("c"), d = Add("d"), e = Add("e");
  // 987654 names no album and does not make the delete fail.
  ASSERT_FALSE(albums_->DeleteAlbum(Ctx(), {c, 987654}));
  EXPECT_EQ(Orders({d, e}), (std::vector<int64_t>{4, 5}));
  // The highest position is 5, so the next is 6; counting the four live albums would give 5, which
  // is taken.
  EXPECT_EQ(OrderOf(Add("f")), 6);

  // The other columns as given.
  const int64_t a = Int("SELECT f_id FROM t_album WHERE f_name = 'a'");
  EXPECT_EQ(Text("SELECT f_price FROM t_album WHERE f_id = ?", {db::Value(a)}), "[10,20]");
  // Packs three columns into one number: position 3 + price type 2 * 10 + status 1 * 100 = 123, so
  // a swap between them would show.
  EXPECT_EQ(
      Int("SELECT f_position + f_price_type * 10 + f_status * 100 FROM t_album WHERE f_id = ?",
          {db::Value(a)}),
      123);
}

TEST_P(AlbumRepoTest, NamesAreUniqueAmongTheLiveAlbumsOfASiteAndModule) {
  const int64_t first = Add("同名");
  Error clash = albums_->AddAlbum(Ctx(), Row("同名"));
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();
  EXPECT_FALSE(albums_->AddAlbum(Ctx(), Row("同名", 2)));
  EXPECT_FALSE(albums_->AddAlbum(Ctx(), Row("同名", 1, kSite + 1)));

  // An edit to a taken name is refused too and writes nothing.
  const int64_t other = Add("别名");
  // Row sets no order, so this goes down the path that writes the columns and meets the taken
  // name.
  model::Album edit = Row("同名");
  edit.id = other;
  Error refused = albums_->UpdateAlbum(Ctx(), edit);
  EXPECT_TRUE(util::IsUniqueErr(refused)) << refused.message();
  EXPECT_EQ(Text("SELECT f_name FROM t_album WHERE f_id = ?", {db::Value(other)}), "别名");

  ASSERT_FALSE(albums_->DeleteAlbum(Ctx(), {first}));
  EXPECT_FALSE(albums_->AddAlbum(Ctx(), Row("同名")));
}

TEST_P(AlbumRepoTest, MovesShiftTheAlbumsBetweenTheTwoPlaces) {
  struct Case {
    const char* name;
    int at;  // the album at this position moves
    int64_t to;
    // Listed by album, not by place. In "2 to 5" album 2 lands on 5 and albums 3, 4 and 5 step
    // down to 2, 3 and 4; in "5 to 2" albums 2 to 4 step up. A target of 99 ends at 6, the last
    // place in use.
    std::vector<int64_t> orders;  // of the albums 1..6 afterwards
  };
  const std::vector<Case> cases = {
      {"2 to 5", 2, 5, {1, 5, 2, 3, 4, 6}},
      {"5 to 2", 5, 2, {1, 3, 4, 5, 2, 6}},
      {"2 to 99", 2, 99, {1, 6, 2, 3, 4, 5}},
      {"6 to 99", 6, 99, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the rows outright, so names are free and positions start at 1 again for the next
    // case.
    Exec("DELETE FROM t_album");
    const std::vector<int64_t> ids = AddMany(6);
    const int64_t atlas = Add("atlas", 2);  // the same site's atlas albums are another scope
    // Positions count from 1 and the vector from 0.
    ASSERT_FALSE(Move(ids[c.at - 1], c.to));
    EXPECT_EQ(Orders(ids), c.orders);
    EXPECT_EQ(OrderOf(atlas), 1);
    // A move writes positions only.
    EXPECT_EQ(Text("SELECT f_name FROM t_album WHERE f_id = ?", {db::Value(ids[c.at - 1])}),
              std::to_string(c.at));
  }
}

TEST_P(AlbumRepoTest, AMoveToTheOwnPlaceWritesNothing) {
  const std::vector<int64_t> ids = AddMany(3);
  // A marker value: a write that stamps its row would replace the 7.
  Exec("UPDATE t_album SET f_updated_at = 7");
  ASSERT_FALSE(Move(ids[1], 2));
  EXPECT_EQ(Text("SELECT f_name FROM t_album WHERE f_id = ?", {db::Value(ids[1])}), "2");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_album WHERE f_updated_at <> 7"), 0);

  // A move has to know the present position, so an unknown id is an error here, while an edit of
  // an unknown id succeeds.
  Error missing = Move(123456789, 2);
  EXPECT_TRUE(repo::IsNotFound(missing)) << missing.message();
}

TEST_P(AlbumRepoTest, AnEditWritesItsFiveColumnsAndTheLinksFollowTheName) {
  const int64_t id = Add("旧名");
  const int64_t v = Video();
  ASSERT_FALSE(Link(id, {v}));

  // Starts from a blank model and not from Row, so position, price type and status are zero and
  // must overwrite the stored 3, 2 and 1.
  model::Album edit;
  edit.id = id;
  edit.module = 1;
  edit.name = "新名";
  edit.price = "null";
  edit.site_id = 999;  // never written
  ASSERT_FALSE(albums_->UpdateAlbum(Ctx(), edit));
  auto row = Rows(
      "SELECT f_name, f_position, f_price, f_price_type, f_status, f_order, f_site_id "
      "FROM t_album WHERE f_id = ?",
      {db::Value(id)});
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(std::get<std::string>(row[0][0]), "新名");
  EXPECT_EQ(Int("SELECT f_position + f_price_type + f_status FROM t_album WHERE f_id = ?",
                {db::Value(id)}),
            0);  // zeros are written
  EXPECT_EQ(Text("SELECT f_price FROM t_album WHERE f_id = ?", {db::Value(id)}), "null");
  // The order left unset in the edit is not written as 0.
  EXPECT_EQ(OrderOf(id), 1);
  EXPECT_EQ(Int("SELECT f_site_id FROM t_album WHERE f_id = ?", {db::Value(id)}), kSite);

  auto links = albums_->GetResAlbum(Ctx(), v);
  ASSERT_TRUE(links.ok());
  ASSERT_EQ(links->size(), 1u);
  // The link holds its own copy of the album's name, which the edit has to update as well.
  EXPECT_EQ((*links)[0].album_name, "新名");

  // An edit of an unknown id succeeds and writes nothing.
  edit.id = 42;
  EXPECT_FALSE(albums_->UpdateAlbum(Ctx(), edit));
}

TEST_P(AlbumRepoTest, ListsCountsAndPopularity) {
  const int64_t a = Add("夏日");
  const int64_t b = Add("冬日");
  Add("夏日atlas", 2);
  const int64_t off = Add("夏夜");
  Exec("UPDATE t_album SET f_status = 2 WHERE f_id = ?", {db::Value(off)});

  // Keeps the order of the list, which the expectations below compare; a failed read is reported
  // here and gives no ids.
  auto ids = [&](const repo::GetAlbumCmd& cmd) {
    std::vector<int64_t> out;
    auto rows = albums_->GetAlbumList(Ctx(), cmd);
    EXPECT_TRUE(rows.ok());
    if (rows.ok()) {
      for (const auto& r : *rows) out.push_back(r.id);
    }
    return out;
  };
  // Highest position first: the three video albums were added as a, b, off. The atlas album is
  // left out by its module, and without a status the disabled one is included.
  EXPECT_EQ(ids({.site_id = kSite, .module = 1}), (std::vector<int64_t>{off, b, a}));
  EXPECT_EQ(ids({.album_status = 1, .site_id = kSite, .module = 1}), (std::vector<int64_t>{b, a}));
  // The keyword matches inside the name: both 夏日 and 冬日 contain it, 夏夜 does not, and the atlas
  // album that does belongs to another module.
  EXPECT_EQ(ids({.album_keyword = "日", .site_id = kSite, .module = 1}),
            (std::vector<int64_t>{b, a}));
  // With the id alone given, the unset site and module do not narrow the list to nothing.
  EXPECT_EQ(ids({.album_id = a}), (std::vector<int64_t>{a}));

  const int64_t on1 = Video("on1"), on2 = Video("on2"), disabled = Video("off", kSite, 2);
  Exec("UPDATE t_video SET f_popularity = 10 WHERE f_id = ?", {db::Value(on1)});
  Exec("UPDATE t_video SET f_popularity = 5 WHERE f_id = ?", {db::Value(on2)});
  // Large enough that counting the disabled video would be obvious: 1015 instead of 15.
  Exec("UPDATE t_video SET f_popularity = 1000 WHERE f_id = ?", {db::Value(disabled)});
  ASSERT_FALSE(Link(a, {on1, on2, disabled}));

  auto pop = albums_->GetAlbumPopularity(Ctx(), a);
  ASSERT_TRUE(pop.ok()) << pop.error().message();
  EXPECT_EQ(*pop, 15);  // enabled items only
  auto none = albums_->GetAlbumPopularity(Ctx(), b);
  ASSERT_TRUE(none.ok());
  // An album without members answers 0 and no error.
  EXPECT_EQ(*none, 0);
  auto count = albums_->GetAlbumResCount(Ctx(), a);
  ASSERT_TRUE(count.ok());
  // Unlike popularity, the count includes the disabled video.
  EXPECT_EQ(*count, 3);

  // A removed member counts no more.
  ASSERT_FALSE(albums_->AlbumDelRes(Ctx(), {.album_id = a, .res_ids = {on1, 555}}));
  // Without the first video 5 is left; 555 was no member and is ignored.
  EXPECT_EQ(*albums_->GetAlbumPopularity(Ctx(), a), 5);
  EXPECT_EQ(*albums_->GetAlbumResCount(Ctx(), a), 2);
}

TEST_P(AlbumRepoTest, DeletingAnAlbumTakesItsLinks) {
  const int64_t a = Add("a"), b = Add("b");
  const int64_t v = Video();
  ASSERT_FALSE(Link(a, {v}));
  // The same video sits in both albums, so a delete that went by item would also empty the other
  // one.
  ASSERT_FALSE(Link(b, {v}));
  ASSERT_FALSE(albums_->DeleteAlbum(Ctx(), {a}));
  EXPECT_EQ(Members(a), 0);
  EXPECT_EQ(Members(b), 1);
  EXPECT_TRUE(repo::IsNotFound(albums_->GetAlbum(Ctx(), a).error()));
}

TEST_P(AlbumRepoTest, NewMembersGoLastAndMembersAreLinkedOnce) {
  const int64_t album = Add("album");
  const int64_t x = Video("x"), y = Video("y"), z = Video("z"), a = Video("a"), b = Video("b");
  ASSERT_FALSE(Link(album, {x, y, z}));
  // An existing member and a repeated id are skipped; the others continue at the end.
  ASSERT_FALSE(Link(album, {a, y, b, a}));
  // The list was a, y, b, a: the skipped y and the second a use up no position, so the new members
  // get 4 and 5.
  EXPECT_EQ(MemberOrder(album, a), 4);
  EXPECT_EQ(MemberOrder(album, b), 5);
  EXPECT_EQ(MemberOrder(album, y), 2);
  EXPECT_EQ(Members(album), 5);
  EXPECT_EQ(Text("SELECT f_res_name FROM t_album_collection WHERE f_res_id = ?", {db::Value(b)}),
            "b");

  // A removal leaves a gap; the next member still goes after the highest.
  ASSERT_FALSE(albums_->AlbumDelRes(Ctx(), {.album_id = album, .res_ids = {y}}));
  const int64_t c = Video("c");
  ASSERT_FALSE(Link(album, {c}));
  // Four members are left but the highest position is 5. Numbering by count would give 5 again and
  // collide with b.
  EXPECT_EQ(MemberOrder(album, c), 6);
  EXPECT_EQ(MemberOrder(album, z), 3);
}

TEST_P(AlbumRepoTest, AnAddWithOneBadItemLinksNothing) {
  const int64_t album = Add("album");
  // Stands first in each case, so an add that wrote links one by one would already have linked it
  // when the bad item turned up.
  const int64_t good = Video("good");
  const int64_t foreign = Video("foreign", kSite + 1);
  // Its id is looked up among the videos because the album is a video album, hence not found and
  // no complaint about the module.
  const int64_t atlas = AddItem({.module = 2, .name = "atlas"});  // another module's table

  struct Case {
    const char* name;
    std::vector<int64_t> items;
    bool not_found;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"another site",
       {good, foreign},
       false,
       "albumAddRes err: album and resource do not belong to the same site"},
      {"no such video", {good, 99999999}, true, ""},
      {"an atlas through a video album", {good, atlas}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error e = Link(album, c.items);
    ASSERT_TRUE(e);
    // Checked in both directions: a video of another site exists and must not be reported as
    // missing.
    EXPECT_EQ(repo::IsNotFound(e), c.not_found) << e.message();
    if (!c.message.empty()) {
      EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_EQ(Members(album), 0);
  }

  Error missing = Link(31415926, {good});
  EXPECT_TRUE(repo::IsNotFound(missing)) << missing.message();
  EXPECT_TRUE(Logged("\"err\""));
  // An empty list still needs the album.
  EXPECT_TRUE(repo::IsNotFound(Link(31415926, {})));
  EXPECT_FALSE(Link(album, {}));
}

TEST_P(AlbumRepoTest, MembersMoveWithinTheirAlbum) {
  struct Case {
    const char* name;
    int at;
    int64_t to;
    // By item, in the order they were linked. In "4 to 2" the fourth lands on 2 and the second and
    // third become 3 and 4; in "2 to 9" the target ends at 5, the last place.
    std::vector<int64_t> orders;  // of the members 1..5 afterwards
  };
  const std::vector<Case> cases = {
      {"4 to 2", 4, 2, {1, 3, 4, 2, 5}},
      {"2 to 9", 2, 9, {1, 5, 2, 3, 4}},
      {"3 to 3", 3, 3, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Albums of earlier cases stay in the table, so the case name keeps the new names unique.
    const int64_t album = Add(std::string("album ") + c.name);
    const int64_t other = Add(std::string("other ") + c.name);
    std::vector<int64_t> items;
    for (int i = 0; i < 5; ++i) items.push_back(Video());
    ASSERT_FALSE(Link(album, items));
    // Shares its members with the first album; a shift that went by item alone would disturb their
    // positions here.
    ASSERT_FALSE(Link(other, {items[0], items[1], items[2]}));
    ASSERT_FALSE(albums_->UpdateAlbumResOrder(
        Ctx(), {.album_id = album, .res_id = items[c.at - 1], .res_order = c.to}));
    std::vector<int64_t> orders;
    for (int64_t item : items) orders.push_back(MemberOrder(album, item));
    EXPECT_EQ(orders, c.orders);
    EXPECT_EQ(MemberOrder(other, items[2]), 3);  // another album's members stay
  }
  const int64_t album = Add("lonely");
  // The album exists but has no such member, which is an error and not a silent success.
  Error e = albums_->UpdateAlbumResOrder(Ctx(), {.album_id = album, .res_id = 1, .res_order = 1});
  EXPECT_TRUE(repo::IsNotFound(e)) << e.message();
}

TEST_P(AlbumRepoTest, AnItemsAlbumSetIsReplacedKeepingItsKeptLinks) {
  const int64_t a = Add("A"), b = Add("B"), c = Add("C");
  const int64_t item = Video("item");
  const int64_t before1 = Video(), before2 = Video();
  // Two members in B and one in C beforehand, so the item's expected places there, 3 and 2, differ
  // from a fresh start at 1.
  ASSERT_FALSE(Link(b, {before1, before2}));
  ASSERT_FALSE(Link(c, {before1}));
  ASSERT_FALSE(albums_->EditResAlbum(Ctx(), {.album_ids = {a, b}, .res_id = item, .module = 1}));
  EXPECT_EQ(MemberOrder(b, item), 3);

  ASSERT_FALSE(albums_->EditResAlbum(Ctx(), {.album_ids = {b, c, c}, .res_id = item, .module = 1}));
  EXPECT_EQ(MemberOrder(a, item), 0);  // gone
  // Dropping every link and linking again would also give 3 here, as two members stand before it;
  // the position alone does not show which way was taken.
  EXPECT_EQ(MemberOrder(b, item), 3);  // kept where it was
  EXPECT_EQ(MemberOrder(c, item), 2);  // last of C
  EXPECT_EQ(Members(c), 2);            // named twice, linked once

  // An album of another site or module changes none of the links.
  const int64_t foreign = Add("foreign", 1, kSite + 1);
  const int64_t atlas = Add("atlas", 2);
  struct Case {
    const char* name;
    int64_t album;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"site", foreign, "albumAddRes err: album and resource do not belong to the same site"},
      {"module", atlas, "albumAddRes err: album and resource do not belong to the same module"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The new set names neither B nor C, so accepting it would remove both links; the refusal has
    // to come without losing them.
    Error e = albums_->EditResAlbum(Ctx(), {.album_ids = {k.album}, .res_id = item, .module = 1});
    EXPECT_EQ(e.message(), k.message);
    EXPECT_EQ(MemberOrder(b, item), 3);
    EXPECT_EQ(MemberOrder(c, item), 2);
  }
  // The item is looked up too: an unknown one is reported even though the album is fine.
  EXPECT_TRUE(repo::IsNotFound(
      albums_->EditResAlbum(Ctx(), {.album_ids = {b}, .res_id = 777777, .module = 1})));

  // An empty list removes every link of the item.
  ASSERT_FALSE(albums_->EditResAlbum(Ctx(), {.res_id = item, .module = 1}));
  auto links = albums_->GetResAlbum(Ctx(), item);
  ASSERT_TRUE(links.ok());
  EXPECT_TRUE(links->empty());
  // The two videos linked at the start remain; clearing the item's set touches no other item.
  EXPECT_EQ(Members(b), 2);
}

LR_ENGINE_SUITE(AlbumRepoTest);

}  // namespace
}  // namespace lr::taxonomytest
