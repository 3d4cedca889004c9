/*
 * Reads and writes the video rows together with the rows that hang on them: extras, keywords, type
 * and tag links, album memberships and roles. Each call takes a query root from the shared data
 * root, so the repository keeps nothing between calls. Adding and updating both pass through
 * CopyNames first, which checks the referenced category and area and copies their names into the
 * row. Deleting and updating touch several tables and do so through the tx of one transaction. The
 * reads build their conditions step by step, and a filter field left at zero or empty adds no
 * condition.
 */
#include "internal/data/sql_video_repo.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/album_member_scan.h"
#include "internal/data/drawn_insert.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::data {
namespace {

// A play-source document holds an episode address exactly when this matches it.
constexpr const char* kHasPlayAddress = "%\"url\":\"%";
// Page size of GetVideoList when the caller asks for fewer than one row.
constexpr int64_t kDefaultLimit = 500;

// The ids as the delete failure prints them: "[1 2 3]".
std::string IdText(const std::vector<int64_t>& ids) {
  // An empty list gives "[]", which is how DeleteVideo reports a call without ids.
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ' ';
    out += std::to_string(ids[i]);
  }
  return out + "]";
}

// A missing row becomes the 404 with msg; any other failure is logged and passed on.
Error Missing(const Ctx& ctx, Error err, const char* msg) {
  // Only the missing row is rewritten and left unlogged, since it stems from what the caller sent.
  // CopyNames uses this for its lookups, each with its own message.
  if (query::IsRecordNotFound(err)) return xerror::ResourceNotFound.ErrWithMsg(msg);
  return Logged(ctx, std::move(err));
}

class SqlVideoRepo final : public repo::VideoRepo {
 public:
  explicit SqlVideoRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  // The first lambda names the table and the second does the work on one row. CopyNames comes
  // before CreateStamped, so an unknown category, sub-category or area ends the insert before the
  // row is written, and the names it copies are part of what is stored.
  Error AddVideo(const Ctx& ctx, model::Video* video) const override {
    return InsertDrawn(
        *data_, ctx, video, [](const query::Query& q) -> const auto& { return q.Video; },
        [&](const query::Query& tx, model::Video* row) -> Error {
          if (Error e = CopyNames(tx, ctx, row)) return e;
          return CreateStamped(ctx, tx.Video, row);
        });
  }

