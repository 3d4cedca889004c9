// The repository of a module whose items are told in numbered chapters (atlases, articles): the
// item rows and their chapters, the names copied in from an item's category and sub-category,
// and the rows that hang off an item (popularity record, keyword rows, type, tag and album
// links) removed with it. Every operation works on the transaction the context carries, else on
// the main handle; the writes run in a transaction of their own (a savepoint inside the
// caller's), all or nothing. Live rows only.
//
// Rows names the module (see picture_repo.h, article_repo.h): Item and Chapter, its row types;
// kChapterOwner and kChapterText, the chapter row's item id and text; kModule, its number in the
// f_module columns; kNotFound and kDeleteGone, its failure texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/extra.h"
#include "internal/repo/album_member.h"
#include "internal/repo/chaptered_store.h"
#include "internal/repo/content_counters.h"

namespace lr::repo {

// The admin list. Numbers filter when above 0, texts when not empty; name and author match the
// whole text, keyword is LIKE "%text%" on the name with the text bound unchanged ("%" and "_"
// stay wildcards). sort "popularity" (descending only for order "desc"), else newest update
// first. A limit below 1 reads 500 rows.
struct ChapteredListCmd {
  int32_t status = 0;
  int64_t categ_id = 0;
  int64_t subcateg_id = 0;
  int32_t price_type = 0;
  int32_t publish_state = 0;
  int64_t item_id = 0;
  std::string name{};
  std::string keyword{};
  int64_t site_id = 0;
  int64_t offset = 0;
  int64_t limit = 0;
  std::string sort{};
  std::string order{};
  std::string author{};
};

// The members of one album; item_id 0 lists every member, a keyword keeps the members with a
// keyword row of the module of exactly that text.
struct ChapteredByAlbumCmd {
  int64_t album_id = 0;
  int64_t item_id = 0;
  std::string keyword{};
};

// The complete new chapter list of one item.
struct EditChapterCmd {
  std::vector<ChapterInput> chapters{};
  int64_t item_id = 0;
};

// An item with its popularity record (made up, with the module's number and compensation flag
// 2, when none is stored) and its live chapters.
template <class Rows>
struct ChapteredRowDetail {
  typename Rows::Item item;
  model::Extra extra;
  std::vector<typename Rows::Chapter> chapters;
};

template <class Rows>
struct ChapteredRowList {
  std::vector<typename Rows::Item> items;
  int64_t total = 0;
};

// Database failures come back unchanged after a warning line ("err" and the failure) unless an
// operation says otherwise. Business failures are 404 "RESOURCE_NOT_FOUND" with their message.
template <class Rows>
class ChapteredRepo : public ContentCounter<Rows>, public ChapteredStore {
 public:
  using Item = typename Rows::Item;
  using Detail = ChapteredRowDetail<Rows>;
  using List = ChapteredRowList<Rows>;

  // Checks the category (and, with one, the sub-category under it) when its id is above 0,
  // copying their names into the row ("分类不存在", "子分类不存在" when missing), stamps both
  // times and inserts all columns with the caller's id; an id a stored row already holds is
  // drawn again, and the item receives the id it was stored under.
  virtual Error Add(const Ctx& ctx, Item* item) const = 0;
  // Soft-deletes the module's live items of the list and then their popularity records, keyword
  // rows, type and tag links; chapters and album links go for good. Only this module's rows are
  // touched. No live item in the list fails with kDeleteGone and the ids as "[1 2]" (no
  // status), deleting nothing.
  virtual Error Delete(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Soft-deletes the item's live chapters and inserts the new list in its order.
  virtual Error EditChapter(const Ctx& ctx, const EditChapterCmd& cmd) const = 0;
  // Live links of the album joined with their items, newest link first, unpaged. A failed
  // keyword read is that failure.
  virtual Result<std::vector<AlbumMemberResult>> GetByAlbum(
      const Ctx& ctx, const ChapteredByAlbumCmd& cmd) const = 0;
  // kNotFound (404) when no live item has the id.
  virtual Result<Detail> GetDetail(const Ctx& ctx, int64_t id) const = 0;
  // The page and the number of all matches (no count query for a short, non-empty page).
  virtual Result<List> GetList(const Ctx& ctx, const ChapteredListCmd& cmd) const = 0;
  // Category check as on add, then writes every column but the id, site, creation and deletion
  // times (an article has no image count and file type) of the live item with the row's id; no
  // such item changes nothing.
  virtual Error Update(const Ctx& ctx, Item* item) const = 0;
};

}  // namespace lr::repo
