// The video use case's catalogue operations: list, detail, add and update. Every album, type and
// tag link, keyword row and popularity record of a video carries module 1.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/pbutil/plain_json.h"
#include "internal/biz/catalogue_rules.h"
#include "internal/biz/common_reply.h"
#include "internal/biz/keyword_split.h"
#include "internal/biz/pop_windows.h"
#include "internal/biz/res_tags.h"
#include "internal/biz/score_tenths.h"
#include "internal/biz/stored_extra.h"
#include "internal/biz/video_usecase.h"
#include "internal/constant/types.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/id10.h"
#include "internal/util/playurl/play_url_json.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::biz {
namespace {

constexpr int32_t kVideoModule = constant::kModuleVideo;
constexpr int32_t kCollectVideoConf = 7;
constexpr int32_t kFreePrice = 1;
constexpr float kMaxScore = 10.0F;

using PutInRule = ::api::duvevi_vovi::v1::system::CollectVideoSet;

Error BadScore() {
  return xerror::RequestParamErr.ErrWithMsg("无效的评分");
}
template <class Req>
Error PriceRule(const Req& req) {
  if (req.video_price_type() != kFreePrice && req.video_price() == 0) {
    return xerror::RequestParamErr.ErrWithMsg("金币数不能为0");
  }
  return Error();
}

template <class List>
std::string JoinNames(const List& persons) {
  std::string out;
  for (int i = 0; i < persons.size(); ++i) {
    if (i > 0) out += ',';
    out += persons.Get(i).person_name();
  }
  return out;
}

template <class List>
std::vector<repo::SimplePerson> Persons(const List& persons) {
  std::vector<repo::SimplePerson> out;
  for (const auto& p : persons) out.push_back({p.person_id(), p.person_name()});
  return out;
}

// The columns add and update share; the caller sets id, popularity, score (and origin, site).
template <class Req>
Result<model::Video> VideoRow(const Req& req, const std::string& play_url) {
  model::Video v;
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
  v.actors = JoinNames(req.actor());
  v.directors = JoinNames(req.director());
  v.release_date = req.video_release_date();
  v.episode = req.video_episode();
  v.episode_total = req.video_episode_total();
  v.duration = req.video_duration();
  const auto douban = TenthsOf(req.video_score_douban(), kMaxScore);
  if (!douban) return BadScore();
  const auto imdb = TenthsOf(req.video_score_imdb(), kMaxScore);
  if (!imdb) return BadScore();
  v.score_douban = *douban;
  v.score_imdb = *imdb;
  v.note = req.video_note();
  v.play_url = play_url;
  v.highlight = req.video_highlight();
  v.price = req.video_price();
  v.price_type = req.video_price_type();
  v.keywords = req.video_keyword();
  return v;
}

template <class Req>
model::Extra VideoExtra(const Req& req, int64_t video_id, int32_t star, int32_t add_score) {
  model::Extra e;
  e.res_id = video_id;
  e.module = kVideoModule;
  e.pop_compensated = req.video_pop_compensated();
  e.pop_add_star = star;
  e.pop_add_score = add_score;
  e.pop_add_total = req.video_pop_add_total();
  e.pop_add_day = req.video_pop_add_day();
  e.pop_add_week = req.video_pop_add_week();
  e.pop_add_month = req.video_pop_add_month();
  e.pop_add_people_count = req.video_pop_add_people_count();
  e.pop_add_view = req.video_pop_add_view();
  e.pop_add_like = req.video_pop_add_like();
  e.pop_add_collection = req.video_pop_add_collection();
  e.pop_add_share_count = req.video_pop_add_share_count();
  return e;
}

}  // namespace

