// Atlas and article lists (paged or drawn at random), single atlases and articles, and their
// chapters. The atlas and article reads are twins over their own tables.
#include "internal/data/app/frame.h"
#include "internal/data/app/keyword_plan.h"
#include "internal/data/app/sql_app_repo_impl.h"

namespace lr::data::frontend {
namespace {

// The conditions, joins and read of a list over t (the atlas or article descriptor); with each,
// the rows go there as they are read and the list holds none.
template <class Desc, class Kw>
auto ContentList(const Ctx& ctx, const query::Query& q, const Desc& t, const Kw& k,
                 const cmd::ContentListCmd& c, std::string_view fail_msg, log::Site site,
                 const cmd::RowSink<typename Desc::Do::RowType>* each = nullptr)
    -> Result<cmd::List<typename Desc::Do::RowType>> {
  auto d = t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id));
  if (c.category_id != 0) d = d.Where(t.CategID.Eq(c.category_id));
  if (c.sub_category_id != 0) d = d.Where(t.SubcategID.Eq(c.sub_category_id));
  using constant::kPriceFree, constant::kPriceNone, constant::kPricePaid;
  if (c.price_type == kPriceFree) d = d.Where(t.PriceType.Eq(kPriceFree));
  if (c.price_type == kPricePaid) {
    d = d.Where(t.PriceType.Neq(kPriceNone), t.PriceType.Neq(kPriceFree));
  }
  if (c.types != 0) {
    // The link's module is not compared; duplicates are kept.
    const auto& l = q.TypeRelation;
    d = d.Join(l, l.ResID.EqCol(t.ID)).Where(l.TypeID.Eq(c.types), l.DeletedAt.Eq(0)).Select(t.ALL);
  }
  auto column = SortColumn(t, c.sort, "created_at");
  if (!column.ok()) return column.TakeError();
  // Few candidates from the narrow keyword rows lead the read (keyword_plan.h); the row's own
  // LIKE decides.
  bool by_key = !c.id_list.empty();
  // A bound pattern; the keyword's own "%" and "_" stay wildcards.
  if (!c.keyword.empty()) {
    const std::string p = "%" + c.keyword + "%";
    const int64_t bound = KeywordFewBound(c.limit, c.order);
    auto candidates = KeywordCandidates(ctx, k, c.site_id, p, bound);
    if (!candidates.ok()) {
      return ReadFailed(site, c.order == "random" ? NoLine() : WithMsg(fail_msg),
                        candidates.error());
    }
    if (static_cast<int64_t>(candidates->size()) <= bound) {
      d = d.Where(t.ID.In(std::move(*candidates)));
      by_key = true;
    } else {
      d = d.Where(
          t.ID.In(k.WithContext(ctx).Select(k.ID).Where(k.SiteID.Eq(c.site_id), k.Doc.Like(p))));
    }
    d = d.Where(t.Name.Like(p));
  }
  if (by_key) {
    // Listed rows are read by key and sorted apart; equal sort values come by id in the same
    // direction, as the walk of the sort index gives them.
    if (!c.id_list.empty()) d = d.Where(t.ID.In(c.id_list));
    d = d.ByKey().Order(Directed(*column, c.order));
    return ReadPageOrDraw(site, d, t.ID, c.order, c.offset, c.limit, WithMsg(fail_msg), each);
  }
  return ReadPageOrDraw(site, d, *column, c.order, c.offset, c.limit, WithMsg(fail_msg), each);
}

// A list's total after its rows went to each.
template <class R>
Result<int64_t> TotalOf(Result<cmd::List<R>> list) {
  if (!list.ok()) return list.TakeError();
  return list->total;
}

// The id, item, number and name of the chapters under the listed items (owner: t's item
// column) that have one of the numbers, in id order; the text stays behind.
template <class Desc, class Owner>
auto ChapterNames(const Ctx& ctx, const Desc& t, const Owner& owner, const cmd::ChapterNamesCmd& c,
                  std::string_view fail_msg) -> Result<std::vector<typename Desc::Do::RowType>> {
  auto rows = t.WithContext(ctx)
                  .Select(t.ID, owner, t.Number, t.Name)
                  .Where(owner.In(c.parent_ids), t.Number.In(c.numbers))
                  .Order(t.ID.Asc())
                  .Find();
  if (!rows.ok()) return ReadFailed(ctx, WithMsg(fail_msg), rows.error());
  return std::move(*rows);
}

}  // namespace

Result<cmd::List<model::Picture>> SqlAppRepo::PictureList(const Ctx& ctx,
                                                          const cmd::PictureListCmd& c) const {
  auto q = Root(ctx);
  return ContentList(ctx, q, q.Picture, q.PictureKw, c, "查询图集列表失败", ctx);
}

