// The album repository: the named, manually ordered and priced albums of every site and module
// (t_album) and their members (t_album_collection), shared by the video, atlas and article use
// cases, each naming its module (1 video, 2 atlas, 3 article) in what it passes; the module
// chooses the content table. Positions count from 1 within a site and module (albums) and within
// an album (members); a delete leaves a gap. Every operation works on the transaction the
// context carries, else on the main handle, and sees live rows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/album.h"
#include "internal/model/album_collection.h"

namespace lr::repo {

// The filters of GetAlbumList; each applies only when set, all joined by AND.
struct GetAlbumCmd {
  int32_t album_status = 0;
  int64_t album_id = 0;
  std::string album_keyword{};  // the name contains it ("%" and "_" act as wildcards)
  int64_t site_id = 0;
  int32_t module = 0;
};

// Items linked to, or removed from, one album.
struct AlbumResCmd {
  int64_t album_id = 0;
  std::vector<int64_t> res_ids{};
};

// One member moved to res_order inside its album.
struct UpdateAlbumResOrderCmd {
  int64_t album_id = 0;
  int64_t res_id = 0;
  int64_t res_order = 0;
};

// Every album the item of the module belongs to afterwards.
struct EditResAlbumCmd {
  std::vector<int64_t> album_ids{};
  int64_t res_id = 0;
  int32_t module = 0;
};

// Failures come back unchanged; some are also logged ("err" and the failure), as each
// operation says. An item or album of another site or module is a plain failure (status 500).
class AlbumRepo {
 public:
  virtual ~AlbumRepo() = default;

  // In one transaction: the row under a new id at the highest position of its site and module
  // plus one, every other column as given. A failed position read is logged.
  virtual Error AddAlbum(const Ctx& ctx, const model::Album& row) const = 0;
  // In one transaction: links the items to the live album, each after the album's highest
  // member. Items already members (or named twice) are skipped; every item is checked before
  // anything is written, and an item of another site fails the whole call. A missing album is
  // logged.
  virtual Error AlbumAddRes(const Ctx& ctx, const AlbumResCmd& cmd) const = 0;
  // Soft-deletes the album's links to the items, whatever their module. Logged.
  virtual Error AlbumDelRes(const Ctx& ctx, const AlbumResCmd& cmd) const = 0;
  // In one transaction: the albums and their links. A failed link delete is logged.
  virtual Error DeleteAlbum(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // In one transaction: the item's links become exactly the listed albums (each once). Kept
  // links keep their position; new ones go last in their album; an album of another site or
  // module fails the whole call and changes nothing.
  virtual Error EditResAlbum(const Ctx& ctx, const EditResAlbumCmd& cmd) const = 0;
  // The live album. Logged.
  virtual Result<model::Album> GetAlbum(const Ctx& ctx, int64_t id) const = 0;
  // Highest position first, unpaged. Logged.
  virtual Result<std::vector<model::Album>> GetAlbumList(const Ctx& ctx,
                                                         const GetAlbumCmd& cmd) const = 0;
  // The summed popularity of the album's enabled items (read from the content table of the
  // module of its first link); 0 without members. A failed read of the links is logged.
  virtual Result<int64_t> GetAlbumPopularity(const Ctx& ctx, int64_t id) const = 0;
  // The album's live links, whatever their module. Logged.
  virtual Result<int64_t> GetAlbumResCount(const Ctx& ctx, int64_t id) const = 0;
  // Every live link of the item, whatever the module, in no particular order.
  virtual Result<std::vector<model::AlbumCollection>> GetResAlbum(const Ctx& ctx,
                                                                  int64_t res_id) const = 0;
  // By row.id alone. Order 0 or less edits: name, positions, price, price type and status
  // (zeros written too), and the name into the album's links; an unknown id writes nothing.
  // Order above 0 moves the album to that position within its site and row.module, in one
  // transaction, and writes nothing else; an unknown id is record-not-found.
  virtual Error UpdateAlbum(const Ctx& ctx, const model::Album& row) const = 0;
  // In one transaction: moves the member to the position; not a member is record-not-found.
  virtual Error UpdateAlbumResOrder(const Ctx& ctx, const UpdateAlbumResOrderCmd& cmd) const = 0;
};

}  // namespace lr::repo
