#include "internal/service/article_service.h"

#include <utility>
#include <vector>

#include "internal/service/popularity_fields.h"
#include "internal/service/video_forms.h"

namespace lr::service {
namespace {

// The fields add and update share; an add also carries its site, an update its id.
template <class Req>
biz::ChapteredForm ArticleFormOf(const Req& req) {
  biz::ChapteredForm form;
  biz::ChapteredItem& p = form.item;
  p.name = req.article_name();
  p.categ_id = req.article_categ_id();
  p.subcateg_id = req.article_subcateg_id();
  p.publish_status = req.publish_state();
  p.price = req.article_price();
  p.price_type = req.article_price_type();
  p.author = req.article_author();
  p.status = req.article_status();
  p.introduction = req.article_introduction();
  p.cover_vertical = req.article_cover_vertical();
  p.cover_vertical_type = req.article_cover_vertical_type();
  p.cover_horizontal = req.article_cover_horizontal();
  p.cover_horizontal_type = req.article_cover_horizontal_type();
  p.keywords = req.article_keyword();
  ReadPopForm(req, "article", &form.extra, &form.pop_add_star);
  form.album_ids.assign(req.article_album_ids().begin(), req.article_album_ids().end());
  form.type_ids.assign(req.type_ids().begin(), req.type_ids().end());
  form.tags = FormTags(req.article_tags());
  for (const auto& c : req.chapters()) {
    form.chapters.push_back({c.article_content(), c.chapter_no(), c.chapter_name()});
  }
  return form;
}

template <class List>
void FillArticleAlbums(const std::vector<model::AlbumCollection>& links, List* out) {
  for (const auto& link : links) {
    article_api::ArticleAlbum* a = out->Add();
    a->set_album_id(link.album_id);
    a->set_album_name(link.album_name);
  }
}

}  // namespace

ArticleSrvService::ArticleSrvService(std::shared_ptr<const biz::ChapteredUseCase> p_use)
    : p_use_(std::move(p_use)) {}

Result<article_api::ArticleListRes> ArticleSrvService::ArticleList(
    const Ctx& ctx, const article_api::ArticleListReq& req) const {
  biz::ChapteredQuery query;
  query.status = req.status();
  query.categ_id = req.categ_id();
  query.subcateg_id = req.subcateg_id();
  query.price_type = req.price_type();
  query.publish_state = req.publish_state();
  query.item_id = req.article_id();
  query.keyword = req.article_keyword();
  query.site_id = req.site_id();
  query.offset = req.offset();
  query.limit = req.limit();
  query.sort = req.sort();
  query.order = req.order();
  auto page = p_use_->List(ctx, query);
  if (!page.ok()) return page.TakeError();
  article_api::ArticleListRes res;
  for (size_t i = 0; i < page->list.items.size(); ++i) {
    const biz::ChapteredItem& row = page->list.items[i];
    article_api::Article* p = res.add_articles();
    p->set_article_id(row.id);
    p->set_article_name(row.name);
    p->set_article_cover(row.cover_vertical);
    p->set_article_cover_type(row.cover_vertical_type);
    p->set_article_categ_id(row.categ_id);
    p->set_article_categ_name(row.categ_name);
    p->set_article_subcateg_id(row.subcateg_id);
    p->set_article_subcateg_name(row.subcateg_name);
    FillArticleAlbums(page->albums[i], p->mutable_article_album());
    p->set_article_price(row.price);
    p->set_article_price_type(row.price_type);
    p->set_article_chapter_count(row.chapter_count);
    p->set_article_popularity(row.popularity);
    p->set_updated_at(row.updated_at);
    p->set_article_status(row.status);
  }
  res.set_total(static_cast<int32_t>(page->list.total));
  return res;
}

Result<article_api::ArticleDetailRes> ArticleSrvService::ArticleDetail(
    const Ctx& ctx, const article_api::ArticleDetailReq& req) const {
  auto view = p_use_->Detail(ctx, req.article_id());
  if (!view.ok()) return view.TakeError();
  const biz::ChapteredItem& p = view->detail.item;
  article_api::ArticleDetailRes res;
  res.set_article_id(p.id);
  res.set_article_name(p.name);
  res.set_article_categ_id(p.categ_id);
  res.set_article_categ_name(p.categ_name);
  res.set_article_subcateg_id(p.subcateg_id);
  res.set_article_subcateg_name(p.subcateg_name);
  FillArticleAlbums(view->albums, res.mutable_article_album());
  res.set_publish_state(p.publish_status);
  res.set_article_author(p.author);
  res.set_article_introduction(p.introduction);
  res.set_article_cover_horizontal(p.cover_horizontal);
  res.set_article_cover_horizontal_type(p.cover_horizontal_type);
  res.set_article_cover_vertical(p.cover_vertical);
  res.set_article_cover_vertical_type(p.cover_vertical_type);
  res.set_article_status(p.status);
  res.set_article_keyword(p.keywords);
  DetailTags(view->tags, res.mutable_article_tags());
  WritePopDetail(view->detail.extra, view->pop, "article", &res);
  for (const auto& c : view->detail.chapters) {
    auto* chapter = res.add_chapters();
    chapter->set_article_content(c.text);
    chapter->set_chapter_no(c.chapter_no);
    chapter->set_chapter_name(c.chapter_name);
  }
  res.set_article_price(p.price);
  res.set_article_price_type(p.price_type);
  for (const auto& t : view->types) {
    auto* ty = res.add_article_types();
    ty->set_type_id(t.type_id);
    ty->set_type_name(t.type_name);
  }
  return res;
}

Result<common_api::CommonRes> ArticleSrvService::AddArticle(
    const Ctx& ctx, const article_api::AddArticleReq& req) const {
  biz::ChapteredForm form = ArticleFormOf(req);
  form.item.site_id = req.site_id();
  return Done(p_use_->Add(ctx, form));
}

Result<common_api::CommonRes> ArticleSrvService::UpdateArticle(
    const Ctx& ctx, const article_api::UpdateArticleReq& req) const {
  biz::ChapteredForm form = ArticleFormOf(req);
  form.item.id = req.article_id();
  return Done(p_use_->Update(ctx, form));
}

Result<common_api::CommonRes> ArticleSrvService::DelArticle(
    const Ctx& ctx, const article_api::DelArticleReq& req) const {
  const std::vector<int64_t> ids(req.article_id().begin(), req.article_id().end());
  return Done(p_use_->Delete(ctx, ids));
}

}  // namespace lr::service
