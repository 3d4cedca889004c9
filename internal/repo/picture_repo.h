// The atlas repository: the atlas rows (t_picture) and their chapters (t_picture_chapter), the
// names copied in from an atlas's category and sub-category, and the rows that hang off an atlas
// (popularity record, keyword rows, type, tag and album links) removed with it. Every operation
// works on the transaction the context carries, else on the main handle; the writes run in a
// transaction of their own (a savepoint inside the caller's), all or nothing. Live rows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/data/gen/model/album_collection.h"
#include "internal/data/gen/model/extra.h"
#include "internal/data/gen/model/picture.h"
#include "internal/data/gen/model/picture_chapter.h"
#include "internal/repo/chaptered_store.h"
#include "internal/repo/content_counters.h"

namespace lr::repo {

// The admin list. Numbers filter when above 0, texts when not empty; name and author match the
// whole text, picture_keyword is LIKE "%text%" with the text bound unchanged ("%" and "_" stay
// wildcards). sort "popularity" (descending only for order "desc"), else newest update first.
// A limit below 1 reads 500 rows.
struct GetPictureCmd {
  int32_t status = 0;
  int64_t categ_id = 0;
  int64_t subcateg_id = 0;
  int32_t price_type = 0;
  int32_t publish_state = 0;
  int64_t picture_id = 0;
  std::string name{};
  std::string picture_keyword{};
  int64_t site_id = 0;
  int64_t offset = 0;
  int64_t limit = 0;
  std::string sort{};
  std::string order{};
  std::string author{};
};

// The members of one album; picture_id 0 lists every member, a keyword keeps the members with
// an atlas keyword row of exactly that text.
struct GetPictureByAlbumCmd {
  int64_t album_id = 0;
  int64_t picture_id = 0;
  std::string keyword{};
};

// The complete new chapter list of one atlas.
struct EditPictureChapterCmd {
  std::vector<ChapterInput> chapters{};
  int64_t picture_id = 0;
};

using GetAlbumPictureResult = AlbumMemberResult;

// An atlas with its popularity record (made up, module 2 and compensation flag 2, when none is
// stored) and its live chapters.
struct PictureDetail {
  model::Picture picture;
  model::Extra extra;
  std::vector<model::PictureChapter> chapters;
};

using GetPictureListResult = model::Picture;
struct PictureList {
  std::vector<GetPictureListResult> pictures;
  int64_t total = 0;
};

// Database failures come back unchanged after a warning line ("err" and the failure) unless an
// operation says otherwise. Business failures are 404 "RESOURCE_NOT_FOUND" with their message.
class PictureRepo : public PictureCounter, public ChapteredStore {
 public:
  // Checks the category (and, with one, the sub-category under it) when its id is above 0,
  // copying their names into the row ("分类不存在", "子分类不存在" when missing), stamps both
  // times and inserts all columns with the caller's id.
  virtual Error AddPicture(const Ctx& ctx, model::Picture* picture) const = 0;
  // Soft-deletes the live atlases of the list and then their popularity records, keyword rows,
  // type and tag links; chapters and album links go for good. Only atlas rows are touched. No
  // live atlas in the list fails with "delete picture err: pictureId not exist, pictureIds:"
  // and the ids as "[1 2]" (no status), deleting nothing.
  virtual Error DeletePicture(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Soft-deletes the atlas's live chapters and inserts the new list in its order.
  virtual Error EditChapter(const Ctx& ctx, const EditPictureChapterCmd& cmd) const = 0;
  // Live links of the album joined with their atlases, newest link first, unpaged. A failed
  // keyword read is that failure.
  virtual Result<std::vector<GetAlbumPictureResult>> GetPictureByAlbum(
      const Ctx& ctx, const GetPictureByAlbumCmd& cmd) const = 0;
  // "图集不存在" (404) when no live atlas has the id.
  virtual Result<PictureDetail> GetPictureDetail(const Ctx& ctx, int64_t id) const = 0;
  // The page and the number of all matches (no count query for a short, non-empty page).
  virtual Result<PictureList> GetPictureList(const Ctx& ctx, const GetPictureCmd& cmd) const = 0;
  // Category check as on add, then writes every column but the id, site and creation time of
  // the live atlas with the row's id; no such atlas changes nothing.
  virtual Error UpdatePicture(const Ctx& ctx, model::Picture* picture) const = 0;
};

}  // namespace lr::repo