std::vector<int32_t> VideoUsecase::VideoPutInRules(const Ctx& ctx) const {
  if (system_repo_ == nullptr) return {0, 2, 3};
  auto row = system_repo_->GetSystemConf(ctx, {.id = 0, .config_type = kCollectVideoConf});
  if (!row.ok()) return {0, 2, 3};
  PutInRule set;
  auto read = pbutil::DecodePlain(row->value, &set);
  if (!read.ok()) return {};
  return {set.put_rule().begin(), set.put_rule().end()};
}

Result<video_api::VideoListRes> VideoUsecase::VideoList(const Ctx& ctx,
                                                        const video_api::VideoListReq& req) const {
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
  auto list = video_repo_->GetVideoList(ctx, cmd);
  if (!list.ok()) return list.TakeError();
  video_api::VideoListRes res;
  for (const auto& row : list->videos) {
    auto albums = GetResAlbum(ctx, row.id);
    if (!albums.ok()) return albums.TakeError();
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
    v->set_video_score(FromTenths(row.score));
    v->set_video_status(row.status);
    v->set_updated_at(row.updated_at);
    for (auto& a : *albums) *v->add_video_album() = std::move(a);
  }
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<std::vector<video_api::VideoAlbum>> VideoUsecase::GetResAlbum(const Ctx& ctx,
                                                                     int64_t video_id) const {
  auto links = album_repo_->GetResAlbum(ctx, video_id);
  if (!links.ok()) return links.TakeError();
  std::vector<video_api::VideoAlbum> out;
  for (const auto& link : *links) {
    video_api::VideoAlbum a;
    a.set_album_id(link.album_id);
    a.set_album_name(link.album_name);
    out.push_back(std::move(a));
  }
  return out;
}

Result<video_api::VideoDetailRes> VideoUsecase::VideoDetail(
    const Ctx& ctx, const video_api::VideoDetailReq& req) const {
  auto detail = video_repo_->GetVideoDetail(ctx, req.video_id());
  if (!detail.ok()) return detail.TakeError();
  const model::Video& v = detail->video;
  const model::Extra& x = detail->extra;
  video_api::VideoDetailRes res;
  if (!v.play_url.empty()) {
    auto sources = playurl::Decode(v.play_url);
    if (!sources.ok()) return xerror::SystemErr.ErrWithMsg("系统内部错误");
    *res.mutable_video_play_url() = std::move(*sources);
  }
  auto actors = person_repo_->GetVideoPerson(ctx, {.video_id = req.video_id(), .type = 1});
  if (!actors.ok()) return actors.TakeError();
  auto directors = person_repo_->GetVideoPerson(ctx, {.video_id = req.video_id(), .type = 2});
  if (!directors.ok()) return directors.TakeError();
  auto albums = GetResAlbum(ctx, req.video_id());
  if (!albums.ok()) return albums.TakeError();
  auto types = type_repo_->GetResType(ctx, req.video_id());
  if (!types.ok()) return types.TakeError();
  auto tags = tag_repo_->GetResTag(ctx, req.video_id());
  if (!tags.ok()) return tags.TakeError();
  const auto now = std::chrono::system_clock::now();
  auto pop = GetPopWindows(ctx, *extra_repo_, req.video_id(), now);
  if (!pop.ok()) return pop.TakeError();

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
  res.set_video_origin(static_cast<::api::duvevi_vovi::v1::common::ResOrigin>(v.origin));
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
  res.set_video_score_douban(FromTenths(v.score_douban));
  res.set_video_score_imdb(FromTenths(v.score_imdb));
  res.set_video_price(v.price);
  res.set_video_price_type(v.price_type);
  for (const auto& p : *actors) {
    auto* a = res.add_actor();
    a->set_person_id(p.person_id);
    a->set_person_name(p.person_name);
  }
  for (const auto& p : *directors) {
    auto* d = res.add_director();
    d->set_person_id(p.person_id);
    d->set_person_name(p.person_name);
  }
  for (auto& a : *albums) *res.add_video_album() = std::move(a);
  for (const auto& t : *types) {
    auto* vt = res.add_video_types();
    vt->set_type_id(t.type_id);
    vt->set_type_name(t.type_name);
  }
  for (const auto& t : *tags) {
    auto* vt = res.add_video_tags();
    vt->set_tag_id(t.tag_id);
    vt->set_tag_name(t.tag_name);
  }
  res.set_video_pop_compensated(x.pop_compensated);
  res.set_video_pop_add_star(FromTenths(x.pop_add_star));
  res.set_video_pop_add_score(FromTenths(x.pop_add_score));
  res.set_video_pop_add_total(x.pop_add_total);
  res.set_video_pop_add_day(x.pop_add_day);
  res.set_video_pop_add_week(x.pop_add_week);
  res.set_video_pop_add_month(x.pop_add_month);
  res.set_video_pop_add_people_count(x.pop_add_people_count);
  res.set_video_pop_add_view(x.pop_add_view);
  res.set_video_pop_add_like(x.pop_add_like);
  res.set_video_pop_add_collection(x.pop_add_collection);
  res.set_video_pop_add_share_count(x.pop_add_share_count);
  res.set_video_pop_star(FromTenths(x.pop_star));
  res.set_video_pop_score(FromTenths(x.pop_score));
  res.set_video_pop_total(x.pop_total);
  res.set_video_pop_people_count(x.pop_people_count);
  res.set_video_pop_view(x.pop_view);
  res.set_video_pop_like(x.pop_like);
  res.set_video_pop_collection(x.pop_collection);
  res.set_video_pop_share_count(x.pop_share_count);
  res.set_video_pop_day(pop->day);
  res.set_video_pop_week(pop->week);
  res.set_video_pop_month(pop->month);
  return res;
}

Result<common_api::CommonRes> VideoUsecase::AddVideo(const Ctx& ctx,
                                                     const video_api::AddVideoReq& req) const {
  if (Error e = PriceRule(req)) return e;
  const std::string play_url = playurl::Encode(req.video_play_url());
  const int64_t id = util::GenerateId10();
  // Read before the transaction opens: a pool of one connection would otherwise wait on itself.
  const std::vector<int32_t> rules = VideoPutInRules(ctx);
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    repo::GetVideoCountCmd dup{.site_id = req.site_id(), .name = req.video_name()};
    for (const int32_t rule : rules) {
      switch (rule) {
        case PutInRule::category:
          dup.categ_id = req.video_categ_id();
          break;
        case PutInRule::actors:
          dup.actor_str = JoinNames(req.actor());
          break;
        case PutInRule::directors:
          dup.director_str = JoinNames(req.director());
          break;
        case PutInRule::year:
          dup.year = req.video_year();
          break;
        case PutInRule::area:
          dup.area = req.video_area_name();
          break;
        case PutInRule::language:
          dup.lang = req.video_lang();
          break;
        default:
          break;
      }
    }
    auto n = video_repo_->GetVideoCount(tx, dup);
    if (!n.ok()) return n.TakeError();
    if (*n > 0) return xerror::RequestParamErr.ErrWithMsg("影片已存在");
    const auto add_score = TenthsOf(req.video_pop_add_score(), kMaxScore);
    if (!add_score) return BadScore();
    const bool counts = req.video_pop_compensated() == kCompensated;
    auto row = VideoRow(req, play_url);
    if (!row.ok()) return row.TakeError();
    row->id = id;
    row->origin = req.video_origin();
    row->site_id = req.site_id();
    row->score = counts ? *add_score : 0;
    row->popularity = counts ? req.video_pop_add_total() : 0;
    if (Error e = video_repo_->AddVideo(tx, &*row)) return e;
    if (req.video_album_ids_size() > 0) {
      repo::EditResAlbumCmd albums{
          .album_ids = {req.video_album_ids().begin(), req.video_album_ids().end()},
          .res_id = id,
          .module = kVideoModule};
      if (Error e = album_repo_->EditResAlbum(tx, albums)) return e;
    }
    if (Error e = person_repo_->EditVideoPerson(
            tx, {.persons = Persons(req.actor()), .video_id = id, .type = 1})) {
      return e;
    }
    if (Error e = person_repo_->EditVideoPerson(
            tx, {.persons = Persons(req.director()), .video_id = id, .type = 2})) {
      return e;
    }
    if (Error e = type_repo_->EditResType(
            tx, {.module = kVideoModule,
                 .res_id = id,
                 .type_ids = {req.type_ids().begin(), req.type_ids().end()}})) {
      return e;
    }
    if (req.video_tags_size() > 0) {
      if (Error e = tag_repo_->EditResTag(tx, ResTagCmd(kVideoModule, id, req.video_tags()))) {
        return e;
      }
    }
    if (Error e = keyword_repo_->EditKeyword(tx, {.keywords = SplitKeywords(req.video_keyword()),
                                                  .res_id = id,
                                                  .module = kVideoModule})) {
      return e;
    }
    const auto star = TenthsOf(req.video_pop_add_star(), kMaxStar);
    if (!star) return BadStar();
    return extra_repo_->AddExtra(tx, VideoExtra(req, id, *star, *add_score));
  }));
}

