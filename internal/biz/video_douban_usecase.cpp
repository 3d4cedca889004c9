/*
 * Looks films and persons up through the Douban gateway and turns the replies into search rows or
 * filled forms. Films and persons have one gateway call each: a search passes the text with an
 * empty id, a detail the id with an empty text. The film detail also matches its persons and area
 * in the given site, and both details can fetch a picture through CollectingDoubanImage. A failed
 * gateway call is logged with its cause and answered with one fixed error, while a repository
 * error in the film detail goes back unchanged. Nothing is kept between calls.
 */
#include "internal/biz/video_douban_usecase.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/catalogue_rules.h"
#include "internal/biz/collect_put_rules.h"
#include "internal/biz/douban_gateway.h"
#include "internal/constant/tables.h"
#include "internal/constant/types.h"
#include "internal/util/strutil/chinese_name.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr int32_t kVideoImage = 1;
constexpr int32_t kPersonImage = 2;
// The one value of the setting that makes PersonDetailByDouban store the picture even without a
// gateway path.
constexpr int32_t kSyncCover = 1;

// Carries nothing of the gateway's own error, so callers log that error before they return this
// one.
Error LookupFailed() {
  return xerror::SystemErr.ErrWithMsg("获取资料失败，请检查接口配置");
}

// The whole text as a finite decimal number; anything else is 0.
float Rating(const std::string& text) {
  if (text.empty()) return 0.0F;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  // strtof stops at the first character it cannot use: "8.5" is read to its end and gives 8.5,
  // while "8.5/10" stops after three characters and gives 0. The finite test is needed because
  // strtof also reads "inf" and "nan", and answers infinity on overflow.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return 0.0F;
  return v;
}

}  // namespace

// The limits are copied into a shared object of this class, so the caller's need not outlive the
// call. The shared_ptr also lets the header do with a forward declaration of DoubanLimits.
VideoDoubanUseCase::VideoDoubanUseCase(std::shared_ptr<const repo::PersonRepo> person_repo,
                                       std::shared_ptr<const repo::AreaRepo> area_repo,
                                       std::shared_ptr<const repo::SystemConfigRepo> system_repo,
                                       const DoubanLimits& limits,
                                       std::shared_ptr<const global::PlatformState> platform)
    : person_repo_(std::move(person_repo)),
      area_repo_(std::move(area_repo)),
      system_repo_(std::move(system_repo)),
      douban_(std::make_shared<const DoubanLimits>(limits)),
      platform_(std::move(platform)) {}

Result<std::vector<DoubanFilm>> VideoDoubanUseCase::VideoListByDouban(
    const Ctx& ctx, const std::string& video_name) const {
  auto reply = GetDoubanVideoList(ctx, *platform_, video_name, "", *douban_);
  if (!reply.ok()) {
    log::Warn(ctx, "msg", "VideoListByDouban err", "err", reply.error());
    return LookupFailed();
  }
  // Read once, so all rows of a reply share one base. It is joined to the local path with no
  // separator, and a film without a path gets the bare base.
  const std::string cover_base = platform_->DoubanUrlCover();
  std::vector<DoubanFilm> out;
  for (const auto& m : reply->movies) {
    out.push_back({.name = m.title,
                   .douban_id = m.douban_id,
                   .cover = cover_base + m.local_cover,
                   .year = m.year});
  }
  return out;
}

