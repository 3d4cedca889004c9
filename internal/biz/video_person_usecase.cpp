// The video use case's person operations: every tag link, keyword row and popularity record of a
// person carries module 4.
#include <algorithm>
#include <chrono>
#include <cstdint>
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
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::biz {
namespace {

constexpr int32_t kPersonModule = constant::kModulePerson;
constexpr int32_t kCollectPersonConf = 10;

using PersonSet = ::api::duvevi_vovi::v1::system::CollectPersonSet;

Error Taken() {
  return xerror::RequestParamErr.ErrWithMsg("影人已存在");
}

bool Holds(const std::vector<int32_t>& rules, int32_t rule) {
  return std::find(rules.begin(), rules.end(), rule) != rules.end();
}

// The columns add and update share; the caller sets id, popularity and site.
template <class Req>
model::Person PersonRow(const Req& req) {
  model::Person p;
  p.name = req.person_name();
  p.name_alias = req.person_name_alias();
  p.name_eng = req.person_name_eng();
  p.categ_id = req.person_categ_id();
  p.area_id = req.area_id();
  p.area_name = req.area_name();
  p.gender = req.person_gender();
  p.blood_type = req.person_blood_type();
  p.constellation = req.person_constellation();
  p.height = req.person_height();
  p.weight = req.person_weight();
  p.nationality = req.person_nationality();
  p.ethnic = req.person_ethnic();
  p.birthday = req.person_birthday();
  p.birthplace = req.person_birthplace();
  p.profession = req.person_profession();
  p.brokerage = req.person_brokerage();
  p.weibo = req.person_weibo();
  p.school = req.person_school();
  p.main_work = req.person_main_work();
  p.relation = req.person_relation();
  p.introduction = req.person_introduction();
  p.cover_vertical = req.person_cover_vertical();
  p.cover_vertical_type = req.person_cover_vertical_type();
  p.avatar = req.person_avatar();
  p.avatar_type = req.person_avatar_type();
  p.detail = req.person_detail();
  p.keywords = req.person_keyword();
  p.status = req.person_status();
  return p;
}

template <class Req>
model::Extra PersonExtra(const Req& req, int64_t person_id, int32_t star) {
  model::Extra e;
  e.res_id = person_id;
  e.module = kPersonModule;
  e.pop_compensated = req.person_pop_compensated();
  e.pop_add_star = star;
  e.pop_add_total = req.person_pop_add_total();
  e.pop_add_day = req.person_pop_add_day();
  e.pop_add_week = req.person_pop_add_week();
  e.pop_add_month = req.person_pop_add_month();
  e.pop_add_view = req.person_pop_add_view();
  e.pop_add_like = req.person_pop_add_like();
  e.pop_add_dislike = req.person_pop_add_dislike();
  return e;
}

// The duplicate test of a new person: its name in the site, with the category and the gender
// when the rules hold them (a 0 of either compares nothing).
Result<bool> ExistedPerson(const Ctx& tx, const repo::PersonRepo& persons,
                           const std::vector<int32_t>& rules, const person_api::AddPersonReq& req) {
  repo::GetPersonCmd dup{.site_id = req.site_id(), .name = req.person_name()};
  if (Holds(rules, PersonSet::category)) dup.categ_id = req.person_categ_id();
  if (Holds(rules, PersonSet::gender)) dup.gender = req.person_gender();
  auto found = persons.GetPersonByCmd(tx, dup);
  if (found.ok()) return true;
  if (repo::IsNotFound(found.error())) return false;
  return found.TakeError();
}

// The duplicate test of a changed person within its stored site: two bearers of the name are a
// clash whoever they are; one is, unless it is this person. An unknown person is "影人不存在".
Result<bool> ExistedUpdatePerson(const Ctx& tx, const repo::PersonRepo& persons,
                                 const std::vector<int32_t>& rules,
                                 const person_api::UpdatePersonReq& req) {
  auto stored = persons.GetPersonDetail(tx, req.person_id());
  if (!stored.ok()) return stored.TakeError();
  repo::ListPersonCmd dup{.name = req.person_name(), .site_id = stored->person.site_id, .limit = 2};
  if (Holds(rules, PersonSet::category)) dup.categ_id = req.person_categ_id();
  if (Holds(rules, PersonSet::gender)) dup.gender = req.person_gender();
  auto same = persons.GetPersonList(tx, dup);
  if (!same.ok()) return same.TakeError();
  const auto& rows = same->persons;
  return rows.size() > 1 || (rows.size() == 1 && rows.front().id != req.person_id());
}

}  // namespace

VideoUsecase::PersonSetting VideoUsecase::PersonConf(const Ctx& ctx) const {
  PersonSetting out;
  if (system_repo_ == nullptr) return out;
  // Outside any transaction the request holds.
  const Ctx own = Ctx::Background().WithTrace(ctx.trace_id(), ctx.span_id());
  auto row = system_repo_->GetSystemConf(own, {.id = 0, .config_type = kCollectPersonConf});
  if (!row.ok()) return out;
  PersonSet set;
  if (!pbutil::DecodePlain(row->value, &set).ok()) return out;
  out.put_rule.assign(set.put_rule().begin(), set.put_rule().end());
  out.sync_cover = set.sync_cover();
  return out;
}

Result<person_api::ListPersonRes> VideoUsecase::ListPerson(
    const Ctx& ctx, const person_api::ListPersonReq& req) const {
  auto list = person_repo_->GetPersonList(ctx, {.person_status = req.person_status(),
                                                .area_id = req.area_id(),
                                                .person_id = req.person_id(),
                                                .person_keyword = req.person_keyword(),
                                                .site_id = req.site_id(),
                                                .offset = req.offset(),
                                                .limit = req.limit(),
                                                .sort = req.sort(),
                                                .order = req.order()});
  if (!list.ok()) return list.TakeError();
  person_api::ListPersonRes res;
  for (const auto& row : list->persons) {
    auto videos = person_repo_->GetPersonVideoCount(ctx, row.id);
    if (!videos.ok()) return videos.TakeError();
    person_api::Person* p = res.add_persons();
    p->set_person_id(row.id);
    if (!row.cover_vertical.empty()) {
      p->set_person_avatar(row.cover_vertical);
      p->set_person_avatar_type(row.cover_vertical_type);
    } else {
      p->set_person_avatar(row.avatar);
      p->set_person_avatar_type(row.avatar_type);
    }
    p->set_person_name(row.name);
    p->set_person_gender(row.gender);
    p->set_person_categ_id(row.categ_id);
    p->set_person_categ_name(row.categ_name);
    p->set_person_area_id(row.area_id);
    p->set_person_area_name(row.area_name);
    p->set_person_video_count(*videos);
    p->set_person_popularity(row.popularity);
    p->set_person_status(row.status);
    p->set_created_at(row.created_at);
  }
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<person_api::PersonDetailRes> VideoUsecase::PersonDetail(
    const Ctx& ctx, const person_api::PersonDetailReq& req) const {
  auto detail = person_repo_->GetPersonDetail(ctx, req.person_id());
  if (!detail.ok()) return detail.TakeError();
  auto tags = tag_repo_->GetResTag(ctx, req.person_id());
  if (!tags.ok()) return tags.TakeError();
  const auto now = std::chrono::system_clock::now();
  auto pop = GetPopWindows(ctx, *extra_repo_, req.person_id(), now);
  if (!pop.ok()) return pop.TakeError();

  const model::Person& p = detail->person;
  const model::Extra& x = detail->extra;
  person_api::PersonDetailRes res;
  res.set_person_name(p.name);
  res.set_person_name_alias(p.name_alias);
  res.set_person_name_eng(p.name_eng);
  res.set_person_categ_id(p.categ_id);
  res.set_area_id(p.area_id);
  res.set_area_name(p.area_name);
  res.set_person_gender(p.gender);
  res.set_person_blood_type(p.blood_type);
  res.set_person_constellation(p.constellation);
  res.set_person_height(p.height);
  res.set_person_weight(p.weight);
  res.set_person_nationality(p.nationality);
  res.set_person_ethnic(p.ethnic);
  res.set_person_birthday(p.birthday);
  res.set_person_birthplace(p.birthplace);
  res.set_person_profession(p.profession);
  res.set_person_brokerage(p.brokerage);
  res.set_person_weibo(p.weibo);
  res.set_person_school(p.school);
  res.set_person_main_work(p.main_work);
  res.set_person_relation(p.relation);
  res.set_person_introduction(p.introduction);
  res.set_person_cover_vertical(p.cover_vertical);
  res.set_person_cover_vertical_type(p.cover_vertical_type);
  res.set_person_avatar(p.avatar);
  res.set_person_avatar_type(p.avatar_type);
  res.set_person_detail(p.detail);
  res.set_person_status(p.status);
  res.set_person_keyword(p.keywords);
  for (const auto& t : *tags) {
    person_api::PersonTag* tag = res.add_person_tags();
    tag->set_tag_id(t.tag_id);
    tag->set_tag_name(t.tag_name);
  }
  res.set_person_pop_add_star(FromTenths(x.pop_add_star));
  res.set_person_pop_add_total(x.pop_add_total);
  res.set_person_pop_add_day(x.pop_add_day);
  res.set_person_pop_add_week(x.pop_add_week);
  res.set_person_pop_add_month(x.pop_add_month);
  res.set_person_pop_add_view(x.pop_add_view);
  res.set_person_pop_add_like(x.pop_add_like);
  res.set_person_pop_add_dislike(x.pop_add_dislike);
  res.set_person_pop_compensated(x.pop_compensated);
  res.set_person_pop_star(FromTenths(x.pop_star));
  res.set_person_pop_total(x.pop_total);
  res.set_person_pop_view(x.pop_view);
  res.set_person_pop_like(x.pop_like);
  res.set_person_pop_dislike(x.pop_dislike);
  res.set_person_id(x.res_id);
  res.set_person_pop_day(pop->day);
  res.set_person_pop_week(pop->week);
  res.set_person_pop_month(pop->month);
  return res;
}

Result<common_api::CommonRes> VideoUsecase::AddPerson(const Ctx& ctx,
                                                      const person_api::AddPersonReq& req) const {
  model::Person row = PersonRow(req);
  row.popularity = req.person_pop_compensated() == kCompensated ? req.person_pop_add_total() : 0;
  row.site_id = req.site_id();
  const auto star = TenthsOf(req.person_pop_add_star(), kMaxStar);
  if (!star) return BadStar();
  const std::vector<int32_t> rules = PersonConf(ctx).put_rule;
  // A drawn id that a stored person already holds undoes the attempt; another id is drawn.
  return Done(util::WithDrawnIds([&](const auto& draw) {
    return data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      const int64_t id = draw();
      row.id = id;
      auto taken = ExistedPerson(tx, *person_repo_, rules, req);
      if (!taken.ok()) return taken.TakeError();
      if (*taken) return Taken();
      if (Error e = person_repo_->AddPerson(tx, &row)) return e;
      if (req.person_tags_size() > 0) {
        if (Error e = tag_repo_->EditResTag(tx, ResTagCmd(kPersonModule, id, req.person_tags()))) {
          return e;
        }
      }
      if (Error e = keyword_repo_->EditKeyword(tx, {.keywords = SplitKeywords(req.person_keyword()),
                                                    .res_id = id,
                                                    .module = kPersonModule})) {
        return e;
      }
      return extra_repo_->AddExtra(tx, PersonExtra(req, id, *star));
    });
  }));
}

