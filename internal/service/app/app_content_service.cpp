// The atlas and article routes: recommendations, filters, lists, details and chapters.
#include <utility>

#include "internal/service/app/app_service.h"
#include "internal/service/app/convert.h"
#include "internal/service/app/reply_list.h"
#include "internal/service/app/view_reply.h"

namespace lr::service {

namespace {

// Serves the atlas and the article list, whose requests must therefore keep the same accessor
// names. The limit goes through unchanged: zero asks for everything, which is why RegisterRoutes
// binds both lists with BindUnbounded.
template <class Req>
repo::app::ContentListCmd ListCmdOf(const Req& req) {
  return {.limit = req.limit(),
          .offset = req.offset(),
          .sort = req.sort(),
          .order = req.order(),
          .sub_category_id = req.sub_category_id(),
          .category_id = req.category_id(),
          .price_type = req.price_type(),
          .site_id = req.site_id(),
          .types = req.types(),
          .keyword = req.keyword()};
}

// Takes the view by value so that its three lists can be moved into the reply. Any Res used here
// needs the same three list fields.
template <class Res>
Res FilterOf(biz::app::ContentFilterView view) {
  Res res;
  appconv::FillList(std::move(view.categories), res.mutable_category_list());
  appconv::FillList(std::move(view.sub_categories), res.mutable_sub_category_list());
  appconv::FillList(std::move(view.types), res.mutable_types_list());
  return res;
}

// A single row as its message.
template <class Msg, class Row>
Result<Msg> One(Result<Row> row) {
  // The error has to leave before the row is dereferenced. Callers name only Msg; Row is deduced
  // from the argument.
  if (!row.ok()) return row.TakeError();
  Msg msg;
  appconv::Fill(std::move(*row), &msg);
  return msg;
}

}  // namespace

// ---- atlases ----

Result<app_api::PictureRecommendRes> AppService::PictureRecommendApp(
    const Ctx& ctx, const app_api::PictureRecommendReq& req) const {
  // The limits are positional, and their order is not the one ArticleRecommendApp uses: here free,
  // hot, category; there hot, latest, free, category.
  auto view = uc_->PictureRecommend(ctx, req.site_id(), req.free_limit(), req.hot_limit(),
                                    req.category_limit());
  if (!view.ok()) return view.TakeError();
  app_api::PictureRecommendRes res;
  appconv::FillList(std::move(view->free), res.mutable_free_list());
  appconv::FillList(std::move(view->hot), res.mutable_hot_list());
  appconv::FillList(std::move(view->categories), res.mutable_category_list());
  return res;
}

Result<app_api::PictureFilterRes> AppService::PictureFilterApp(
    const Ctx& ctx, const app_api::PictureFilterReq& req) const {
  auto view = uc_->PictureFilter(ctx, req.site_id());
  if (!view.ok()) return view.TakeError();
  return FilterOf<app_api::PictureFilterRes>(std::move(*view));
}

Result<app_api::PictureList> AppService::PictureListApp(const Ctx& ctx,
                                                        const app_api::PictureListReq& req) const {
  app_api::PictureList res;
  // The use case writes its rows through out straight into res, so there is no list to convert
  // afterwards, and res must outlive the call.
  auto out = ReplyListOf<model::Picture>(ctx, res, &res);
  // An Error that tests true means failure; whatever rows res already holds are then dropped with
  // it.
  if (Error e = uc_->PictureList(ctx, ListCmdOf(req), out)) return e;
  return res;
}

void AppService::GetPictureApp(const Ctx& ctx, const app_api::GetPictureReq& req,
                               Then<app_api::GetPictureRes> done) const {
  // The answer comes through done, possibly after this function has returned. The filling lambda
  // captures nothing, so it holds no reference to ctx or req; done is moved into the ViewReply
  // that the use case receives.
  uc_->GetPicture(
      ctx, req.id(), req.site_id(),
      ViewReply<app_api::GetPictureRes, biz::app::PictureDetail>(
          std::move(done), [](biz::app::PictureDetail&& d, app_api::GetPictureRes* res) {
            appconv::Fill(std::move(d.picture), res->mutable_picture());
            appconv::FillList(std::move(d.chapters), res->mutable_picture_chapter_list());
            // Unlike the picture and the chapters, extra is passed without a move.
            appconv::Fill(d.extra, res->mutable_extra());
          }));
}

Result<app_api::PictureChapterList> AppService::PictureChapterListApp(
    const Ctx& ctx, const app_api::PictureChapterListReq& req) const {
  // The limit comes before the offset here. The chapters arrive as a finished list, not through a
  // reply list as in PictureListApp.
  auto list = uc_->PictureChapterList(ctx, req.picture_id(), req.limit(), req.offset());
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::PictureChapterList>(std::move(*list));
}

Result<app_api::PictureChapter> AppService::GetPictureChapterApp(
    const Ctx& ctx, const app_api::GetPictureChapterReq& req) const {
  // A chapter is found by its atlas and its number within it, not by an id of its own.
  return One<app_api::PictureChapter>(
      uc_->GetPictureChapter(ctx, {.picture_id = req.picture_id(), .number = req.number()}));
}

// ---- articles ----

Result<app_api::ArticleRecommendRes> AppService::ArticleRecommendApp(
    const Ctx& ctx, const app_api::ArticleRecommendReq& req) const {
  // Hot, latest, free, category: keep this order in step with the use case's parameters, since the
  // reply is filled from the matching lists below.
  auto view = uc_->ArticleRecommend(ctx, req.site_id(), req.hot_limit(), req.latest_limit(),
                                    req.free_limit(), req.category_limit());
  if (!view.ok()) return view.TakeError();
  app_api::ArticleRecommendRes res;
  appconv::FillList(std::move(view->hot), res.mutable_hot_list());
  appconv::FillList(std::move(view->latest), res.mutable_latest_list());
  appconv::FillList(std::move(view->free), res.mutable_free_list());
  appconv::FillList(std::move(view->categories), res.mutable_category_list());
  return res;
}

Result<app_api::ArticleFilterRes> AppService::ArticleFilterApp(
    const Ctx& ctx, const app_api::ArticleFilterReq& req) const {
  auto view = uc_->ArticleFilter(ctx, req.site_id());
  if (!view.ok()) return view.TakeError();
  return FilterOf<app_api::ArticleFilterRes>(std::move(*view));
}

Result<app_api::ArticleList> AppService::ArticleListApp(const Ctx& ctx,
                                                        const app_api::ArticleListReq& req) const {
  app_api::ArticleList res;
  // Same path as PictureListApp, with the row type naming what is written into the reply.
  auto out = ReplyListOf<model::Article>(ctx, res, &res);
  if (Error e = uc_->ArticleList(ctx, ListCmdOf(req), out)) return e;
  return res;
}

void AppService::GetArticleApp(const Ctx& ctx, const app_api::GetArticleReq& req,
                               Then<app_api::GetArticleRes> done) const {
  // Works as GetPictureApp does, but the reply holds no chapters; clients get those from
  // ArticleChapterListApp.
  uc_->GetArticle(
      ctx, req.id(), req.site_id(),
      ViewReply<app_api::GetArticleRes, biz::app::ArticleDetail>(
          std::move(done), [](biz::app::ArticleDetail&& d, app_api::GetArticleRes* res) {
            appconv::Fill(std::move(d.article), res->mutable_article());
            appconv::Fill(d.extra, res->mutable_extra());
          }));
}

Result<app_api::ArticleChapterList> AppService::ArticleChapterListApp(
    const Ctx& ctx, const app_api::ArticleChapterListReq& req) const {
  auto list = uc_->ArticleChapterList(ctx, req.article_id(), req.limit(), req.offset());
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::ArticleChapterList>(std::move(*list));
}

Result<app_api::ArticleChapter> AppService::GetArticleChapterApp(
    const Ctx& ctx, const app_api::GetArticleChapterReq& req) const {
  // The number counts within the article, so both values are needed to name one chapter.
  return One<app_api::ArticleChapter>(
      uc_->GetArticleChapter(ctx, {.article_id = req.article_id(), .number = req.number()}));
}

}  // namespace lr::service
