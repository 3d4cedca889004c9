// The atlas and article views: recommendations, filters, lists, details and chapters.
#include <utility>

#include "common/base/count_memo.h"
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/command_rules.h"
#include "internal/biz/app/tagged.h"

namespace lr::biz {

namespace cmd = repo::app;

namespace {

// A page or a draw is short; any other list runs from its offset to the end of the table.
bool IsShort(const cmd::ContentListCmd& c) {
  // The order is tested too because a draw may come with limit 0: limit 0 with order "random" is
  // short, limit 20 is short under any order, and limit 0 with another order is not.
  return c.limit != 0 || c.order == "random";
}

}  // namespace

// ---- steps ----

Result<app::ContentFilterView> AppUseCase::contentFilter(const Ctx& ctx, int32_t module,
                                                         int64_t site_id) const {
  // The view is filled by three reads in turn, all for the same module and site. The first failure
  // is the answer and what was read before it is dropped, so a caller gets all three lists or
  // none.
  app::ContentFilterView view;
  auto main =
      CategoryList(ctx, {.module = module, .type = cmd::kMainCategories, .site_id = site_id});
  if (!main.ok()) return main.TakeError();
  view.categories = std::move(*main);
  auto subs =
      CategoryList(ctx, {.module = module, .type = cmd::kSubCategories, .site_id = site_id});
  if (!subs.ok()) return subs.TakeError();
  view.sub_categories = std::move(*subs);
  auto types = typesList(ctx, {.module = module, .site_id = site_id});
  if (!types.ok()) return types.TakeError();
  view.types = std::move(*types);
  return view;
}

// Reads one atlas with its tags for GetPicture and GetResourceBasic. It leaves the view count to
// GetPicture, so a summary does not raise the popularity of what it names.
Result<app::Tagged<model::Picture>> AppUseCase::getPicture(const Ctx& ctx,
                                                           const cmd::GetPictureCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app::WithTags(ctx, *app_, app_->MustGetPicture(ctx, c));
}

Result<app::Tagged<model::Article>> AppUseCase::getArticle(const Ctx& ctx,
                                                           const cmd::GetArticleCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app::WithTags(ctx, *app_, app_->MustGetArticle(ctx, c));
}

// ---- atlases ----

Result<app::PictureRecommendView> AppUseCase::PictureRecommend(const Ctx& ctx, int64_t site_id,
                                                               int32_t free_limit,
                                                               int32_t hot_limit,
                                                               int32_t category_limit) const {
  app::PictureRecommendView view;
  // This overload returns the rows in hand, so the limits matter: a free_limit of 0 means no limit
  // and would bring the whole free list into the view.
  auto free = PictureList(ctx, {.limit = free_limit,
                                .sort = "updated_at",
                                .price_type = constant::kPriceFree,
                                .site_id = site_id});
  if (!free.ok()) return free.TakeError();
  view.free = std::move(*free);
  // The hot list sets no price_type while the free list does, so their totals come from different
  // counts and there is none to share, unlike in ArticleRecommend.
  auto hot = PictureList(ctx, {.limit = hot_limit, .sort = "popularity", .site_id = site_id});
  if (!hot.ok()) return hot.TakeError();
  view.hot = std::move(*hot);
  auto categs = CategoryList(ctx, {.limit = category_limit,
                                   .module = constant::kModulePicture,
                                   .type = cmd::kMainCategories,
                                   .site_id = site_id});
  if (!categs.ok()) return categs.TakeError();
  view.categories = std::move(*categs);
  return view;
}

Result<app::ContentFilterView> AppUseCase::PictureFilter(const Ctx& ctx, int64_t site_id) const {
  return contentFilter(ctx, constant::kModulePicture, site_id);
}

Error AppUseCase::PictureList(const Ctx& ctx, const cmd::ContentListCmd& c,
                              Out<model::Picture>& out) const {
  // ContentListCmd has its own two checks: the generic Check would not compile for it, because its
  // RulesOf is deleted. The check comes before out is touched, so a refused command writes nothing
  // to the reply.
  if (Error e = app::Checked(app::CheckPictureList(c))) return e;
  if (IsShort(c)) return out.Put(app_->PictureList(ctx, c));
  // Both reads answer the same command, and out picks one. The lambdas hold ctx and c by
  // reference, so they may run during this call but must not be kept for later.
  return out.Read([&] { return app_->PictureList(ctx, c); },
                  [&](const auto& each) { return app_->EachPicture(ctx, c, each); });
}

// For callers that need the rows themselves, such as PictureRecommend and ResourceBasicList. Even
// a list without a limit is held whole here, since there is no sink to pass rows to.
Result<app::List<model::Picture>> AppUseCase::PictureList(const Ctx& ctx,
                                                          const cmd::ContentListCmd& c) const {
  if (Error e = app::Checked(app::CheckPictureList(c))) return e;
  return app_->PictureList(ctx, c);
}

// Reads the atlas, then its chapters, and counts the view last, so a missing atlas or a failed
// chapter read ends in done with the error and counts nothing.
void AppUseCase::GetPicture(const Ctx& ctx, int64_t id, int64_t site_id,
                            Then<app::PictureDetail> done) const {
  auto picture = getPicture(ctx, {.id = id, .site_id = site_id});
  if (!picture.ok()) return done(picture.TakeError());
  // Neither this read nor the count is given site_id. getPicture is the step that receives it, so
  // it has to succeed before the bare id is used.
  auto chapters = PictureChapterList(ctx, id, 0, 0);
  if (!chapters.ok()) return done(chapters.TakeError());
  // Copied out first because the call below moves *picture into the detail, and C++ does not fix
  // the order in which a call's arguments are evaluated.
  const int64_t res_id = picture->row.id;
  countThenAnswer(
      ctx, res_id, constant::kModulePicture,
      app::PictureDetail{.picture = std::move(*picture), .chapters = std::move(*chapters)},
      std::move(done));
}

Result<app::List<model::PictureChapter>> AppUseCase::PictureChapterList(const Ctx& ctx,
                                                                        int64_t picture_id,
                                                                        int32_t limit,
                                                                        int32_t offset) const {
  const cmd::PictureChapterListCmd c{.picture_id = picture_id, .limit = limit, .offset = offset};
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->PictureChapterList(ctx, c);
}

Result<model::PictureChapter> AppUseCase::GetPictureChapter(
    const Ctx& ctx, const cmd::GetPictureChapterCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->MustGetPictureChapter(ctx, c);
}

// ---- articles ----

Result<app::ArticleRecommendView> AppUseCase::ArticleRecommend(const Ctx& ctx, int64_t site_id,
                                                               int32_t hot_limit,
                                                               int32_t latest_limit,
                                                               int32_t free_limit,
                                                               int32_t category_limit) const {
  app::ArticleRecommendView view;
  // The hot and latest lists hold the same articles in two orders: one count gives both totals.
  const Ctx shared = SharingCounts(ctx);
  // Limit and order change the rows, not the total: with 250 articles, a hot_limit of 10 and a
  // latest_limit of 5, the lists hold 10 and 5 rows and both totals are 250.
  auto hot = ArticleList(shared, {.limit = hot_limit, .sort = "popularity", .site_id = site_id});
  if (!hot.ok()) return hot.TakeError();
  view.hot = std::move(*hot);
  auto latest =
      ArticleList(shared, {.limit = latest_limit, .sort = "updated_at", .site_id = site_id});
  if (!latest.ok()) return latest.TakeError();
  view.latest = std::move(*latest);
  // The price filter narrows this list, so its total is a count of its own even under the shared
  // context.
  auto free = ArticleList(shared, {.limit = free_limit,
                                   .sort = "updated_at",
                                   .price_type = constant::kPriceFree,
                                   .site_id = site_id});
  if (!free.ok()) return free.TakeError();
  view.free = std::move(*free);
  auto categs = CategoryList(ctx, {.limit = category_limit,
                                   .module = constant::kModuleArticle,
                                   .type = cmd::kMainCategories,
                                   .site_id = site_id});
  if (!categs.ok()) return categs.TakeError();
  view.categories = std::move(*categs);
  return view;
}

Result<app::ContentFilterView> AppUseCase::ArticleFilter(const Ctx& ctx, int64_t site_id) const {
  return contentFilter(ctx, constant::kModuleArticle, site_id);
}

Error AppUseCase::ArticleList(const Ctx& ctx, const cmd::ContentListCmd& c,
                              Out<model::Article>& out) const {
  if (Error e = app::Checked(app::CheckArticleList(c))) return e;
  if (IsShort(c)) return out.Put(app_->ArticleList(ctx, c));
  return out.Read([&] { return app_->ArticleList(ctx, c); },
                  [&](const auto& each) { return app_->EachArticle(ctx, c, each); });
}

Result<app::List<model::Article>> AppUseCase::ArticleList(const Ctx& ctx,
                                                          const cmd::ContentListCmd& c) const {
  if (Error e = app::Checked(app::CheckArticleList(c))) return e;
  return app_->ArticleList(ctx, c);
}

// The detail carries no chapters, unlike an atlas's; they are asked for through
// ArticleChapterList.
void AppUseCase::GetArticle(const Ctx& ctx, int64_t id, int64_t site_id,
                            Then<app::ArticleDetail> done) const {
  auto article = getArticle(ctx, {.id = id, .site_id = site_id});
  if (!article.ok()) return done(article.TakeError());
  const int64_t res_id = article->row.id;
  countThenAnswer(ctx, res_id, constant::kModuleArticle,
                  app::ArticleDetail{.article = std::move(*article)}, std::move(done));
}

Result<app::List<model::ArticleChapter>> AppUseCase::ArticleChapterList(const Ctx& ctx,
                                                                        int64_t article_id,
                                                                        int32_t limit,
                                                                        int32_t offset) const {
  // This list read leaves the chapters' text out; GetArticleChapter is the way to the text of one.
  const cmd::ArticleChapterListCmd c{.article_id = article_id, .limit = limit, .offset = offset};
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->ArticleChapterList(ctx, c);
}

Result<model::ArticleChapter> AppUseCase::GetArticleChapter(
    const Ctx& ctx, const cmd::GetArticleChapterCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->MustGetArticleChapter(ctx, c);
}

}  // namespace lr::biz