  // The video rows go first because their count decides whether there is anything to do; the
  // dependent rows follow. Each failed step returns at once, so the transaction ends with that
  // error and the later deletes do not run.
  Error DeleteVideo(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // Refused before any statement is made from an empty id list.
      if (ids.empty()) return NoVideo(ids);
      auto gone = tx.Video.WithContext(ctx).Where(tx.Video.ID.In(ids)).Delete();
      if (gone.error) return Logged(ctx, std::move(gone.error));
      // Only a list without a single live video is an error. With ids 1, 2 and 3 of which only 2
      // is live, one row is affected and the deletes below still run for all three ids.
      if (gone.rows_affected == 0) return NoVideo(ids);
      // Only the video module's rows: an id of another kind of item in the list must not take
      // that item's rows with it.
      auto extra = tx.Extra.WithContext(ctx)
                       .Where(tx.Extra.ResID.In(ids), tx.Extra.Module.Eq(constant::kModuleVideo))
                       .Delete();
      if (extra.error) return Logged(ctx, std::move(extra.error));
      auto words =
          tx.Keyword.WithContext(ctx)
              .Where(tx.Keyword.ResID.In(ids), tx.Keyword.Module.Eq(constant::kModuleVideo))
              .Delete();
      if (words.error) return Logged(ctx, std::move(words.error));
      auto types = tx.TypeRelation.WithContext(ctx)
                       .Where(tx.TypeRelation.ResID.In(ids),
                              tx.TypeRelation.Module.Eq(constant::kModuleVideo))
                       .Delete();
      if (types.error) return Logged(ctx, std::move(types.error));
      auto tags =
          tx.TagRelation.WithContext(ctx)
              .Where(tx.TagRelation.ResID.In(ids), tx.TagRelation.Module.Eq(constant::kModuleVideo))
              .Delete();
      if (tags.error) return Logged(ctx, std::move(tags.error));
      // Unscoped lifts the soft-delete handling for this table, so membership rows are really
      // removed, even ones already marked as deleted. The deletes above keep their tables' normal
      // handling.
      auto albums = tx.AlbumCollection.WithContext(ctx)
                        .Unscoped()
                        .Where(tx.AlbumCollection.ResID.In(ids),
                               tx.AlbumCollection.Module.Eq(constant::kModuleVideo))
                        .Delete();
      // The last result goes through Logged without a test of its own: an empty error is the
      // success that lets the transaction finish.
      return Logged(ctx, std::move(albums.error));
    });
  }

  // Works in two steps: a join reads the album's members with a few columns of their videos,
  // newest link first, then an optional keyword narrows that list in memory.
  Result<std::vector<repo::GetAlbumVideoResult>> GetVideoByAlbum(
      const Ctx& ctx, const repo::GetVideoByAlbumCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& link = q.AlbumCollection;
    const auto& video = q.Video;
    // The join drops a membership whose video has no matching row, so each result has a name and
    // price taken from the video itself.
    auto members = link.WithContext(ctx)
                       .Select(link.ResID, link.ResOrder, video.Name, video.Price, video.PriceType,
                               video.Popularity)
                       .Join(video, video.ID.EqCol(link.ResID))
                       .Where(link.AlbumID.Eq(cmd.album_id));
    if (cmd.video_id > 0) members = members.Where(link.ResID.Eq(cmd.video_id));
    std::vector<repo::GetAlbumVideoResult> rows;
    if (Error e = members.Order(link.CreatedAt.Desc()).Scan(&rows)) return Logged(ctx, e);
    // Without a keyword the second query is not needed.
    if (cmd.keyword.empty()) return rows;

    std::vector<int64_t> tagged;
    Error e =
        q.Keyword.WithContext(ctx)
            .Where(q.Keyword.Keyword.Eq(cmd.keyword), q.Keyword.Module.Eq(constant::kModuleVideo))
            .Pluck(q.Keyword.ResID, &tagged);
    if (e) return rows;  // an unread keyword filters nothing
    // A set makes each membership test cheap and absorbs a video that carries the keyword twice.
    const std::unordered_set<int64_t> keep(tagged.begin(), tagged.end());
    std::vector<repo::GetAlbumVideoResult> kept;
    // Walking rows rather than the set keeps the newest-first order: members 7, 3, 9 with tagged
    // ids 9 and 7 give 7, 9.
    for (auto& r : rows) {
      if (keep.count(r.res_id) > 0) kept.push_back(std::move(r));
    }
    return kept;
  }

  // Returns the first row that fits the conditions of Matching. Finding none is an error like any
  // other here: it is logged and handed back as record-not-found, without the 404 that
  // GetVideoDetail makes.
  Result<model::Video> GetVideoByCmd(const Ctx& ctx,
                                     const repo::GetVideoInfoCmd& cmd) const override {
    auto q = Root(ctx);
    auto row = Matching(q, ctx, cmd).First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  // Counts with exact comparisons throughout, unlike GetVideoList, where the language matches as a
  // substring. A change to one filter therefore does not carry over to the other.
  Result<int64_t> GetVideoCount(const Ctx& ctx, const repo::GetVideoCountCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& v = q.Video;
    auto videos = v.WithContext(ctx);
    if (cmd.type_id > 0) {
      // The type is tested by a sub-select and not by a join, so a video linked to the type more
      // than once still counts as one.
      auto linked = q.TypeRelation.WithContext(ctx)
                        .Select(q.TypeRelation.ResID)
                        .Where(q.TypeRelation.TypeID.Eq(cmd.type_id));
      videos = videos.Where(videos.Columns(v.ID).In(linked));
    }
    if (cmd.site_id > 0) videos = videos.Where(v.SiteID.Eq(cmd.site_id));
    if (cmd.categ_id > 0) videos = videos.Where(v.CategID.Eq(cmd.categ_id));
    if (!cmd.name.empty()) videos = videos.Where(v.Name.Eq(cmd.name));
    if (!cmd.year.empty()) videos = videos.Where(v.Year.Eq(cmd.year));
    if (!cmd.lang.empty()) videos = videos.Where(v.Lang.Eq(cmd.lang));
    if (!cmd.area.empty()) videos = videos.Where(v.Area.Eq(cmd.area));
    if (!cmd.actor_str.empty()) videos = videos.Where(v.Actors.Eq(cmd.actor_str));
    if (!cmd.director_str.empty()) videos = videos.Where(v.Directors.Eq(cmd.director_str));
    if (cmd.status > 0) videos = videos.Where(v.Status.Eq(cmd.status));
    auto n = videos.Count();
    if (!n.ok()) return Logged(ctx, n.TakeError());
    return n;
  }

  // The video is required and its extra record is optional. A missing video becomes the 404, a
  // missing extra record is replaced by a filled-in default, and a failed read of either one fails
  // the whole call.
  Result<repo::VideoDetail> GetVideoDetail(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    auto video = q.Video.WithContext(ctx).Where(q.Video.ID.Eq(id)).First();
    if (!video.ok()) {
      Error e = video.TakeError();
      if (query::IsRecordNotFound(e)) return xerror::ResourceNotFound.ErrWithMsg("影片不存在");
      return e;
    }
    repo::VideoDetail detail;
    // Moved before the extra lookup because the default record below takes its res_id from
    // detail.video.
    detail.video = std::move(*video);
    auto extra = q.Extra.WithContext(ctx).Where(q.Extra.ResID.Eq(id)).First();
    if (extra.ok()) {
      detail.extra = std::move(*extra);
    } else if (query::IsRecordNotFound(extra.error())) {
      // Shown as a record whose added values do not count; nothing is stored.
      detail.extra.res_id = detail.video.id;
      detail.extra.module = constant::kModuleVideo;
      detail.extra.pop_compensated = constant::kNotCompensated;
    } else {
      return Logged(ctx, extra.TakeError());
    }
    return detail;
  }

  // Builds one statement from the set filters, then the order, then the page. The total returned
  // beside the rows comes from the same paged call, so it follows the same filters.
  Result<repo::VideoList> GetVideoList(const Ctx& ctx,
                                       const repo::GetVideoCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& v = q.Video;
    auto videos = v.WithContext(ctx);
    if (cmd.site_id > 0) videos = videos.Where(v.SiteID.Eq(cmd.site_id));
    if (cmd.video_id > 0) videos = videos.Where(v.ID.Eq(cmd.video_id));
    if (cmd.categ_id > 0) videos = videos.Where(v.CategID.Eq(cmd.categ_id));
    if (cmd.subcateg_id > 0) videos = videos.Where(v.SubcategID.Eq(cmd.subcateg_id));
    if (cmd.status > 0) videos = videos.Where(v.Status.Eq(cmd.status));
    if (cmd.publish_state > 0) videos = videos.Where(v.PublishStatus.Eq(cmd.publish_state));
    if (cmd.price_type > 0) videos = videos.Where(v.PriceType.Eq(cmd.price_type));
    // The name must match in full; video_keyword below is the substring search. Both may be set
    // and then both must hold.
    if (!cmd.name.empty()) videos = videos.Where(v.Name.Eq(cmd.name));
    if (!cmd.video_keyword.empty()) {
      const std::string p = "%" + cmd.video_keyword + "%";
      // Candidates from the narrow keyword rows, which hold the name; the name's LIKE decides.
      const auto& k = q.VideoKw;
      auto kw = k.WithContext(ctx).Select(k.ID).Where(k.Doc.Like(p));
      // The outer statement already limits the site. Repeating it here only keeps the candidate
      // list of the sub-select small.
      if (cmd.site_id > 0) kw = kw.Where(k.SiteID.Eq(cmd.site_id));
      videos = videos.Where(v.ID.In(kw), v.Name.Like(p));
    }
    if (cmd.area_id > 0) videos = videos.Where(v.AreaID.Eq(cmd.area_id));
    if (!cmd.year.empty()) videos = videos.Where(v.Year.Eq(cmd.year));
    if (!cmd.lang.empty()) videos = videos.Where(v.Lang.Like("%" + cmd.lang + "%"));
    if (!cmd.actor_str.empty()) videos = videos.Where(v.Actors.Eq(cmd.actor_str));
    if (!cmd.director_str.empty()) videos = videos.Where(v.Directors.Eq(cmd.director_str));
    // State 1 keeps videos with an episode address and state 2 those without; other values leave
    // the play source out of the question.
    if (cmd.play_url_state == 1) videos = videos.Where(v.PlayURL.Like(kHasPlayAddress));
    if (cmd.play_url_state == 2) videos = videos.Where(v.PlayURL.NotLike(kHasPlayAddress));

    // Anything but the exact text "desc" sorts upwards. This matters only for score and
    // popularity: the fallback below is newest update first whatever cmd.order says.
    const bool desc = cmd.order == "desc";
    if (cmd.sort == "score") {
      videos = videos.Order(desc ? v.Score.Desc() : v.Score.Asc());
    } else if (cmd.sort == "popularity") {
      videos = videos.Order(desc ? v.Popularity.Desc() : v.Popularity.Asc());
    } else {
      videos = videos.Order(v.UpdatedAt.Desc());
    }
    // A limit of 0 or -1 becomes 500, while 20 stays 20.
    const int64_t limit = cmd.limit < 1 ? kDefaultLimit : cmd.limit;
    auto page = videos.FindByPage(cmd.offset, limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::VideoList{std::move(page.result), page.count};
  }

  // Writes the edited columns of one video and then carries its title over to the roles that store
  // a copy of it. The caller's object is changed on the way: it receives the looked-up names and
  // the new update time, even if a later statement fails.
  Error UpdateVideo(const Ctx& ctx, model::Video* video) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      if (Error e = CopyNames(tx, ctx, video)) return e;
      video->updated_at = util::NowUnix();
      const auto& v = tx.Video;
      // The Select list decides what is written, so a field set to zero or to an empty text is
      // stored too. A new editable column must be added here or its edits are dropped. The site is
      // not listed, so an update cannot move a video to another site.
      auto written =
          v.WithContext(ctx)
              .Select(v.Name, v.NameAlias, v.NameEng, v.CategID, v.CategName, v.SubcategID,
                      v.SubcategName, v.Introduction, v.CoverVertical, v.CoverVerticalType,
                      v.CoverHorizontal, v.CoverHorizontalType, v.Status, v.Area, v.AreaID, v.Year,
                      v.Lang, v.PublishStatus, v.Actors, v.Directors, v.ReleaseDate, v.Episode,
                      v.EpisodeTotal, v.Duration, v.ScoreDouban, v.ScoreImdb, v.Note, v.PlayURL,
                      v.Highlight, v.Price, v.PriceType, v.Popularity, v.Score, v.Keywords,
                      v.UpdatedAt)
              .Where(v.ID.Eq(video->id))
              .Updates(video);
      if (written.error) return Logged(ctx, std::move(written.error));
      // The roles follow the title even when no live video had the id.
      auto roles = tx.Role.WithContext(ctx)
                       .Where(tx.Role.VideoID.Eq(video->id))
                       .UpdateColumn(tx.Role.VideoName, video->name);
      return Logged(ctx, std::move(roles.error));
    });
  }

  // A failed count also answers false and is not logged, so callers cannot tell it from an absent
  // video. With no condition set, the answer is whether there is any live video at all.
  bool VideoIsExist(const Ctx& ctx, const repo::GetVideoInfoCmd& cmd) const override {
    auto q = Root(ctx);
    auto n = Matching(q, ctx, cmd).Count();
    return n.ok() && *n > 0;
  }

 private:
  // For work outside a transaction. The transaction callbacks use the tx they are given, so that
  // their statements belong to it.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  static Error NoVideo(const std::vector<int64_t>& ids) {
    return Error::Plain("delete video err: videoId not exist, videoIds: " + IdText(ids));
  }

  // The category and sub-category (with a category) and the area named by the row must be live;
  // their names are copied into it.
  static Error CopyNames(const query::Query& tx, const Ctx& ctx, model::Video* video) {
    // Without a category the sub-category is not looked at: categ_id 0 with subcateg_id 5 passes,
    // and both names stay as the caller set them.
    if (video->categ_id > 0) {
      auto categ = tx.Categ.WithContext(ctx).Where(tx.Categ.ID.Eq(video->categ_id)).First();
      if (!categ.ok()) return Missing(ctx, categ.TakeError(), "分类不存在");
      video->categ_name = categ->name;
      if (video->subcateg_id > 0) {
        // Categories and sub-categories share one table, so the parent is part of the condition. A
        // live sub-category 12 under category 4 is refused when the row names category 3.
        auto sub =
            tx.Categ.WithContext(ctx)
                .Where(tx.Categ.ParentID.Eq(video->categ_id), tx.Categ.ID.Eq(video->subcateg_id))
                .First();
        if (!sub.ok()) return Missing(ctx, sub.TakeError(), "子分类不存在");
        video->subcateg_name = sub->name;
      }
    }
    // Independent of the category: an area is checked whenever one is named, and area_id 0 keeps
    // the area text the caller supplied.
    if (video->area_id > 0) {
      auto area = tx.VideoArea.WithContext(ctx).Where(tx.VideoArea.ID.Eq(video->area_id)).First();
      if (!area.ok()) return Missing(ctx, area.TakeError(), "地区不存在");
      video->area = area->name;
    }
    return Error();
  }

  // The shared conditions of GetVideoByCmd and VideoIsExist, so both judge the same rows. Ids are
  // compared with != 0, so a negative id is a real condition here, whereas the list and the count
  // ignore it.
  static query::VideoDo Matching(const query::Query& q, const Ctx& ctx,
                                 const repo::GetVideoInfoCmd& cmd) {
    const auto& v = q.Video;
    auto videos = v.WithContext(ctx);
    if (!cmd.name.empty()) videos = videos.Where(v.Name.Eq(cmd.name));
    if (cmd.categ_id != 0) videos = videos.Where(v.CategID.Eq(cmd.categ_id));
    if (!cmd.categ_name.empty()) videos = videos.Where(v.CategName.Eq(cmd.categ_name));
    if (cmd.subcateg_id != 0) videos = videos.Where(v.SubcategID.Eq(cmd.subcateg_id));
    if (!cmd.subcateg_name.empty()) videos = videos.Where(v.SubcategName.Eq(cmd.subcateg_name));
    if (!cmd.year.empty()) videos = videos.Where(v.Year.Eq(cmd.year));
    if (!cmd.lang.empty()) videos = videos.Where(v.Lang.Eq(cmd.lang));
    if (!cmd.area.empty()) videos = videos.Where(v.Area.Eq(cmd.area));
    if (cmd.site_id != 0) videos = videos.Where(v.SiteID.Eq(cmd.site_id));
    return videos;
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::VideoRepo> NewVideoRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlVideoRepo>(std::move(data));
}

}  // namespace lr::data
