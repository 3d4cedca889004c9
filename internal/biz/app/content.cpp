// The atlas and article views: recommendations, filters, lists, details and chapters.
#include <type_traits>

#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/convert.h"

namespace lr::biz {

namespace cmd = repo::app;

namespace {

template <class Req>
cmd::ContentListCmd ListCmdOf(const Req& req) {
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

// A list of every row from the offset on, each entry written to out as its row is read; the
// returned list keeps none and carries the total.
template <class ListMsg, class Row, class Read>
Result<ListMsg> Streamed(ReplyStream& out, const Read& read) {
  ListMsg res;
  if (Error e = out.BeginList(res, res, ListMsg::kListFieldNumber)) return e;
  std::remove_cvref_t<decltype(res.list(0))> msg;
  const cmd::RowSink<Row> each = [&](Row&& row) {
    msg.Clear();
    appconv::Fill(std::move(row), &msg);
    return out.Add(msg);
  };
  auto total = read(each);
  if (!total.ok()) return total.TakeError();
  res.set_total(*total);
  return res;
}

}  // namespace

// ---- steps ----

Result<app_api::PictureList> AppUseCase::pictureList(const Ctx& ctx,
                                                     const cmd::PictureListCmd& c) const {
  auto list = app_->PictureList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::PictureList>(std::move(*list));
}

Result<app_api::ArticleList> AppUseCase::articleList(const Ctx& ctx,
                                                     const cmd::ArticleListCmd& c) const {
  auto list = app_->ArticleList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::ArticleList>(std::move(*list));
}

Result<app_api::Picture> AppUseCase::getPicture(const Ctx& ctx, const cmd::GetPictureCmd& c) const {
  auto row = app_->MustGetPicture(ctx, c);
  if (!row.ok()) return row.TakeError();
  auto tags = app_->TagRelationList(ctx, row->id);
  if (!tags.ok()) return tags.TakeError();
  app_api::Picture msg;
  appconv::Fill(std::move(*row), &msg);
  msg.set_tags(appconv::JoinTags(tags->rows));
  return msg;
}

Result<app_api::Article> AppUseCase::getArticle(const Ctx& ctx, const cmd::GetArticleCmd& c) const {
  auto row = app_->MustGetArticle(ctx, c);
  if (!row.ok()) return row.TakeError();
  auto tags = app_->TagRelationList(ctx, row->id);
  if (!tags.ok()) return tags.TakeError();
  app_api::Article msg;
  appconv::Fill(std::move(*row), &msg);
  msg.set_tags(appconv::JoinTags(tags->rows));
  return msg;
}

Result<app_api::PictureChapterList> AppUseCase::pictureChapterList(const Ctx& ctx,
                                                                   int64_t picture_id,
                                                                   int32_t limit,
                                                                   int32_t offset) const {
  auto list =
      app_->PictureChapterList(ctx, {.picture_id = picture_id, .limit = limit, .offset = offset});
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::PictureChapterList>(std::move(*list));
}

Result<app_api::ArticleChapterList> AppUseCase::articleChapterList(const Ctx& ctx,
                                                                   int64_t article_id,
                                                                   int32_t limit,
                                                                   int32_t offset) const {
  auto list =
      app_->ArticleChapterList(ctx, {.article_id = article_id, .limit = limit, .offset = offset});
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::ArticleChapterList>(std::move(*list));
}

Result<app_api::PictureChapter> AppUseCase::getPictureChapter(
    const Ctx& ctx, const cmd::GetPictureChapterCmd& c) const {
  auto row = app_->MustGetPictureChapter(ctx, c);
  if (!row.ok()) return row.TakeError();
  app_api::PictureChapter msg;
  appconv::Fill(std::move(*row), &msg);
  return msg;
}

Result<app_api::ArticleChapter> AppUseCase::getArticleChapter(
    const Ctx& ctx, const cmd::GetArticleChapterCmd& c) const {
  auto row = app_->MustGetArticleChapter(ctx, c);
  if (!row.ok()) return row.TakeError();
  app_api::ArticleChapter msg;
  appconv::Fill(std::move(*row), &msg);
  return msg;
}

// ---- atlases ----

Result<app_api::PictureRecommendRes> AppUseCase::PictureRecommend(
    const Ctx& ctx, const app_api::PictureRecommendReq& req) const {
  app_api::PictureRecommendRes res;
  auto free = pictureList(
      ctx,
      {.limit = req.free_limit(), .sort = "updated_at", .price_type = 1, .site_id = req.site_id()});
  if (!free.ok()) return free.TakeError();
  *res.mutable_free_list() = std::move(*free);
  auto hot =
      pictureList(ctx, {.limit = req.hot_limit(), .sort = "popularity", .site_id = req.site_id()});
  if (!hot.ok()) return hot.TakeError();
  *res.mutable_hot_list() = std::move(*hot);
  auto categs = categoryList(ctx, {.limit = req.category_limit(),
                                   .module = cmd::kPopPicture,
                                   .type = 1,
                                   .site_id = req.site_id()});
  if (!categs.ok()) return categs.TakeError();
  *res.mutable_category_list() = std::move(*categs);
  return res;
}

Result<app_api::PictureFilterRes> AppUseCase::PictureFilter(
    const Ctx& ctx, const app_api::PictureFilterReq& req) const {
  app_api::PictureFilterRes res;
  auto main = categoryList(ctx, {.module = cmd::kPopPicture, .type = 1, .site_id = req.site_id()});
  if (!main.ok()) return main.TakeError();
  *res.mutable_category_list() = std::move(*main);
  auto subs = categoryList(ctx, {.module = cmd::kPopPicture, .type = 2, .site_id = req.site_id()});
  if (!subs.ok()) return subs.TakeError();
  *res.mutable_sub_category_list() = std::move(*subs);
  auto types = typesList(ctx, {.module = cmd::kPopPicture, .site_id = req.site_id()});
  if (!types.ok()) return types.TakeError();
  *res.mutable_types_list() = std::move(*types);
  return res;
}

Result<app_api::PictureList> AppUseCase::PictureList(const Ctx& ctx,
                                                     const app_api::PictureListReq& req) const {
  const auto c = ListCmdOf(req);
  ReplyStream* out = ReplyStreamOf(ctx);
  if (out == nullptr || c.limit != 0 || c.order == "random") return pictureList(ctx, c);
  return Streamed<app_api::PictureList, model::Picture>(
      *out, [&](const auto& each) { return app_->EachPicture(ctx, c, each); });
}

Result<app_api::GetPictureRes> AppUseCase::GetPicture(const Ctx& ctx,
                                                      const app_api::GetPictureReq& req) const {
  app_api::GetPictureRes res;
  auto picture = getPicture(ctx, {.id = req.id(), .site_id = req.site_id()});
  if (!picture.ok()) return picture.TakeError();
  auto chapters = pictureChapterList(ctx, req.id(), 0, 0);
  if (!chapters.ok()) return chapters.TakeError();
  if (Error err = countView(ctx, picture->id(), cmd::kPopPicture)) return err;
  auto extra = getExtra(ctx, picture->id(), cmd::kPopPicture);
  if (!extra.ok()) return extra.TakeError();
  *res.mutable_picture() = std::move(*picture);
  *res.mutable_picture_chapter_list() = std::move(*chapters);
  *res.mutable_extra() = std::move(*extra);
  return res;
}

Result<app_api::PictureChapterList> AppUseCase::PictureChapterList(
    const Ctx& ctx, const app_api::PictureChapterListReq& req) const {
  return pictureChapterList(ctx, req.picture_id(), req.limit(), req.offset());
}

Result<app_api::PictureChapter> AppUseCase::GetPictureChapter(
    const Ctx& ctx, const app_api::GetPictureChapterReq& req) const {
  return getPictureChapter(ctx, {.picture_id = req.picture_id(), .number = req.number()});
}

// ---- articles ----

Result<app_api::ArticleRecommendRes> AppUseCase::ArticleRecommend(
    const Ctx& ctx, const app_api::ArticleRecommendReq& req) const {
  app_api::ArticleRecommendRes res;
  const int64_t site = req.site_id();
  auto hot = articleList(ctx, {.limit = req.hot_limit(), .sort = "popularity", .site_id = site});
  if (!hot.ok()) return hot.TakeError();
  *res.mutable_hot_list() = std::move(*hot);
  auto latest =
      articleList(ctx, {.limit = req.latest_limit(), .sort = "updated_at", .site_id = site});
  if (!latest.ok()) return latest.TakeError();
  *res.mutable_latest_list() = std::move(*latest);
  auto free = articleList(
      ctx, {.limit = req.free_limit(), .sort = "updated_at", .price_type = 1, .site_id = site});
  if (!free.ok()) return free.TakeError();
  *res.mutable_free_list() = std::move(*free);
  auto categs = categoryList(
      ctx, {.limit = req.category_limit(), .module = cmd::kPopArticle, .type = 1, .site_id = site});
  if (!categs.ok()) return categs.TakeError();
  *res.mutable_category_list() = std::move(*categs);
  return res;
}

Result<app_api::ArticleFilterRes> AppUseCase::ArticleFilter(
    const Ctx& ctx, const app_api::ArticleFilterReq& req) const {
  app_api::ArticleFilterRes res;
  auto main = categoryList(ctx, {.module = cmd::kPopArticle, .type = 1, .site_id = req.site_id()});
  if (!main.ok()) return main.TakeError();
  *res.mutable_category_list() = std::move(*main);
  auto subs = categoryList(ctx, {.module = cmd::kPopArticle, .type = 2, .site_id = req.site_id()});
  if (!subs.ok()) return subs.TakeError();
  *res.mutable_sub_category_list() = std::move(*subs);
  auto types = typesList(ctx, {.module = cmd::kPopArticle, .site_id = req.site_id()});
  if (!types.ok()) return types.TakeError();
  *res.mutable_types_list() = std::move(*types);
  return res;
}

Result<app_api::ArticleList> AppUseCase::ArticleList(const Ctx& ctx,
                                                     const app_api::ArticleListReq& req) const {
  const auto c = ListCmdOf(req);
  ReplyStream* out = ReplyStreamOf(ctx);
  if (out == nullptr || c.limit != 0 || c.order == "random") return articleList(ctx, c);
  return Streamed<app_api::ArticleList, model::Article>(
      *out, [&](const auto& each) { return app_->EachArticle(ctx, c, each); });
}

Result<app_api::GetArticleRes> AppUseCase::GetArticle(const Ctx& ctx,
                                                      const app_api::GetArticleReq& req) const {
  app_api::GetArticleRes res;
  auto article = getArticle(ctx, {.id = req.id(), .site_id = req.site_id()});
  if (!article.ok()) return article.TakeError();
  if (Error err = countView(ctx, article->id(), cmd::kPopArticle)) return err;
  auto extra = getExtra(ctx, article->id(), cmd::kPopArticle);
  if (!extra.ok()) return extra.TakeError();
  *res.mutable_article() = std::move(*article);
  *res.mutable_extra() = std::move(*extra);
  return res;
}

Result<app_api::ArticleChapterList> AppUseCase::ArticleChapterList(
    const Ctx& ctx, const app_api::ArticleChapterListReq& req) const {
  return articleChapterList(ctx, req.article_id(), req.limit(), req.offset());
}

Result<app_api::ArticleChapter> AppUseCase::GetArticleChapter(
    const Ctx& ctx, const app_api::GetArticleChapterReq& req) const {
  return getArticleChapter(ctx, {.article_id = req.article_id(), .number = req.number()});
}

}  // namespace lr::biz
