/*
 * Stores catalogue people, their links to videos and their categories. Adding or updating one
 * person first copies the category and area names into the row, so lists can show them without a
 * join; the price is that copies held elsewhere, such as the person name on roles, have to be
 * refreshed on update. Changes that touch several tables run in one transaction, and their
 * statements must go through the tx root rather than a new one. Reads build a query step by step,
 * adding a condition only for the fields that are set.
 */
#include "internal/data/sql_person_repo.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/person_categ_ops.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::data {
namespace {

// Rows in one insert statement of a batch: 250 people go in as 100, 100 and 50.
constexpr int64_t kBatchSize = 100;
// Page size used when the caller gives a limit below 1.
constexpr int64_t kDefaultLimit = 500;

// A missing row becomes the 404 with msg; any other failure is logged and passed on.
Error Missing(const Ctx& ctx, Error err, const char* msg) {
  if (query::IsRecordNotFound(err)) return xerror::ResourceNotFound.ErrWithMsg(msg);
  return Logged(ctx, std::move(err));
}

class SqlPersonRepo final : public repo::PersonRepo {
 public:
  explicit SqlPersonRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  // The names are read in the same transaction as the insert. The caller's object is changed: it
  // receives the copied names.
  Error AddPerson(const Ctx& ctx, model::Person* person) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // Returned as it is, because CopyNames has already logged what needs logging.
      if (Error e = CopyNames(tx, ctx, person)) return e;
      return CreateStamped(ctx, tx.Person, person);
    });
  }

  // Unlike AddPerson, this looks up no category or area: the rows are stored with the names the
  // caller put in them.
  Error BatchAddPerson(const Ctx& ctx, const std::vector<model::Person>& persons) const override {
    if (persons.empty()) return Error();
    auto q = Root(ctx);
    // The insert takes a mutable span, so it works on a copy and the caller's list stays
    // unchanged. Anything the insert fills in is therefore not seen by the caller.
    std::vector<model::Person> rows = persons;
    return Logged(
        ctx, q.Person.WithContext(ctx).CreateInBatches(std::span<model::Person>(rows), kBatchSize));
  }

  // Unties the videos, then removes the people and the extra, keyword and tag rows that point at
  // them. It is one transaction, so a failure part way does not leave rows pointing at a person
  // who is gone.
  Error DeletePerson(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    if (ids.empty()) return Error();
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // The videos keep showing the name; only the tie to the catalogue person goes. The
      // links' update time is left alone.
      auto links = tx.VideoPerson.WithContext(ctx)
                       .Where(tx.VideoPerson.PersonID.In(ids))
                       .UpdateColumn(tx.VideoPerson.PersonID, int64_t{0});
      if (links.error) return Logged(ctx, std::move(links.error));
      auto persons = tx.Person.WithContext(ctx).Where(tx.Person.ID.In(ids)).Delete();
      if (persons.error) return Logged(ctx, std::move(persons.error));
      // Only the person module's rows: an id of another kind of item in the list must not take
      // that item's rows with it.
      auto extra = tx.Extra.WithContext(ctx)
                       .Where(tx.Extra.ResID.In(ids), tx.Extra.Module.Eq(constant::kModulePerson))
                       .Delete();
      if (extra.error) return Logged(ctx, std::move(extra.error));
      auto words =
          tx.Keyword.WithContext(ctx)
              .Where(tx.Keyword.ResID.In(ids), tx.Keyword.Module.Eq(constant::kModulePerson))
              .Delete();
      if (words.error) return Logged(ctx, std::move(words.error));
      auto tags = tx.TagRelation.WithContext(ctx)
                      .Where(tx.TagRelation.ResID.In(ids),
                             tx.TagRelation.Module.Eq(constant::kModulePerson))
                      .Delete();
      // With no error this passes the empty error on, so it is also the successful return.
      return Logged(ctx, std::move(tags.error));
    });
  }

  // Replaces the people of one type on one video; links of other types on that video are not
  // touched.
  Error EditVideoPerson(const Ctx& ctx, const repo::EditVideoPersonCmd& cmd) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // The video is read first for two reasons: links to a missing video are refused before
      // anything is deleted, and its site is copied into each link.
      auto video = tx.Video.WithContext(ctx).Where(tx.Video.ID.Eq(cmd.video_id)).First();
      if (!video.ok()) return Missing(ctx, video.TakeError(), "影片不存在");
      const auto& vp = tx.VideoPerson;
      // The caller sets fresh when the video has no links of this type yet, which saves the
      // delete.
      if (!cmd.fresh) {
        auto old =
            vp.WithContext(ctx).Where(vp.Type.Eq(cmd.type), vp.VideoID.Eq(cmd.video_id)).Delete();
        if (old.error) return Logged(ctx, std::move(old.error));
      }
      // An empty list is valid and leaves the video with no people of this type.
      if (cmd.persons.empty()) return Error();
      std::vector<model::VideoPerson> rows;
      rows.reserve(cmd.persons.size());
      // Rows are built in the caller's order, which GetVideoPerson later restores by sorting on
      // the link id.
      for (const auto& p : cmd.persons) {
        model::VideoPerson link;
        link.video_id = cmd.video_id;
        link.person_id = p.person_id;
        link.person_name = p.person_name;
        link.type = cmd.type;
        link.site_id = video->site_id;
        rows.push_back(std::move(link));
      }
      return vp.WithContext(ctx).Create(std::span<model::VideoPerson>(rows));
    });
  }

  // Each field that is set narrows the search, and one matching row is returned. With nothing set,
  // any person may come back.
  Result<model::Person> GetPersonByCmd(const Ctx& ctx,
                                       const repo::GetPersonCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& p = q.Person;
    auto persons = p.WithContext(ctx);
    if (cmd.person_id > 0) persons = persons.Where(p.ID.Eq(cmd.person_id));
    if (cmd.site_id > 0) persons = persons.Where(p.SiteID.Eq(cmd.site_id));
    if (!cmd.name.empty()) persons = persons.Where(p.Name.Eq(cmd.name));
    // Zero means no gender filter here, whereas MatchPerson treats zero as a value to match.
    if (cmd.gender != 0) persons = persons.Where(p.Gender.Eq(cmd.gender));
    if (!cmd.birthday.empty()) persons = persons.Where(p.Birthday.Eq(cmd.birthday));
    if (cmd.categ_id > 0) persons = persons.Where(p.CategID.Eq(cmd.categ_id));
    auto row = persons.First();
    // A miss is not turned into the 404 here, as it is in GetPersonDetail.
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  Result<repo::PersonDetail> GetPersonDetail(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    auto person = q.Person.WithContext(ctx).Where(q.Person.ID.Eq(id)).First();
    if (!person.ok()) {
      Error e = person.TakeError();
      if (query::IsRecordNotFound(e)) return xerror::ResourceNotFound.ErrWithMsg("影人不存在");
      lr::log::Warn(ctx, "err", e);
      // The cause goes to the log only; the caller gets the general database error.
      return xerror::DbOperationErr.Error();
    }
    repo::PersonDetail detail;
    detail.person = std::move(*person);
    auto extra = q.Extra.WithContext(ctx).Where(q.Extra.ResID.Eq(id)).First();
    if (extra.ok()) {
      detail.extra = std::move(*extra);
    } else if (query::IsRecordNotFound(extra.error())) {
      // Shown as a record whose added values do not count; nothing is stored.
      detail.extra.res_id = detail.person.id;
      detail.extra.module = constant::kModulePerson;
      detail.extra.pop_compensated = constant::kNotCompensated;
    } else {
      return Logged(ctx, extra.TakeError());
    }
    return detail;
  }

  // Conditions are joined with AND and the sort comes last. The name field matches exactly, while
  // person_keyword matches any part of the name.
  Result<repo::PersonList> GetPersonList(const Ctx& ctx,
                                         const repo::ListPersonCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& p = q.Person;
    auto persons = p.WithContext(ctx);
    if (cmd.site_id > 0) persons = persons.Where(p.SiteID.Eq(cmd.site_id));
    if (cmd.person_status > 0) persons = persons.Where(p.Status.Eq(cmd.person_status));
    if (cmd.area_id > 0) persons = persons.Where(p.AreaID.Eq(cmd.area_id));
    if (cmd.person_id > 0) persons = persons.Where(p.ID.Eq(cmd.person_id));
    if (!cmd.name.empty()) persons = persons.Where(p.Name.Eq(cmd.name));
    if (!cmd.person_keyword.empty()) {
      const std::string pattern = "%" + cmd.person_keyword + "%";
      // Candidates from the narrow keyword rows, which hold the name; the name's LIKE decides.
      const auto& k = q.PersonKw;
      // This query is not run on its own: it is handed to In below as a subquery.
      auto kw = k.WithContext(ctx).Select(k.ID).Where(k.Doc.Like(pattern));
      // The site is repeated here so that the subquery does not yield candidates the outer query
      // would drop anyway.
      if (cmd.site_id > 0) kw = kw.Where(k.SiteID.Eq(cmd.site_id));
      persons = persons.Where(p.ID.In(kw), p.Name.Like(pattern));
    }
    if (cmd.categ_id > 0) persons = persons.Where(p.CategID.Eq(cmd.categ_id));
    if (cmd.gender > 0) persons = persons.Where(p.Gender.Eq(cmd.gender));
    // Any other sort value gives the newest first and ignores the order field. Within popularity,
    // anything but "desc" sorts ascending.
    if (cmd.sort == "popularity") {
      persons = persons.Order(cmd.order == "desc" ? p.Popularity.Desc() : p.Popularity.Asc());
    } else {
      persons = persons.Order(p.CreatedAt.Desc());
    }
    // A limit of 0 becomes 500, while 20 stays 20.
    const int64_t limit = cmd.limit < 1 ? kDefaultLimit : cmd.limit;
    auto page = persons.FindByPage(cmd.offset, limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::PersonList{std::move(page.result), page.count};
  }

  Result<int64_t> GetPersonVideoCount(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    const auto& vp = q.VideoPerson;
    // A person may be linked to one video under several types, so videos are counted, not links:
    // links to videos 5, 5 and 9 give 2.
    auto n = vp.WithContext(ctx).Distinct(vp.VideoID).Where(vp.PersonID.Eq(id)).Count();
    if (!n.ok()) return Logged(ctx, n.TakeError());
    return n;
  }

  Result<std::vector<repo::SimplePerson>> GetVideoPerson(
      const Ctx& ctx, const repo::GetVideoPersonCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& vp = q.VideoPerson;
    // Link ids grow with every insert, so they give the order the list was written in.
    auto links = vp.WithContext(ctx)
                     .Where(vp.Type.Eq(cmd.type), vp.VideoID.Eq(cmd.video_id))
                     .Order(vp.ID.Asc())
                     .Find();
    if (!links.ok()) return Logged(ctx, links.TakeError());
    std::vector<repo::SimplePerson> out;
    out.reserve(links->size());
    // The id is 0 for a person deleted from the catalogue, since DeletePerson keeps the link and
    // its name. The name can be moved out because the links are dropped on return.
    for (auto& l : *links) out.push_back({l.person_id, std::move(l.person_name)});
    return out;
  }

  // Finds the one person of a site who fits the given details. An ambiguous match counts as no
  // match, so the caller is never handed an arbitrary namesake.
  Result<model::Person> MatchPerson(const Ctx& ctx,
                                    const repo::MatchPersonCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& p = q.Person;
    auto persons = p.WithContext(ctx).Where(p.SiteID.Eq(cmd.site_id));
    if (!cmd.person_name.empty()) persons = persons.Where(p.Name.Eq(cmd.person_name));
    if (!cmd.birthday.empty()) persons = persons.Where(p.Birthday.Eq(cmd.birthday));
    // A negative gender means any; 0 is compared like every other value.
    if (cmd.gender >= 0) persons = persons.Where(p.Gender.Eq(cmd.gender));
    // Two rows are enough to tell a single match from several, however many there are.
    auto rows = persons.Limit(2).Find();
    if (!rows.ok()) return Logged(ctx, rows.TakeError());
    // This is a success carrying a default-constructed person, so callers must check the row and
    // not just the error.
    if (rows->size() != 1) return model::Person{};  // none, or not one person
    return std::move(rows->front());
  }

  // Writes the editable columns and then carries the name over to the person's roles, both in one
  // transaction so the two cannot disagree after a failure.
  Error UpdatePerson(const Ctx& ctx, model::Person* person) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // Must run before the update, because the category and area names are among the columns
      // written.
      if (Error e = CopyNames(tx, ctx, person)) return e;
      person->updated_at = util::NowUnix();
      const auto& p = tx.Person;
      // Only the listed columns are written. Site and creation time are absent, so whatever the
      // caller's object holds for them is ignored; a new editable column has to be added here or
      // its changes are lost.
      auto written =
          p.WithContext(ctx)
              .Select(p.Name, p.NameAlias, p.NameEng, p.CategID, p.CategName, p.AreaID, p.AreaName,
                      p.Gender, p.BloodType, p.Constellation, p.Height, p.Weight, p.Nationality,
                      p.Ethnic, p.Birthday, p.Birthplace, p.Profession, p.Brokerage, p.Weibo,
                      p.School, p.MainWork, p.Relation, p.Introduction, p.CoverVertical,
                      p.CoverVerticalType, p.Avatar, p.AvatarType, p.Detail, p.Keywords,
                      p.Popularity, p.Status, p.UpdatedAt)
              .Where(p.ID.Eq(person->id))
              .Updates(person);
      if (written.error) return Logged(ctx, std::move(written.error));
      // Roles hold their own copy of the name, which their list searches, so it is rewritten here
      // even when the name did not change.
      auto roles = tx.Role.WithContext(ctx)
                       .Where(tx.Role.PersonID.Eq(person->id))
                       .UpdateColumn(tx.Role.PersonName, person->name);
      return Logged(ctx, std::move(roles.error));
    });
  }

  // The category methods hand a new root to the personcateg functions, which do the work and
  // decide the errors.
  Error AddPersonCateg(const Ctx& ctx, model::PersonCateg* categ) const override {
    return personcateg::Add(Root(ctx), ctx, categ);
  }

  Error UpdatePersonCateg(const Ctx& ctx, const model::PersonCateg& categ) const override {
    return personcateg::Update(Root(ctx), ctx, categ);
  }

  Error DeletePersonCateg(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    // Nothing to delete is a success and does not reach the database.
    if (ids.empty()) return Error();
    return personcateg::Delete(Root(ctx), ctx, ids);
  }

  Result<std::vector<model::PersonCateg>> GetPersonCategList(
      const Ctx& ctx, const repo::GetPersonCategCmd& cmd) const override {
    return personcateg::List(Root(ctx), ctx, cmd);
  }

  Result<int64_t> GetPersonCategCount(const Ctx& ctx, int64_t categ_id,
                                      int64_t site_id) const override {
    return personcateg::Count(Root(ctx), ctx, categ_id, site_id);
  }

 private:
  // Built anew for each call from its context, so the shared instance keeps no query state between
  // callers.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // The category and the area named by the row must be live; their names are copied into it.
  static Error CopyNames(const query::Query& tx, const Ctx& ctx, model::Person* person) {
    // With no id the lookup is skipped and categ_name stays as the caller set it; the area below
    // works the same way.
    if (person->categ_id > 0) {
      auto categ =
          tx.PersonCateg.WithContext(ctx).Where(tx.PersonCateg.ID.Eq(person->categ_id)).First();
      if (!categ.ok()) return Missing(ctx, categ.TakeError(), "分类不存在");
      person->categ_name = categ->name;
    }
    if (person->area_id > 0) {
      auto area = tx.VideoArea.WithContext(ctx).Where(tx.VideoArea.ID.Eq(person->area_id)).First();
      if (!area.ok()) return Missing(ctx, area.TakeError(), "地区不存在");
      person->area_name = area->name;
    }
    return Error();
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::PersonRepo> NewPersonRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlPersonRepo>(std::move(data));
}

}  // namespace lr::data