Result<common_api::CommonRes> VideoUsecase::UpdatePerson(
    const Ctx& ctx, const person_api::UpdatePersonReq& req) const {
  model::Person row = PersonRow(req);
  row.id = req.person_id();
  const auto star = TenthsOf(req.person_pop_add_star(), kMaxStar);
  if (!star) return BadStar();
  const model::Extra extra = PersonExtra(req, req.person_id(), *star);
  const std::vector<int32_t> rules = PersonConf(ctx).put_rule;
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    auto taken = ExistedUpdatePerson(tx, *person_repo_, rules, req);
    if (!taken.ok()) return taken.TakeError();
    if (*taken) return Taken();
    const bool counts = req.person_pop_compensated() == kCompensated;
    auto record = FindExtra(tx, *extra_repo_, req.person_id());
    if (!record.ok()) return record.TakeError();
    row.popularity = UpdatedPopularity(*record, counts ? req.person_pop_add_total() : 0);
    if (Error e = person_repo_->UpdatePerson(tx, &row)) return e;
    if (Error e = tag_repo_->EditResTag(tx, ResTagCmd(kPersonModule, row.id, req.person_tags()))) {
      return e;
    }
    if (Error e = keyword_repo_->EditKeyword(tx, {.keywords = SplitKeywords(req.person_keyword()),
                                                  .res_id = row.id,
                                                  .module = kPersonModule})) {
      return e;
    }
    return extra_repo_->UpdateExtraAdd(tx, extra);
  }));
}

Result<common_api::CommonRes> VideoUsecase::DelPerson(const Ctx& ctx,
                                                      const person_api::DelPersonReq& req) const {
  const std::vector<int64_t> ids(req.person_id().begin(), req.person_id().end());
  return Done(person_repo_->DeletePerson(ctx, ids));
}

}  // namespace lr::biz
