// The video list (paged or drawn at random), the single video and a video's person links.
#include "internal/data/app/frame.h"
#include "internal/data/app/keyword_plan.h"
#include "internal/data/app/narrow_page.h"
#include "internal/data/app/sql_app_repo_impl.h"

namespace lr::data::frontend {

Result<cmd::List<model::Video>> SqlAppRepo::VideoList(const Ctx& ctx,
                                                      const cmd::VideoListCmd& c) const {
  return videoList(ctx, c, nullptr);
}

Result<int64_t> SqlAppRepo::EachVideo(const Ctx& ctx, const cmd::VideoListCmd& c,
                                      const cmd::RowSink<model::Video>& each) const {
  auto list = videoList(ctx, c, &each);
  if (!list.ok()) return list.TakeError();
  return list->total;
}

Result<int64_t> SqlAppRepo::CountVideos(const Ctx& ctx, const cmd::VideoListCmd& c,
                                        int64_t at_most) const {
  if (at_most <= 0) return int64_t{0};
  auto q = Root(ctx);
  const auto& t = q.Video;
  // More candidates than asked leave the count to the walk, which stops at at_most.
  auto m = videoMatches(ctx, q, c, at_most);
  if (!m.ok()) return ReadFailed(ctx, WithMsg(kVideoListFailed), m.error());
  // Only keys, and no more of them than asked: a count of every match would test each one.
  // Matches named by key (keyword candidates, a list) are reached by key, the few links of a
  // person or an album lead, as in the read.
  auto d = std::move(m->rows).Select(t.ID).Limit(at_most);
  if (m->links_lead) {
    d = std::move(d).JoinsLead();
  } else if (!c.keyword.empty() || !c.id_list.empty()) {
    d = std::move(d).ByKey();
  }
  std::vector<int64_t> ids;
  if (Error e = d.Pluck(t.ID, &ids)) return ReadFailed(ctx, WithMsg(kVideoListFailed), e);
  return static_cast<int64_t>(ids.size());
}

Result<SqlAppRepo::VideoMatches> SqlAppRepo::videoMatches(const Ctx& ctx, const query::Query& q,
                                                          const cmd::VideoListCmd& c,
                                                          int64_t keyword_bound) {
  const auto& t = q.Video;
  auto d = t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id));
  if (c.area_id != 0) d = d.Where(t.AreaID.Eq(c.area_id));
  if (!c.year.empty()) d = d.Where(t.Year.Eq(c.year));
  if (!c.lang.empty()) d = d.Where(t.Lang.Eq(c.lang));
  // With few candidates from the keyword rows, the list starts from them (keyword_plan.h).
  bool from_candidates = false;
  if (!c.keyword.empty()) {
    // A bound pattern; the keyword's own "%" and "_" stay wildcards.
    const std::string p = "%" + c.keyword + "%";
    auto candidates = KeywordCandidates(ctx, q.VideoKw, c.site_id, p, keyword_bound);
    if (!candidates.ok()) return candidates.error();
    from_candidates = static_cast<int64_t>(candidates->size()) <= keyword_bound;
    const auto& k = q.VideoKw;
    if (from_candidates) {
      d = d.Where(t.ID.In(std::move(*candidates)));
    } else {
      // The walk looks each video up among them before its row is read.
      d = d.Where(
          t.ID.In(k.WithContext(ctx).Select(k.ID).Where(k.SiteID.Eq(c.site_id), k.Doc.Like(p))));
    }
    // The keyword rows' text decides alone for a plain keyword; otherwise the video's own LIKE
    // does, on the candidates or on each row of the walk.
    if (!from_candidates || !KeywordIsPlain(c.keyword)) {
      d = d.Where(
          t.WithContext(ctx).Where(t.Name.Like(p)).Or(t.Actors.Like(p)).Or(t.Directors.Like(p)));
    }
  }
  if (c.category_id != 0) d = d.Where(t.CategID.Eq(c.category_id));
  if (c.sub_category_id != 0) d = d.Where(t.SubcategID.Eq(c.sub_category_id));
  // The joins keep duplicates: a video with two matching links comes, and counts, twice.
  bool joined = false;
  // In a whole-table list, a person's or an album's links are few next to the catalogue: they
  // lead the read, and the videos are reached by key, instead of walking every video of the
  // site in the sort order. A type holds a large share of the catalogue, so its whole-table
  // list keeps the walk.
  bool links_lead = false;
  if (c.types != 0) {
    const auto& l = q.TypeRelation;
    d = d.Join(l, l.ResID.EqCol(t.ID)).Where(l.TypeID.Eq(c.types), l.DeletedAt.Eq(0));
    joined = true;
  }
  if (c.person_id != 0) {
    const auto& l = q.VideoPerson;
    d = d.Join(l, l.VideoID.EqCol(t.ID)).Where(l.PersonID.Eq(c.person_id), l.DeletedAt.Eq(0));
    joined = true;
    links_lead = true;
  }
  if (c.album_id != 0) {
    const auto& l = q.AlbumCollection;
    d = d.Join(l, l.ResID.EqCol(t.ID)).Where(l.AlbumID.Eq(c.album_id), l.DeletedAt.Eq(0));
    joined = true;
    links_lead = true;
  }
  if (c.no_id != 0) d = d.Where(t.ID.Neq(c.no_id));
  using constant::kPriceFree, constant::kPriceNone, constant::kPricePaid;
  if (c.price_type == kPriceFree) d = d.Where(t.PriceType.Eq(kPriceFree));
  if (c.price_type == kPricePaid) {
    d = d.Where(t.PriceType.Neq(kPriceFree), t.PriceType.Neq(kPriceNone));
  }
  if (!c.id_list.empty()) d = d.Where(t.ID.In(c.id_list));
  return VideoMatches{std::move(d), joined, links_lead, from_candidates};
}

