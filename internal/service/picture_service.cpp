#include "internal/service/picture_service.h"

#include <utility>
#include <vector>

#include "internal/service/popularity_fields.h"
#include "internal/service/video_forms.h"

namespace lr::service {
namespace {

// The fields add and update share; an add also carries its site, an update its id.
template <class Req>
biz::ChapteredForm PictureFormOf(const Req& req) {
  biz::ChapteredForm form;
  biz::ChapteredItem& p = form.item;
  p.name = req.picture_name();
  p.categ_id = req.picture_categ_id();
  p.subcateg_id = req.picture_subcateg_id();
  p.publish_status = req.publish_state();
  p.price = req.picture_price();
  p.price_type = req.picture_price_type();
  p.author = req.picture_author();
  p.status = req.picture_status();
  p.introduction = req.picture_introduction();
  p.cover_vertical = req.picture_cover_vertical();
  p.cover_vertical_type = req.picture_cover_vertical_type();
  p.cover_horizontal = req.picture_cover_horizontal();
  p.cover_horizontal_type = req.picture_cover_horizontal_type();
  p.file_type = req.file_type();
  p.keywords = req.picture_keyword();
  ReadPopForm(req, "picture", &form.extra, &form.pop_add_star);
  form.album_ids.assign(req.picture_album_ids().begin(), req.picture_album_ids().end());
  form.type_ids.assign(req.type_ids().begin(), req.type_ids().end());
  form.tags = FormTags(req.picture_tags());
  for (const auto& c : req.chapters()) {
    form.chapters.push_back({c.picture_url(), c.chapter_no(), c.chapter_name()});
  }
  return form;
}

template <class List>
void FillPictureAlbums(const std::vector<model::AlbumCollection>& links, List* out) {
  for (const auto& link : links) {
    picture_api::PictureAlbum* a = out->Add();
    a->set_album_id(link.album_id);
    a->set_album_name(link.album_name);
  }
}

}  // namespace

PictureSrvService::PictureSrvService(std::shared_ptr<const biz::ChapteredUseCase> p_use)
    : p_use_(std::move(p_use)) {}

Result<picture_api::PictureListRes> PictureSrvService::PictureList(
    const Ctx& ctx, const picture_api::PictureListReq& req) const {
  biz::ChapteredQuery query;
  query.status = req.status();
  query.categ_id = req.categ_id();
  query.subcateg_id = req.subcateg_id();
  query.price_type = req.price_type();
  query.publish_state = req.publish_state();
  query.item_id = req.picture_id();
  query.keyword = req.picture_keyword();
  query.site_id = req.site_id();
  query.offset = req.offset();
  query.limit = req.limit();
  query.sort = req.sort();
  query.order = req.order();
  auto page = p_use_->List(ctx, query);
  if (!page.ok()) return page.TakeError();
  picture_api::PictureListRes res;
  for (size_t i = 0; i < page->list.items.size(); ++i) {
    const biz::ChapteredItem& row = page->list.items[i];
    picture_api::Picture* p = res.add_pictures();
    p->set_picture_id(row.id);
    p->set_picture_name(row.name);
    p->set_picture_cover(row.cover_vertical);
    p->set_picture_cover_type(row.cover_vertical_type);
    p->set_picture_categ_id(row.categ_id);
    p->set_picture_categ_name(row.categ_name);
    p->set_picture_subcateg_id(row.subcateg_id);
    p->set_picture_subcateg_name(row.subcateg_name);
    FillPictureAlbums(page->albums[i], p->mutable_picture_album());
    p->set_picture_price(row.price);
    p->set_picture_price_type(row.price_type);
    p->set_picture_chapter_count(row.chapter_count);
    p->set_picture_count(row.picture_count);
    p->set_picture_popularity(row.popularity);
    p->set_updated_at(row.updated_at);
    p->set_picture_status(row.status);
  }
  res.set_total(static_cast<int32_t>(page->list.total));
  return res;
}

Result<picture_api::PictureDetailRes> PictureSrvService::PictureDetail(
    const Ctx& ctx, const picture_api::PictureDetailReq& req) const {
  auto view = p_use_->Detail(ctx, req.picture_id());
  if (!view.ok()) return view.TakeError();
  const biz::ChapteredItem& p = view->detail.item;
  picture_api::PictureDetailRes res;
  res.set_picture_id(p.id);
  res.set_picture_name(p.name);
  res.set_picture_categ_id(p.categ_id);
  res.set_picture_categ_name(p.categ_name);
  res.set_picture_subcateg_id(p.subcateg_id);
  res.set_picture_subcateg_name(p.subcateg_name);
  FillPictureAlbums(view->albums, res.mutable_picture_album());
  res.set_publish_state(p.publish_status);
  res.set_picture_author(p.author);
  res.set_picture_introduction(p.introduction);
  res.set_picture_cover_horizontal(p.cover_horizontal);
  res.set_picture_cover_horizontal_type(p.cover_horizontal_type);
  res.set_picture_cover_vertical(p.cover_vertical);
  res.set_picture_cover_vertical_type(p.cover_vertical_type);
  res.set_picture_status(p.status);
  res.set_picture_keyword(p.keywords);
  DetailTags(view->tags, res.mutable_picture_tags());
  WritePopDetail(view->detail.extra, view->pop, "picture", &res);
  res.set_file_type(p.file_type);
  for (const auto& c : view->detail.chapters) {
    auto* chapter = res.add_chapters();
    chapter->set_picture_url(c.text);
    chapter->set_chapter_no(c.chapter_no);
    chapter->set_chapter_name(c.chapter_name);
  }
  res.set_picture_price(p.price);
  res.set_picture_price_type(p.price_type);
  for (const auto& t : view->types) {
    auto* ty = res.add_picture_types();
    ty->set_type_id(t.type_id);
    ty->set_type_name(t.type_name);
  }
  return res;
}

Result<common_api::CommonRes> PictureSrvService::AddPicture(
    const Ctx& ctx, const picture_api::AddPictureReq& req) const {
  biz::ChapteredForm form = PictureFormOf(req);
  form.item.site_id = req.site_id();
  return Done(p_use_->Add(ctx, form));
}

Result<common_api::CommonRes> PictureSrvService::UpdatePicture(
    const Ctx& ctx, const picture_api::UpdatePictureReq& req) const {
  biz::ChapteredForm form = PictureFormOf(req);
  form.item.id = req.picture_id();
  return Done(p_use_->Update(ctx, form));
}

Result<common_api::CommonRes> PictureSrvService::DelPicture(
    const Ctx& ctx, const picture_api::DelPictureReq& req) const {
  const std::vector<int64_t> ids(req.picture_id().begin(), req.picture_id().end());
  return Done(p_use_->Delete(ctx, ids));
}

}  // namespace lr::service
