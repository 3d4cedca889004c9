/*
 * Translates between the wire messages and the video and Douban use cases. A read copies the
 * request into a command or plain arguments, calls the use case, returns its error at once if
 * there is one, and otherwise copies the result field by field into the reply. Add and update
 * build their form through one shared template, then set the fields only they have, and Done turns
 * the outcome into the common reply. Nothing is kept between calls except the two use case
 * pointers.
 */
#include "internal/service/video_video_service.h"

#include <utility>
#include <vector>

#include "internal/biz/score_tenths.h"
#include "internal/service/popularity_fields.h"
#include "internal/service/video_forms.h"
#include "internal/util/playurl/play_url_json.h"
#include "internal/xerror/xerror.h"

namespace lr::service {
namespace {

// A template, so it takes whichever repeated person field the request has. Order and duplicates
// are kept, and an empty list gives an empty vector.
template <class List>
std::vector<repo::SimplePerson> Persons(const List& persons) {
  std::vector<repo::SimplePerson> out;
  for (const auto& p : persons) out.push_back({p.person_id(), p.person_name()});
  return out;
}

// The fields add and update share; an add also carries its origin and site, an update its id.
template <class Req>
biz::VideoForm VideoFormOf(const Req& req) {
  // Every field is copied whether or not the client filled it, so an unset request field reaches
  // the use case as its default value, on update as well as on add.
  biz::VideoForm form;
  model::Video& v = form.video;
  v.name = req.video_name();
  v.name_alias = req.video_name_alias();
  v.name_eng = req.video_name_eng();
  v.categ_id = req.video_categ_id();
  v.subcateg_id = req.video_subcateg_id();
  v.introduction = req.video_introduction();
  v.cover_vertical = req.video_cover_vertical();
  v.cover_vertical_type = req.video_cover_vertical_type();
  v.cover_horizontal = req.video_cover_horizontal();
  v.cover_horizontal_type = req.video_cover_horizontal_type();
  v.status = req.video_status();
  v.area_id = req.video_area_id();
  v.area = req.video_area_name();
  v.year = req.video_year();
  v.lang = req.video_lang();
  v.publish_status = req.publish_state();
  v.release_date = req.video_release_date();
  v.episode = req.video_episode();
  v.episode_total = req.video_episode_total();
  v.duration = req.video_duration();
  v.note = req.video_note();
  // The source list is kept as one encoded text in the model. VideoDetail decodes the same field,
  // so both sides must agree on the format.
  v.play_url = playurl::Encode(req.video_play_url());
  v.highlight = req.video_highlight();
  v.price = req.video_price();
  v.price_type = req.video_price_type();
  v.keywords = req.video_keyword();
  form.actors = Persons(req.actor());
  form.directors = Persons(req.director());
  // Scores travel on the form in the request's own unit, not on the video, whose score fields hold
  // tenths.
  form.score_douban = req.video_score_douban();
  form.score_imdb = req.video_score_imdb();
  // VideoDetail passes the same "video" name to WritePopDetail, so a change of it belongs in both
  // places.
  ReadPopForm(req, "video", &form.extra, &form.pop_add_star, &form.pop_add_score);
  // Ids are copied as sent: duplicates stay, and an empty request list gives an empty form list.
  form.album_ids.assign(req.video_album_ids().begin(), req.video_album_ids().end());
  form.type_ids.assign(req.type_ids().begin(), req.type_ids().end());
  form.tags = FormTags(req.video_tags());
  return form;
}

// Appends without clearing, so the caller passes a list that is still empty. Used for each row of
// the list reply and for the detail reply.
template <class List>
void FillAlbums(const std::vector<model::AlbumCollection>& links, List* out) {
  for (const auto& link : links) {
    video_api::VideoAlbum* a = out->Add();
    a->set_album_id(link.album_id);
    a->set_album_name(link.album_name);
  }
}

}  // namespace

// Both pointers must be set, since the methods dereference them without a check.
VideoVideoServiceService::VideoVideoServiceService(
    std::shared_ptr<const biz::VideoVideoUseCase> video_use,
    std::shared_ptr<const biz::VideoDoubanUseCase> douban_use)
    : video_use_(std::move(video_use)), douban_use_(std::move(douban_use)) {}

Result<video_api::VideoListRes> VideoVideoServiceService::VideoList(
    const Ctx& ctx, const video_api::VideoListReq& req) const {
  // Filters, paging and sorting are copied as sent; no default or limit is applied at this level.
  repo::GetVideoCmd cmd;
  cmd.status = req.status();
  cmd.categ_id = req.categ_id();
  cmd.subcateg_id = req.subcateg_id();
  cmd.price_type = req.price_type();
  cmd.area_id = req.area_id();
  cmd.year = req.video_year();
  cmd.lang = req.video_lang();
  cmd.publish_state = req.publish_state();
  cmd.play_url_state = req.play_url_state();
  cmd.video_id = req.video_id();
  cmd.video_keyword = req.video_keyword();
  cmd.site_id = req.site_id();
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  cmd.sort = req.sort();
  cmd.order = req.order();
  auto page = video_use_->VideoList(ctx, cmd);
  if (!page.ok()) return page.TakeError();
  video_api::VideoListRes res;
  // Walks by index because the albums come as a parallel vector: albums[i] belongs to videos[i],
  // so it must have at least as many elements as there are videos.
  for (size_t i = 0; i < page->list.videos.size(); ++i) {
    const model::Video& row = page->list.videos[i];
    video_api::Video* v = res.add_videos();
    v->set_video_id(row.id);
    v->set_video_name(row.name);
    v->set_video_cover(row.cover_vertical);
    v->set_video_cover_type(row.cover_vertical_type);
    v->set_video_categ_id(row.categ_id);
    v->set_video_categ_name(row.categ_name);
    v->set_video_subcateg_id(row.subcateg_id);
    v->set_video_subcateg_name(row.subcateg_name);
    v->set_video_price(row.price);
    v->set_video_price_type(row.price_type);
    v->set_video_popularity(row.popularity);
    // The row keeps the score in tenths, so it has to pass through FromTenths before it goes on
    // the wire.
    v->set_video_score(biz::FromTenths(row.score));
    v->set_video_status(row.status);
    v->set_updated_at(row.updated_at);
    FillAlbums(page->albums[i], v->mutable_video_album());
  }
  // The total comes from the use case's page, not from the number of rows added above, and is cast
  // to the reply's 32-bit field.
  res.set_total(static_cast<int32_t>(page->list.total));
  return res;
}

// Loads the whole view with one use case call, decodes the play sources first, and only then fills
// the rest of the reply, so undecodable sources end the call before the other fields are copied.
Result<video_api::VideoDetailRes> VideoVideoServiceService::VideoDetail(
    const Ctx& ctx, const video_api::VideoDetailReq& req) const {
  auto view = video_use_->VideoDetail(ctx, req.video_id());
  if (!view.ok()) return view.TakeError();
  // A reference into the view, which therefore has to stay alive until the reply is filled.
  const model::Video& v = view->detail.video;
  video_api::VideoDetailRes res;
  // An empty text means there is nothing to decode; the reply's source list then stays empty and
  // the call still succeeds.
  if (!v.play_url.empty()) {
    auto sources = playurl::Decode(v.play_url);
    // Sources that do not decode fail the whole request with a general system error, and the
    // decoder's own error is not passed on.
    if (!sources.ok()) return xerror::SystemErr.ErrWithMsg("系统内部错误");
    *res.mutable_video_play_url() = std::move(*sources);
  }
  res.set_video_id(v.id);
  res.set_video_name(v.name);
  res.set_video_name_alias(v.name_alias);
  res.set_video_name_eng(v.name_eng);
  res.set_video_categ_id(v.categ_id);
  res.set_video_categ_name(v.categ_name);
  res.set_video_subcateg_id(v.subcateg_id);
  res.set_video_subcateg_name(v.subcateg_name);
  res.set_video_introduction(v.introduction);
  res.set_video_note(v.note);
  res.set_video_highlight(v.highlight);
  res.set_video_keyword(v.keywords);
  res.set_video_cover_horizontal(v.cover_horizontal);
  res.set_video_cover_horizontal_type(v.cover_horizontal_type);
  res.set_video_cover_vertical(v.cover_vertical);
  res.set_video_cover_vertical_type(v.cover_vertical_type);
  // The cast moves the stored value into the wire enum without checking that it names a known
  // member.
  res.set_video_origin(static_cast<common_api::ResOrigin>(v.origin));
  res.set_video_status(v.status);
  res.set_publish_state(v.publish_status);
  res.set_video_area_id(v.area_id);
  res.set_video_area_name(v.area);
  res.set_video_year(v.year);
  res.set_video_lang(v.lang);
  res.set_video_release_date(v.release_date);
  res.set_video_episode(v.episode);
  res.set_video_episode_total(v.episode_total);
  res.set_video_duration(v.duration);
  // Both outside scores are stored in tenths, like the score in the list.
  res.set_video_score_douban(biz::FromTenths(v.score_douban));
  res.set_video_score_imdb(biz::FromTenths(v.score_imdb));
  res.set_video_price(v.price);
  res.set_video_price_type(v.price_type);
  for (const auto& p : view->actors) {
    auto* a = res.add_actor();
    a->set_person_id(p.person_id);
    a->set_person_name(p.person_name);
  }
  for (const auto& p : view->directors) {
    auto* d = res.add_director();
    d->set_person_id(p.person_id);
    d->set_person_name(p.person_name);
  }
  FillAlbums(view->albums, res.mutable_video_album());
  for (const auto& t : view->types) {
    auto* vt = res.add_video_types();
    vt->set_type_id(t.type_id);
    vt->set_type_name(t.type_name);
  }
  DetailTags(view->tags, res.mutable_video_tags());
  // Takes both the video's stored extra data and the popularity part that the view carries beside
  // it.
  WritePopDetail(view->detail.extra, view->pop, "video", &res);
  return res;
}

Result<video_api::VideoListByDoubanRes> VideoVideoServiceService::VideoListByDouban(
    const Ctx& ctx, const video_api::VideoListByDoubanReq& req) const {
  auto films = douban_use_->VideoListByDouban(ctx, req.video_name());
  if (!films.ok()) return films.TakeError();
  video_api::VideoListByDoubanRes res;
  // The films belong to this call alone, so the loop takes them by mutable reference and moves
  // their strings into the reply instead of copying.
  for (auto& f : *films) {
    auto* v = res.add_videos();
    v->set_video_name(std::move(f.name));
    v->set_douban_id(std::move(f.douban_id));
    v->set_cover(std::move(f.cover));
    v->set_year(std::move(f.year));
  }
  return res;
}

// Answers with the same message as VideoDetail but fills only what the Douban form provides. The
// video id, categories, prices, status, play sources, types, albums and tags keep their default
// values.
Result<video_api::VideoDetailRes> VideoVideoServiceService::VideoDetailByDouban(
    const Ctx& ctx, const video_api::VideoDetailByDoubanReq& req) const {
  auto form = douban_use_->VideoDetailByDouban(ctx, req.douban_id(), req.site_id());
  if (!form.ok()) return form.TakeError();
  const model::Video& v = form->video;
  video_api::VideoDetailRes res;
  res.set_video_name(v.name);
  res.set_video_name_alias(v.name_alias);
  res.set_video_introduction(v.introduction);
  res.set_video_year(v.year);
  res.set_video_lang(v.lang);
  res.set_video_duration(v.duration);
  // Taken from the form, where the score is already in the reply's unit; a FromTenths here would
  // scale it a second time.
  res.set_video_score_douban(form->score_douban);
  res.set_video_episode_total(v.episode_total);
  res.set_video_release_date(v.release_date);
  for (const auto& p : form->directors) {
    auto* d = res.add_director();
    d->set_person_id(p.person_id);
    d->set_person_name(p.person_name);
  }
  for (const auto& p : form->actors) {
    auto* a = res.add_actor();
    a->set_person_id(p.person_id);
    a->set_person_name(p.person_name);
  }
  res.set_video_area_id(v.area_id);
  res.set_video_area_name(v.area);
  res.set_video_cover_vertical(v.cover_vertical);
  res.set_video_cover_vertical_type(v.cover_vertical_type);
  return res;
}

Result<common_api::CommonRes> VideoVideoServiceService::AddVideo(
    const Ctx& ctx, const video_api::AddVideoReq& req) const {
  // The shared builder leaves the video id alone, so it keeps the form's default on an add.
  biz::VideoForm form = VideoFormOf(req);
  form.video.origin = req.video_origin();
  form.video.site_id = req.site_id();
  return Done(video_use_->AddVideo(ctx, form));
}

Result<common_api::CommonRes> VideoVideoServiceService::UpdateVideo(
    const Ctx& ctx, const video_api::UpdateVideoReq& req) const {
  biz::VideoForm form = VideoFormOf(req);
  // The id tells the use case which video to change. Origin and site are not part of this request
  // and keep the form's defaults.
  form.video.id = req.video_id();
  return Done(video_use_->UpdateVideo(ctx, form));
}

Result<common_api::CommonRes> VideoVideoServiceService::DelVideo(
    const Ctx& ctx, const video_api::DelVideoReq& req) const {
  // The store takes a vector, so the repeated field is copied first. An empty request passes an
  // empty vector on.
  const std::vector<int64_t> ids(req.video_id().begin(), req.video_id().end());
  return Done(video_use_->VideoStore().DeleteVideo(ctx, ids));
}

}  // namespace lr::service
