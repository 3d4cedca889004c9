// The album repository over the data-layer root.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/data.h"
#include "internal/model/album.h"
#include "internal/model/album_collection.h"
#include "internal/repo/album_repo.h"

namespace lr::query {
class Query;
}

namespace lr::data {

// One instance is made at start-up and shared by the video, atlas and article use cases.
std::shared_ptr<repo::AlbumRepo> NewAlbumRepo(std::shared_ptr<const Data> data);

// The highest position among the live albums of the row's site and module; 0 when none. The
// read's failure comes back unlogged.
Result<int64_t> GetAlbumMaxOrder(const query::Query& q, const Ctx& ctx, const model::Album& row);

// The highest position among the live members of the link's album; 0 when none.
Result<int64_t> GetAlbumResMaxOrder(const query::Query& q, const Ctx& ctx,
                                    const model::AlbumCollection& link);

}  // namespace lr::data