Result<common_api::CommonRes> VideoUsecase::UpdateVideo(
    const Ctx& ctx, const video_api::UpdateVideoReq& req) const {
  if (Error e = PriceRule(req)) return e;
  const std::string play_url = playurl::Encode(req.video_play_url());
  const int64_t id = req.video_id();
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    const bool counts = req.video_pop_compensated() == kCompensated;
    auto found = FindExtra(tx, *extra_repo_, id);
    if (!found.ok()) return found.TakeError();
    const std::optional<model::Extra>& extra = *found;
    const int64_t popularity = UpdatedPopularity(extra, counts ? req.video_pop_add_total() : 0);
    auto row = VideoRow(req, play_url);
    if (!row.ok()) return row.TakeError();
    const auto add_score = TenthsOf(req.video_pop_add_score(), kMaxScore);
    if (!add_score) return BadScore();
    int32_t score = counts ? *add_score : 0;
    if (extra) {
      score = (counts && extra->pop_score < *add_score) ? *add_score : extra->pop_score;
    }
    row->id = id;
    row->popularity = popularity;
    row->score = score;
    if (Error e = video_repo_->UpdateVideo(tx, &*row)) return e;
    Error albums = album_repo_->EditResAlbum(
        tx, {.album_ids = {req.video_album_ids().begin(), req.video_album_ids().end()},
             .res_id = id,
             .module = kVideoModule});
    if (repo::IsNotFound(albums)) return xerror::ResourceNotFound.ErrWithMsg("影片不存在");
    if (albums) return albums;
    if (Error e = type_repo_->EditResType(
            tx, {.module = kVideoModule,
                 .res_id = id,
                 .type_ids = {req.type_ids().begin(), req.type_ids().end()}})) {
      return e;
    }
    if (Error e = tag_repo_->EditResTag(tx, ResTagCmd(kVideoModule, id, req.video_tags()))) {
      return e;
    }
    if (Error e = person_repo_->EditVideoPerson(
            tx, {.persons = Persons(req.actor()), .video_id = id, .type = 1})) {
      return e;
    }
    if (Error e = person_repo_->EditVideoPerson(
            tx, {.persons = Persons(req.director()), .video_id = id, .type = 2})) {
      return e;
    }
    if (Error e = keyword_repo_->EditKeyword(tx, {.keywords = SplitKeywords(req.video_keyword()),
                                                  .res_id = id,
                                                  .module = kVideoModule})) {
      return e;
    }
    const auto star = TenthsOf(req.video_pop_add_star(), kMaxStar);
    if (!star) return BadStar();
    return extra_repo_->UpdateExtraAdd(tx, VideoExtra(req, id, *star, *add_score));
  }));
}

}  // namespace lr::biz
