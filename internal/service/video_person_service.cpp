/*
 * Converts between the person messages and the models and commands behind them. Add and update
 * build the same form through PersonFormOf and differ only in the id and site they pass. Reads
 * return a failure at once, and otherwise copy the rows or the detail into the reply. Writes wrap
 * their outcome with Done. The service keeps no state between calls beyond the use case pointers
 * in d_.
 */
#include "internal/service/video_person_service.h"

#include <utility>
#include <vector>

#include "internal/service/video_forms.h"

namespace lr::service {
namespace {

// The columns add and update share, with the id an update names and the site an add names.
template <class Req>
biz::PersonForm PersonFormOf(const Req& req, int64_t id, int64_t site_id) {
  // Reads the popularity share and the tags first, then the person's columns are filled in place.
  // The module name "person" is the same one PersonDetail passes when it writes these values back,
  // so the two must change together.
  auto form = PopFormOf<biz::PersonForm>(req, "person", req.person_tags());
  // A reference into the form: the assignments below change the form that is returned.
  model::Person& p = form.person;
  // Add passes 0 here and update passes the request's person id.
  p.id = id;
  // The reverse of the id: add passes the request's site and update passes 0, so an update's form
  // does not tell which site the person belongs to.
  p.site_id = site_id;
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
  // The name differs between the two sides: keyword in the message is keywords in the model, here
  // and in PersonDetail.
  p.keywords = req.person_keyword();
  p.status = req.person_status();
  return form;
}

}  // namespace

// The four pointers are moved in together; none is checked, so the caller must have set each one
// its routes use.
VideoPersonServiceService::VideoPersonServiceService(VideoPersonServiceDeps deps)
    : d_(std::move(deps)) {}

Result<person_api::ListPersonRes> VideoPersonServiceService::ListPerson(
    const Ctx& ctx, const person_api::ListPersonReq& req) const {
  // Filters, paging and sorting are passed on as sent; no default or limit is applied at this
  // level.
  auto page = d_.persons->ListPerson(ctx, {.person_status = req.person_status(),
                                           .area_id = req.area_id(),
                                           .person_id = req.person_id(),
                                           .person_keyword = req.person_keyword(),
                                           .site_id = req.site_id(),
                                           .offset = req.offset(),
                                           .limit = req.limit(),
                                           .sort = req.sort(),
                                           .order = req.order()});
  if (!page.ok()) return page.TakeError();
  person_api::ListPersonRes res;
  // Loops by index because the video counts are in a separate list beside the persons.
  for (size_t i = 0; i < page->list.persons.size(); ++i) {
    const model::Person& row = page->list.persons[i];
    person_api::Person* p = res.add_persons();
    p->set_person_id(row.id);
    // The list has one picture per person: the vertical cover if there is one, else the avatar.
    // The type has to come from the same source as the picture. With an empty cover_vertical and
    // avatar "a.jpg", the reply gets "a.jpg" with avatar_type; with both empty, the picture is
    // empty too.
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
    // Matches by position, so video_counts needs at least as many entries as persons, in the same
    // order: the third person, i = 2, takes video_counts[2]. There is no bounds check.
    p->set_person_video_count(page->video_counts[i]);
    p->set_person_popularity(row.popularity);
    p->set_person_status(row.status);
    p->set_created_at(row.created_at);
  }
  // The total comes from the list result and not from the number of rows added here. The cast
  // makes the conversion to the reply's 32-bit field explicit.
  res.set_total(static_cast<int32_t>(page->list.total));
  return res;
}

Result<person_api::PersonDetailRes> VideoPersonServiceService::PersonDetail(
    const Ctx& ctx, const person_api::PersonDetailReq& req) const {
  auto view = d_.persons->PersonDetail(ctx, req.person_id());
  if (!view.ok()) return view.TakeError();
  // Refers into view, which must therefore stay alive until the reply is filled.
  const model::Person& p = view->detail.person;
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
  // The reply is passed twice: its tag list, which is filled first, and the whole message, which
  // receives the popularity values.
  WritePopDetailOf(*view, "person", res.mutable_person_tags(), &res);
  // The id comes from the extra record's res_id, not from the person row, so a change to how extra
  // is loaded also affects it.
  res.set_person_id(view->detail.extra.res_id);
  return res;
}

Result<person_api::PersonListByDoubanRes> VideoPersonServiceService::PersonListByDouban(
    const Ctx& ctx, const person_api::PersonListByDoubanReq& req) const {
  auto persons = d_.douban->PersonListByDouban(ctx, req.person_name());
  if (!persons.ok()) return persons.TakeError();
  person_api::PersonListByDoubanRes res;
  // The loop variable is a non-const reference on purpose: with a const one, the moves below would
  // silently become copies.
  for (auto& c : *persons) {
    auto* p = res.add_persons();
    p->set_person_name(std::move(c.name));
    p->set_person_sex(std::move(c.sex));
    p->set_person_birth(std::move(c.birth));
    p->set_douban_id(std::move(c.douban_id));
    p->set_cover(std::move(c.cover));
  }
  return res;
}

Result<person_api::PersonDetailByDoubanRes> VideoPersonServiceService::PersonDetailByDouban(
    const Ctx& ctx, const person_api::PersonDetailByDoubanReq& req) const {
  auto found = d_.douban->PersonDetailByDouban(ctx, req.douban_id());
  if (!found.ok()) return found.TakeError();
  const model::Person& c = *found;
  person_api::PersonDetailByDoubanRes res;
  // The person is nested in the reply and has the same message type PersonDetail returns, but only
  // the eleven fields below are filled. The rest, such as the id, the tags and the status, keep
  // their defaults.
  person_api::PersonDetailRes* p = res.mutable_person();
  p->set_person_name(c.name);
  p->set_person_name_alias(c.name_alias);
  p->set_person_name_eng(c.name_eng);
  p->set_person_gender(c.gender);
  p->set_person_constellation(c.constellation);
  p->set_person_birthday(c.birthday);
  p->set_person_birthplace(c.birthplace);
  p->set_person_profession(c.profession);
  p->set_person_introduction(c.introduction);
  p->set_person_cover_vertical(c.cover_vertical);
  p->set_person_cover_vertical_type(c.cover_vertical_type);
  return res;
}

Result<common_api::CommonRes> VideoPersonServiceService::AddPerson(
    const Ctx& ctx, const person_api::AddPersonReq& req) const {
  // A new person has no id yet, so 0 stands in its place.
  return Done(d_.persons->AddPerson(ctx, PersonFormOf(req, 0, req.site_id())));
}

Result<common_api::CommonRes> VideoPersonServiceService::ImportPerson(
    const Ctx& ctx, const person_api::ImportPersonReq& req) const {
  // Only the site id is taken from the request.
  return Done(d_.import->ImportPerson(ctx, req.site_id()));
}

Result<common_api::CommonRes> VideoPersonServiceService::UpdatePerson(
    const Ctx& ctx, const person_api::UpdatePersonReq& req) const {
  return Done(d_.persons->UpdatePerson(ctx, PersonFormOf(req, req.person_id(), 0)));
}

Result<common_api::CommonRes> VideoPersonServiceService::DelPerson(
    const Ctx& ctx, const person_api::DelPersonReq& req) const {
  // Copies the repeated field into the vector the repository call takes. Duplicates are kept, and
  // an empty field gives an empty list, which is still passed on.
  const std::vector<int64_t> ids(req.person_id().begin(), req.person_id().end());
  return Done(d_.persons->PersonStore().DeletePerson(ctx, ids));
}

Result<person_api::ListPersonCategRes> VideoPersonServiceService::ListPersonCateg(
    const Ctx& ctx, const person_api::ListPersonCategReq& req) const {
  // The last argument is the request's flag turned round: need_count 0 passes true, and 1 or any
  // other value passes false. The count is copied into the reply below in either case.
  auto rows = d_.categs->ListPersonCateg(ctx, {.keyword = req.keyword(), .site_id = req.site_id()},
                                         req.need_count() == 0);
  if (!rows.ok()) return rows.TakeError();
  person_api::ListPersonCategRes res;
  for (const auto& row : *rows) {
    person_api::PersonCateg* c = res.add_person_categ();
    c->set_person_categ_id(row.categ.id);
    c->set_person_categ_name(row.categ.name);
    c->set_person_categ_order(row.categ.order);
    c->set_person_categ_person_count(row.person_count);
    c->set_person_categ_status(row.categ.status);
  }
  return res;
}

Result<common_api::CommonRes> VideoPersonServiceService::AddPersonCateg(
    const Ctx& ctx, const person_api::AddPersonCategReq& req) const {
  // Only the name, status and site are filled; the id and order keep the model's initial values.
  model::PersonCateg row;
  row.name = req.person_categ_name();
  row.status = req.person_categ_status();
  row.site_id = req.site_id();
  return Done(d_.categs->AddPersonCateg(ctx, std::move(row)));
}

Result<common_api::CommonRes> VideoPersonServiceService::UpdatePersonCateg(
    const Ctx& ctx, const person_api::UpdatePersonCategReq& req) const {
  // Here the id and order are filled, while site_id keeps its initial value, since the update
  // names its category by id alone.
  model::PersonCateg row;
  row.id = req.person_categ_id();
  row.name = req.person_categ_name();
  row.order = req.person_categ_order();
  row.status = req.person_categ_status();
  return Done(d_.categs->UpdatePersonCateg(ctx, row));
}

Result<common_api::CommonRes> VideoPersonServiceService::DelPersonCateg(
    const Ctx& ctx, const person_api::DelPersonCategReq& req) const {
  const std::vector<int64_t> ids(req.person_categ_id().begin(), req.person_categ_id().end());
  // Goes through the persons use case's store, although the other category operations use
  // d_.categs.
  return Done(d_.persons->PersonStore().DeletePersonCateg(ctx, ids));
}

}  // namespace lr::service