Result<cmd::List<model::Video>> SqlAppRepo::videoList(
    const Ctx& ctx, const cmd::VideoListCmd& c, const cmd::RowSink<model::Video>* each) const {
  auto q = Root(ctx);
  const auto& t = q.Video;
  auto column = SortColumn(t, c.sort, "created_at");
  if (!column.ok()) return column.TakeError();
  auto m = videoMatches(ctx, q, c, KeywordFewBound(c.limit, c.order));
  if (!m.ok()) {
    return ReadFailed(ctx, c.order == "random" ? NoLine() : WithMsg(kVideoListFailed), m.error());
  }
  auto [d, joined, links_lead, from_candidates] = std::move(*m);
  if (from_candidates) {
    return ReadKeywordVideos(ctx, q, d, *column, c.order, c.offset, c.limit, each);
  }
  if (joined) d = d.Select(t.ALL);
  // A page or draw of a joined list, and a page past the first, are chosen over narrow rows,
  // and only their rows are read whole (narrow_page.cpp); a whole-table list reads every row
  // anyway.
  const bool far_page = c.limit > 0 && c.offset > 0 && c.order != "random";
  // A draw reads only its picks whole (the like list of a detail page draws 10 of 100).
  const bool draw = c.order == "random";
  // Rows handed to each come from the lists without a page, never from here.
  if (each == nullptr && ((joined && c.limit > 0) || draw || far_page)) {
    return ReadNarrowPage(ctx, q, d, *column, c.order, c.offset, c.limit);
  }
  if (links_lead) {
    // Rows sorted apart from the index come, among equal sort values, in the order the index
    // walk gave them: by id in the same direction (the draw's candidates are the descending
    // ones). Both duplicates of a video stay side by side.
    return ReadPageOrDraw(ctx, d.JoinsLead().Order(Directed(*column, c.order)), t.ID, c.order,
                          c.offset, c.limit, WithMsg("查询视频列表失败"), each);
  }
  if (!c.id_list.empty()) {
    // Listed videos are read by key and sorted apart, ties by id as the sort index's walk.
    return ReadPageOrDraw(ctx, d.ByKey().Order(Directed(*column, c.order)), t.ID, c.order, c.offset,
                          c.limit, WithMsg("查询视频列表失败"), each);
  }
  return ReadPageOrDraw(ctx, d, *column, c.order, c.offset, c.limit, WithMsg("查询视频列表失败"),
                        each);
}

Result<model::Video> SqlAppRepo::MustGetVideo(const Ctx& ctx, const cmd::GetVideoCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Video;
  return MustGet(
      ctx,
      t.WithContext(ctx)
          .Where(t.ID.Eq(c.id), t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id))
          .First(),
      "视频不存在", NoLine());
}

Result<std::vector<model::VideoPerson>> SqlAppRepo::VideoPersonList(
    const Ctx& ctx, const cmd::VideoPersonListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.VideoPerson;
  auto rows = t.WithContext(ctx).Where(t.VideoID.Eq(c.video_id), t.SiteID.Eq(c.site_id)).Find();
  if (!rows.ok()) return ReadFailed(ctx, ErrOnly(), rows.error());
  return std::move(*rows);
}

}  // namespace lr::data::frontend
