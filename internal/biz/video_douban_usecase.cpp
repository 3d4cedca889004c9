// The video use case's Douban lookups: they only read; the detail may store a cover file.
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/log/log.h"
#include "internal/biz/catalogue_rules.h"
#include "internal/biz/douban_gateway.h"
#include "internal/biz/video_usecase.h"
#include "internal/constant/tables.h"
#include "internal/util/strutil/chinese_name.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr int32_t kVideoImage = 1;
constexpr int32_t kPersonImage = 2;
constexpr int32_t kStoredCover = 1;
constexpr int32_t kSyncCover = 1;

Error LookupFailed() {
  return xerror::SystemErr.ErrWithMsg("获取资料失败，请检查接口配置");
}

// The whole text as a finite decimal number; anything else is 0.
float Rating(const std::string& text) {
  if (text.empty()) return 0.0F;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return 0.0F;
  return v;
}

}  // namespace

Result<video_api::VideoListByDoubanRes> VideoUsecase::VideoListByDouban(
    const Ctx& ctx, const video_api::VideoListByDoubanReq& req) const {
  auto reply = GetDoubanVideoList(ctx, *platform_, req.video_name(), "", douban_);
  if (!reply.ok()) {
    log::Warn(ctx, "msg", "VideoListByDouban err", "err", reply.error());
    return LookupFailed();
  }
  const std::string cover_base = platform_->DoubanUrlCover();
  video_api::VideoListByDoubanRes res;
  for (const auto& m : reply->movies()) {
    auto* v = res.add_videos();
    v->set_video_name(m.title());
    v->set_douban_id(m.doubanid());
    v->set_cover(cover_base + m.localcover());
    v->set_year(m.year());
  }
  return res;
}

Result<video_api::VideoDetailRes> VideoUsecase::VideoDetailByDouban(
    const Ctx& ctx, const video_api::VideoDetailByDoubanReq& req) const {
  auto reply = GetDoubanVideoList(ctx, *platform_, "", req.douban_id(), douban_);
  if (!reply.ok()) {
    log::Warn(ctx, "msg", "VideoDetailByDouban err", "err", reply.error());
    return LookupFailed();
  }
  if (reply->movies_size() == 0) return xerror::ResourceNotFound.ErrWithMsg("影片未找到");
  const auto& m = reply->movies(0);
  video_api::VideoDetailRes res;
  res.set_video_name(m.title());
  res.set_video_name_alias(m.aka());
  res.set_video_introduction(m.summary());
  res.set_video_year(m.year());
  res.set_video_lang(m.language());
  res.set_video_duration(m.mins());
  res.set_video_score_douban(Rating(m.rating()));
  res.set_video_episode_total(m.numepisode() > 0 ? std::to_string(m.numepisode()) : "");
  res.set_video_release_date(m.releasedate());

  auto match = [&](const douban_api::DoubanCelebrity& c, video_api::SimplePerson* out) -> Error {
    const std::string name = util::GetChineseName(c.name());
    auto person = person_repo_->MatchPerson(ctx, {.person_name = name,
                                                  .gender = constant::DoubanSexValueOf(c.sex()),
                                                  .birthday = c.birthday(),
                                                  .site_id = req.site_id()});
    if (!person.ok()) return person.TakeError();
    out->set_person_id(person->id);
    out->set_person_name(name);
    return Error();
  };
  for (const auto& d : m.directors()) {
    if (Error e = match(d, res.add_director())) return e;
  }
  for (const auto& a : m.casts()) {
    if (Error e = match(a, res.add_actor())) return e;
    log::Info(ctx, "msg", "actors:" + util::GetChineseName(a.name()));
  }
  if (!m.countries().empty()) {
    auto area = area_repo_->MatchArea(ctx, {.name = m.countries(), .site_id = req.site_id()});
    if (!area.ok()) return area.TakeError();
    res.set_video_area_id(area->id);
    res.set_video_area_name(m.countries());
  }
  res.set_video_cover_vertical(CollectingDoubanImage(ctx, *platform_, m.localcover(), m.doubanid(),
                                                     kVideoImage, douban_.max_body));
  res.set_video_cover_vertical_type(kStoredCover);
  return res;
}

Result<person_api::PersonListByDoubanRes> VideoUsecase::PersonListByDouban(
    const Ctx& ctx, const person_api::PersonListByDoubanReq& req) const {
  auto reply = GetDoubanPersonList(ctx, *platform_, req.person_name(), "", douban_);
  if (!reply.ok()) {
    log::Warn(ctx, "msg", "PersonListByDouban err", "err", reply.error());
    return LookupFailed();
  }
  const std::string cover_base = platform_->DoubanUrlCover();
  person_api::PersonListByDoubanRes res;
  for (const auto& c : reply->persons()) {
    auto* p = res.add_persons();
    p->set_person_name(util::GetChineseName(c.name()));
    p->set_person_sex(c.sex());
    p->set_person_birth(c.birthday());
    p->set_douban_id(c.doubanid());
    p->set_cover(cover_base + c.localcover());
  }
  return res;
}

Result<person_api::PersonDetailByDoubanRes> VideoUsecase::PersonDetailByDouban(
    const Ctx& ctx, const person_api::PersonDetailByDoubanReq& req) const {
  auto reply = GetDoubanPersonList(ctx, *platform_, "", req.douban_id(), douban_);
  if (!reply.ok()) {
    log::Warn(ctx, "msg", "PersonDetailByDouban err", "err", reply.error());
    return LookupFailed();
  }
  if (reply->persons_size() == 0) return xerror::ResourceNotFound.ErrWithMsg("影人未找到");
  const auto& c = reply->persons(0);
  const PersonSetting setting = PersonConf(ctx);
  person_api::PersonDetailByDoubanRes res;
  person_api::PersonDetailRes* p = res.mutable_person();
  p->set_person_name(util::GetChineseName(c.name()));
  p->set_person_name_alias(c.morechineseaka());
  p->set_person_name_eng(c.moreenglishaka());
  p->set_person_gender(constant::DoubanSexValueOf(c.sex()));
  p->set_person_constellation(c.zodiac());
  p->set_person_birthday(c.birthday());
  p->set_person_birthplace(c.birthplace());
  p->set_person_profession(c.occupation());
  p->set_person_introduction(c.introduction());
  p->set_person_cover_vertical(c.cover());
  p->set_person_cover_vertical_type(kOutsideCover);
  const auto store = [&] {
    p->set_person_cover_vertical(CollectingDoubanImage(
        ctx, *platform_, c.localcover(), c.doubanid(), kPersonImage, douban_.max_body));
    p->set_person_cover_vertical_type(kStoredCover);
  };
  if (!c.localcover().empty()) store();
  // A second download when the setting asks for local pictures: with no gateway path it stores
  // nothing and leaves an empty local cover.
  if (setting.sync_cover == kSyncCover) store();
  return res;
}

}  // namespace lr::biz