Result<DoubanVideoForm> VideoDoubanUseCase::VideoDetailByDouban(const Ctx& ctx,
                                                                const std::string& douban_id,
                                                                int64_t site_id) const {
  auto reply = GetDoubanVideoList(ctx, *platform_, "", douban_id, *douban_);
  if (!reply.ok()) {
    log::Warn(ctx, "msg", "VideoDetailByDouban err", "err", reply.error());
    return LookupFailed();
  }
  if (reply->movies.empty()) return xerror::ResourceNotFound.ErrWithMsg("影片未找到");
  // Only the first film is used. m refers into reply, which must stay alive and unmoved until the
  // form is done.
  const DoubanMovie& m = reply->movies.front();
  DoubanVideoForm form;
  model::Video& v = form.video;
  v.name = m.title;
  v.name_alias = m.aka;
  v.introduction = m.summary;
  v.year = m.year;
  v.lang = m.language;
  v.duration = m.mins;
  form.score_douban = Rating(m.rating);
  // A count of 24 becomes "24"; 0 or less becomes an empty text, not "0".
  v.episode_total = m.num_episode > 0 ? std::to_string(m.num_episode) : "";
  v.release_date = m.release_date;

  // Looks one Douban person up in the site by converted name, gender and birthday, and appends the
  // id found. The form shows the converted name, not the one the matched row may hold. Its first
  // error ends the whole detail, so no form goes out with part of its persons.
  auto match = [&](const DoubanCelebrity& c, std::vector<repo::SimplePerson>* into) -> Error {
    const std::string name = util::GetChineseName(c.name);
    auto person = person_repo_->MatchPerson(ctx, {.person_name = name,
                                                  .gender = constant::DoubanSexValueOf(c.sex),
                                                  .birthday = c.birthday,
                                                  .site_id = site_id});
    if (!person.ok()) return person.TakeError();
    into->push_back({.person_id = person->id, .person_name = name});
    // The empty Error is the success value; it tests false in the loops below, which then go on.
    return Error();
  };
  for (const auto& d : m.directors) {
    if (Error e = match(d, &form.directors)) return e;
  }
  for (const auto& a : m.casts) {
    if (Error e = match(a, &form.actors)) return e;
    log::Info(ctx, "msg", "actors:" + util::GetChineseName(a.name));
  }
  // The countries text is matched as one name, without splitting. When it is empty no area is
  // looked up, and the form's area fields stay as the model sets them.
  if (!m.countries.empty()) {
    auto area = area_repo_->MatchArea(ctx, {.name = m.countries, .site_id = site_id});
    if (!area.ok()) return area.TakeError();
    v.area_id = area->id;
    v.area = m.countries;
  }
  // Comes after the matching, so a person or area that fails ends the call before a picture is
  // fetched.
  v.cover_vertical = CollectingDoubanImage(ctx, *platform_, m.local_cover, m.douban_id, kVideoImage,
                                           douban_->max_body);
  v.cover_vertical_type = constant::kImageLocal;
  return form;
}

Result<std::vector<DoubanPerson>> VideoDoubanUseCase::PersonListByDouban(
    const Ctx& ctx, const std::string& person_name) const {
  auto reply = GetDoubanPersonList(ctx, *platform_, person_name, "", *douban_);
  if (!reply.ok()) {
    log::Warn(ctx, "msg", "PersonListByDouban err", "err", reply.error());
    return LookupFailed();
  }
  const std::string cover_base = platform_->DoubanUrlCover();
  std::vector<DoubanPerson> out;
  for (const auto& c : reply->persons) {
    // The sex stays the gateway's own text here; PersonDetailByDouban maps it to the stored gender
    // value instead.
    out.push_back({.name = util::GetChineseName(c.name),
                   .sex = c.sex,
                   .birth = c.birthday,
                   .douban_id = c.douban_id,
                   .cover = cover_base + c.local_cover});
  }
  return out;
}

Result<model::Person> VideoDoubanUseCase::PersonDetailByDouban(const Ctx& ctx,
                                                               const std::string& douban_id) const {
  auto reply = GetDoubanPersonList(ctx, *platform_, "", douban_id, *douban_);
  if (!reply.ok()) {
    log::Warn(ctx, "msg", "PersonDetailByDouban err", "err", reply.error());
    return LookupFailed();
  }
  if (reply->persons.empty()) return xerror::ResourceNotFound.ErrWithMsg("影人未找到");
  const DoubanCelebrity& c = reply->persons.front();
  // Read after the empty test, so an unknown person costs no settings lookup.
  const PersonSetting setting = PersonConf(ctx, system_repo_.get());
  model::Person p;
  p.name = util::GetChineseName(c.name);
  p.name_alias = c.more_chinese_aka;
  p.name_eng = c.more_english_aka;
  p.gender = constant::DoubanSexValueOf(c.sex);
  p.constellation = c.zodiac;
  p.birthday = c.birthday;
  p.birthplace = c.birth_place;
  p.profession = c.occupation;
  p.introduction = c.introduction;
  // The outside address is the starting value, and it stays when neither call of store below runs.
  p.cover_vertical = c.cover;
  p.cover_vertical_type = constant::kImageOutside;
  // Path and type change together: a local path still marked as outside would be read the wrong
  // way.
  const auto store = [&] {
    p.cover_vertical = CollectingDoubanImage(ctx, *platform_, c.local_cover, c.douban_id,
                                             kPersonImage, douban_->max_body);
    p.cover_vertical_type = constant::kImageLocal;
  };
  // With a local path and sync_cover at 1, store runs twice and the second result stays. With a
  // path and another setting it runs once; with neither, the cover remains outside.
  if (!c.local_cover.empty()) store();
  // A second download when the setting asks for local pictures: with no gateway path it stores
  // nothing and leaves an empty local cover.
  if (setting.sync_cover == kSyncCover) store();
  return p;
}

}  // namespace lr::biz
