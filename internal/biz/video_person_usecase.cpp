/*
 * Serves the person catalogue: pages with video counts, a detail put together from three
 * repositories, and the add and update of a person with its tags, keywords and popularity record.
 * Both writes check the star and read the duplicate rules first, then test for a duplicate and
 * write everything in one transaction. An add draws its id and may repeat the whole transaction
 * under another one, while an update keeps the id sent. The popularity of a new person comes from
 * the sent counts alone, that of a changed one also from its stored record.
 */
#include "internal/biz/video_person_usecase.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "internal/biz/catalogue_rules.h"
#include "internal/biz/collect_put_rules.h"
#include "internal/biz/keyword_split.h"
#include "internal/biz/score_tenths.h"
#include "internal/biz/stored_extra.h"
#include "internal/constant/types.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr int32_t kPersonModule = constant::kModulePerson;

Error Taken() {
  return xerror::RequestParamErr.ErrWithMsg("影人已存在");
}

// False for an empty rule list, and then the name and the site alone decide a duplicate.
bool Holds(const std::vector<int32_t>& rules, int32_t rule) {
  return std::find(rules.begin(), rules.end(), rule) != rules.end();
}

model::Extra PersonExtra(const PersonForm& form, int64_t person_id, int32_t star) {
  return FormExtra(form.extra, person_id, kPersonModule, star);
}

repo::EditKeywordCmd PersonKeywords(const PersonForm& form, int64_t id) {
  return {.keywords = SplitKeywords(form.person.keywords), .res_id = id, .module = kPersonModule};
}

// The duplicate test of a new person: its name in the site, with the category and the gender
// when the rules hold them (a 0 of either compares nothing).
Result<bool> ExistedPerson(const Ctx& tx, const repo::PersonRepo& persons,
                           const std::vector<int32_t>& rules, const model::Person& sent) {
  // For example, with only the gender rule held, a person of gender 1 and category 7 is searched
  // by site, name and gender 1; a namesake of gender 1 in category 9 is then a duplicate.
  repo::GetPersonCmd dup{.site_id = sent.site_id, .name = sent.name};
  if (Holds(rules, kPersonRuleCategory)) dup.categ_id = sent.categ_id;
  if (Holds(rules, kPersonRuleGender)) dup.gender = sent.gender;
  auto found = persons.GetPersonByCmd(tx, dup);
  if (found.ok()) return true;
  // Not found is the one error that means "no duplicate". Any other must go back as an error, or
  // an add would go on after a lookup that never answered.
  if (repo::IsNotFound(found.error())) return false;
  return found.TakeError();
}

// The duplicate test of a changed person within its stored site: two bearers of the name are a
// clash whoever they are; one is, unless it is this person. An unknown person is "影人不存在".
Result<bool> ExistedUpdatePerson(const Ctx& tx, const repo::PersonRepo& persons,
                                 const std::vector<int32_t>& rules, const model::Person& sent) {
  auto stored = persons.GetPersonDetail(tx, sent.id);
  if (!stored.ok()) return stored.TakeError();
  // The site comes from the stored row, as an update form carries only the person's id. Two rows
  // are enough to decide: for person 5, a single row 5 is no clash, a single row 8 is one, and
  // rows 5 and 8 are one too.
  repo::ListPersonCmd dup{.name = sent.name, .site_id = stored->person.site_id, .limit = 2};
  if (Holds(rules, kPersonRuleCategory)) dup.categ_id = sent.categ_id;
  if (Holds(rules, kPersonRuleGender)) dup.gender = sent.gender;
  auto same = persons.GetPersonList(tx, dup);
  if (!same.ok()) return same.TakeError();
  const auto& rows = same->persons;
  return rows.size() > 1 || (rows.size() == 1 && rows.front().id != sent.id);
}

}  // namespace

VideoPersonUseCase::VideoPersonUseCase(VideoPersonUseCaseDeps deps) : d_(std::move(deps)) {}

Result<PersonPage> VideoPersonUseCase::ListPerson(const Ctx& ctx,
                                                  const repo::ListPersonCmd& cmd) const {
  auto list = d_.person_repo->GetPersonList(ctx, cmd);
  if (!list.ok()) return list.TakeError();
  PersonPage page;
  // Counts are taken in list order and before the list is moved into the page, which keeps
  // video_counts[i] beside persons[i]. Each row costs a query, and one failure drops the page.
  for (const auto& row : list->persons) {
    auto videos = d_.person_repo->GetPersonVideoCount(ctx, row.id);
    if (!videos.ok()) return videos.TakeError();
    page.video_counts.push_back(*videos);
  }
  page.list = std::move(*list);
  return page;
}