Result<int64_t> SqlAppRepo::EachPicture(const Ctx& ctx, const cmd::PictureListCmd& c,
                                        const cmd::RowSink<model::Picture>& each) const {
  auto q = Root(ctx);
  return TotalOf(ContentList(ctx, q, q.Picture, q.PictureKw, c, "查询图集列表失败", ctx, &each));
}

Result<int64_t> SqlAppRepo::EachArticle(const Ctx& ctx, const cmd::ArticleListCmd& c,
                                        const cmd::RowSink<model::Article>& each) const {
  auto q = Root(ctx);
  return TotalOf(ContentList(ctx, q, q.Article, q.ArticleKw, c, "查询文章列表失败", ctx, &each));
}

Result<cmd::List<model::Article>> SqlAppRepo::ArticleList(const Ctx& ctx,
                                                          const cmd::ArticleListCmd& c) const {
  auto q = Root(ctx);
  return ContentList(ctx, q, q.Article, q.ArticleKw, c, "查询文章列表失败", ctx);
}

Result<model::Picture> SqlAppRepo::MustGetPicture(const Ctx& ctx,
                                                  const cmd::GetPictureCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Picture;
  return MustGet(
      ctx,
      t.WithContext(ctx)
          .Where(t.ID.Eq(c.id), t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id))
          .First(),
      "图集不存在", WithMsg("查询图集失败"));
}

Result<model::Article> SqlAppRepo::MustGetArticle(const Ctx& ctx,
                                                  const cmd::GetArticleCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Article;
  return MustGet(
      ctx,
      t.WithContext(ctx)
          .Where(t.ID.Eq(c.id), t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id))
          .First(),
      "文章不存在", WithMsg("查询文章失败"));
}

// Chapters come in number order (the lowest id first among equal numbers).
Result<cmd::List<model::PictureChapter>> SqlAppRepo::PictureChapterList(
    const Ctx& ctx, const cmd::PictureChapterListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.PictureChapter;
  auto d = t.WithContext(ctx);
  if (c.picture_id != 0) d = d.Where(t.PictureID.Eq(c.picture_id));
  return ReadPage(ctx, d.Order(t.Number.Asc()), t.ID.Asc(), c.offset, c.limit,
                  WithMsg("查询图集章节列表失败"));
}

Result<cmd::List<model::ArticleChapter>> SqlAppRepo::ArticleChapterList(
    const Ctx& ctx, const cmd::ArticleChapterListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.ArticleChapter;
  // The chapter text stays behind: a list shows names only.
  auto d = t.WithContext(ctx).Select(t.ID, t.ArticleID, t.Number, t.Name, t.CreatedAt, t.UpdatedAt);
  if (c.article_id != 0) d = d.Where(t.ArticleID.Eq(c.article_id));
  return ReadPage(ctx, d.Order(t.Number.Asc()), t.ID.Asc(), c.offset, c.limit,
                  WithMsg("查询文章章节列表失败"));
}

Result<model::PictureChapter> SqlAppRepo::MustGetPictureChapter(
    const Ctx& ctx, const cmd::GetPictureChapterCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.PictureChapter;
  // Neither the atlas's state nor its site is tested.
  return MustGet(
      ctx, t.WithContext(ctx).Where(t.PictureID.Eq(c.picture_id), t.Number.Eq(c.number)).First(),
      "章节不存在", WithMsg("查询图集章节失败"));
}

Result<model::ArticleChapter> SqlAppRepo::MustGetArticleChapter(
    const Ctx& ctx, const cmd::GetArticleChapterCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.ArticleChapter;
  return MustGet(
      ctx, t.WithContext(ctx).Where(t.ArticleID.Eq(c.article_id), t.Number.Eq(c.number)).First(),
      "章节不存在", WithMsg("查询文章章节失败"));
}

Result<std::vector<model::PictureChapter>> SqlAppRepo::PictureChapterNames(
    const Ctx& ctx, const cmd::ChapterNamesCmd& c) const {
  if (c.parent_ids.empty() || c.numbers.empty()) return std::vector<model::PictureChapter>{};
  auto q = Root(ctx);
  return ChapterNames(ctx, q.PictureChapter, q.PictureChapter.PictureID, c, "查询图集章节失败");
}

Result<std::vector<model::ArticleChapter>> SqlAppRepo::ArticleChapterNames(
    const Ctx& ctx, const cmd::ChapterNamesCmd& c) const {
  if (c.parent_ids.empty() || c.numbers.empty()) return std::vector<model::ArticleChapter>{};
  auto q = Root(ctx);
  return ChapterNames(ctx, q.ArticleChapter, q.ArticleChapter.ArticleID, c, "查询文章章节失败");
}

}  // namespace lr::data::frontend
