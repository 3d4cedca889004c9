// The video repository: the video rows of the catalogue and the rows that hang off a video
// (names copied in from its category, sub-category and area; its title copied into its roles;
// popularity record, keyword rows, type, tag and album links removed with it). Every operation
// works on the transaction the context carries, else on the main handle; the three writes run
// in a transaction of their own (a savepoint inside the caller's), all or nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/extra.h"
#include "internal/model/video.h"
#include "internal/repo/album_member.h"

namespace lr::repo {

// The admin list. Numbers filter when above 0, texts when not empty. video_keyword and lang are
// LIKE "%text%" with the text bound unchanged ("%" and "_" stay wildcards); name, actor_str and
// director_str match the whole text. play_url_state 1: at least one episode address, 2: none.
// sort "score" or "popularity" (descending only for order "desc"), else newest update first.
// A limit below 1 reads 500 rows.
struct GetVideoCmd {
  int32_t status = 0;
  int64_t categ_id = 0;
  int64_t subcateg_id = 0;
  int32_t price_type = 0;
  int64_t area_id = 0;
  std::string year{};
  std::string lang{};
  int32_t publish_state = 0;
  int32_t play_url_state = 0;
  int64_t video_id = 0;
  std::string name{};
  std::string video_keyword{};
  int64_t site_id = 0;
  int64_t offset = 0;
  int64_t limit = 0;
  std::string sort{};
  std::string order{};
  std::string actor_str{};
  std::string director_str{};
};

// The exact-match count. Numbers filter when above 0, texts (whole text) when not empty;
// type_id counts the videos with a live link to that type, whatever the link's module.
struct GetVideoCountCmd {
  int64_t site_id = 0;
  int32_t status = 0;
  int64_t type_id = 0;
  int64_t categ_id = 0;
  std::string name{};
  std::string year{};
  std::string lang{};
  std::string area{};  // the stored area name
  std::string actor_str{};
  std::string director_str{};
};

// The exact-match lookup. A number filters when it is not 0 (negative ones too), a text when
// it is not empty.
struct GetVideoInfoCmd {
  std::string name{};
  int64_t categ_id = 0;
  std::string categ_name{};
  int64_t subcateg_id = 0;
  std::string subcateg_name{};
  int64_t site_id = 0;
  std::string area{};
  std::string year{};
  std::string lang{};
};

// False only when no video can match both lookups: then a video that one finds, or one written
// to match it, is never what the other finds. Texts that differ only in trailing spaces count as
// equal, as MySQL compares them.
inline bool MayMatchOneVideo(const GetVideoInfoCmd& a, const GetVideoInfoCmd& b) {
  auto padded = [](std::string_view s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  auto texts = [&](const std::string& x, const std::string& y) {
    return x.empty() || y.empty() || padded(x) == padded(y);
  };
  auto ids = [](int64_t x, int64_t y) { return x == 0 || y == 0 || x == y; };
  return texts(a.name, b.name) && ids(a.categ_id, b.categ_id) &&
         texts(a.categ_name, b.categ_name) && ids(a.subcateg_id, b.subcateg_id) &&
         texts(a.subcateg_name, b.subcateg_name) && ids(a.site_id, b.site_id) &&
         texts(a.area, b.area) && texts(a.year, b.year) && texts(a.lang, b.lang);
}

// The members of one album; video_id 0 lists every member, a keyword keeps the members with a
// video keyword row of exactly that text.
struct GetVideoByAlbumCmd {
  int64_t album_id = 0;
  int64_t video_id = 0;
  std::string keyword{};
};

using GetAlbumVideoResult = AlbumMemberResult;

// A video with its popularity record (made up, module 1 and compensation flag 2, when the
// video has none stored).
struct VideoDetail {
  model::Video video;
  model::Extra extra;
};

// One list row carries every column of the video row.
using GetVideoListResult = model::Video;

struct VideoList {
  std::vector<GetVideoListResult> videos;
  int64_t total = 0;
};

// Database failures come back unchanged after a warning line ("err" and the failure) unless an
// operation says otherwise. Business failures are 404 "RESOURCE_NOT_FOUND" with their message.
class VideoRepo {
 public:
  virtual ~VideoRepo() = default;

  // Checks the category (and, with one, the sub-category under it) and the area when their ids
  // are above 0, copying their names into the row ("分类不存在", "子分类不存在", "地区不存在"
  // when missing), stamps both times and inserts all columns with the caller's id (0: one drawn
  // here); an id a stored row already holds is drawn again. The row receives the names, times
  // and the id it was stored under.
  virtual Error AddVideo(const Ctx& ctx, model::Video* video) const = 0;
  // Soft-deletes the live videos of the list and then the popularity records, keyword rows, type
  // and tag links of the video module for every id of the list; album links go for good. Person
  // links and roles stay. No live video in the list fails with
  // "delete video err: videoId not exist, videoIds: [1 2]" and deletes nothing.
  virtual Error DeleteVideo(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Live links of the album joined with their videos, newest link first, unpaged. A failed
  // keyword read leaves the members unfiltered.
  virtual Result<std::vector<GetAlbumVideoResult>> GetVideoByAlbum(
      const Ctx& ctx, const GetVideoByAlbumCmd& cmd) const = 0;
  // The first live match in id order; the query layer's record-not-found when none (logged).
  virtual Result<model::Video> GetVideoByCmd(const Ctx& ctx, const GetVideoInfoCmd& cmd) const = 0;
  // The number of live videos that match.
  virtual Result<int64_t> GetVideoCount(const Ctx& ctx, const GetVideoCountCmd& cmd) const = 0;
  // "影片不存在" (404) when no live video has the id; other read failures of the video come back
  // without a log line.
  virtual Result<VideoDetail> GetVideoDetail(const Ctx& ctx, int64_t id) const = 0;
  // One page and the total (counted unless the page is neither empty nor full).
  virtual Result<VideoList> GetVideoList(const Ctx& ctx, const GetVideoCmd& cmd) const = 0;
  // The checks and copies of AddVideo, then exactly the writable columns (never origin, site or
  // creation time) of the live video with the row's id, and the title into every live role of
  // that id. No such video writes no video and is no failure.
  virtual Error UpdateVideo(const Ctx& ctx, model::Video* video) const = 0;
  // True when a live video matches as in GetVideoByCmd; a failed count answers false, unlogged.
  virtual bool VideoIsExist(const Ctx& ctx, const GetVideoInfoCmd& cmd) const = 0;
};

}  // namespace lr::repo