Result<PersonView> VideoPersonUseCase::PersonDetail(const Ctx& ctx, int64_t person_id) const {
  // Read first, so an unknown person ends the call before tags and windows are asked for.
  auto detail = d_.person_repo->GetPersonDetail(ctx, person_id);
  if (!detail.ok()) return detail.TakeError();
  auto tags = d_.tag_repo->GetResTag(ctx, person_id);
  if (!tags.ok()) return tags.TakeError();
  const auto now = std::chrono::system_clock::now();
  auto pop = GetPopWindows(ctx, *d_.extra_repo, person_id, now);
  if (!pop.ok()) return pop.TakeError();
  return PersonView{.detail = std::move(*detail), .tags = std::move(*tags), .pop = *pop};
}

Error VideoPersonUseCase::AddPerson(const Ctx& ctx, const PersonForm& form) const {
  model::Person row = form.person;
  row.popularity = AddedPopularity(form.extra);
  // TenthsOf gives no value for a star it refuses; the call then ends before the settings are
  // read.
  const auto star = TenthsOf(form.pop_add_star, kMaxStar);
  if (!star) return BadStar();
  // Read once outside the retry, so repeated attempts follow the same rules.
  const std::vector<int32_t> rules = PersonConf(ctx, d_.system_repo.get()).put_rule;
  // A drawn id that a stored person already holds undoes the attempt; another id is drawn.
  return util::WithDrawnIds([&](const auto& draw) {
    // The transaction sits inside the retry, not around it: a failed attempt is undone as a whole
    // before the next id is tried.
    return d_.data->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      const int64_t id = draw();
      // row outlives an attempt, so its id is set anew each time; tags, keywords and record below
      // take the same id.
      row.id = id;
      auto taken = ExistedPerson(tx, *d_.person_repo, rules, form.person);
      if (!taken.ok()) return taken.TakeError();
      if (*taken) return Taken();
      if (Error e = d_.person_repo->AddPerson(tx, &row)) return e;
      // A new person has no links to remove, so an empty list needs no call. UpdatePerson makes
      // the call even then, because there it clears the stored tags.
      if (!form.tags.empty()) {
        if (Error e = d_.tag_repo->EditResTag(
                tx, {.module = kPersonModule, .res_id = id, .tags = form.tags})) {
          return e;
        }
      }
      if (Error e = d_.keyword_repo->EditKeyword(tx, PersonKeywords(form, id))) return e;
      return d_.extra_repo->AddExtra(tx, PersonExtra(form, id, *star));
    });
  });
}

Error VideoPersonUseCase::UpdatePerson(const Ctx& ctx, const PersonForm& form) const {
  model::Person row = form.person;
  const auto star = TenthsOf(form.pop_add_star, kMaxStar);
  if (!star) return BadStar();
  // The id is already known, so the record can be built before the transaction; AddPerson has to
  // wait for a drawn one.
  const model::Extra extra = PersonExtra(form, row.id, *star);
  const std::vector<int32_t> rules = PersonConf(ctx, d_.system_repo.get()).put_rule;
  return d_.data->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    auto taken = ExistedUpdatePerson(tx, *d_.person_repo, rules, form.person);
    if (!taken.ok()) return taken.TakeError();
    if (*taken) return Taken();
    // Read before UpdateExtraAdd changes the record at the end: the new popularity is worked out
    // from the record as it stood and the counts sent, and it must be in row before the row is
    // written.
    auto record = FindExtra(tx, *d_.extra_repo, row.id);
    if (!record.ok()) return record.TakeError();
    row.popularity = UpdatedPopularity(*record, AddedPopularity(form.extra));
    if (Error e = d_.person_repo->UpdatePerson(tx, &row)) return e;
    if (Error e = d_.tag_repo->EditResTag(
            tx, {.module = kPersonModule, .res_id = row.id, .tags = form.tags})) {
      return e;
    }
    if (Error e = d_.keyword_repo->EditKeyword(tx, PersonKeywords(form, row.id))) return e;
    return d_.extra_repo->UpdateExtraAdd(tx, extra);
  });
}

}  // namespace lr::biz
