/*
 * Stores the roles played in videos, each tied to a video and optionally to a catalogue person.
 * Adding and updating both go through CopyNames, which checks those ties and copies the names into
 * the row, so the list can search by performer without a join. Deleting also clears the extra,
 * keyword and tag rows that belong to the roles. The detail and list reads use no transaction and
 * change nothing.
 */
#include "internal/data/sql_role_repo.h"

#include <string>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/drawn_insert.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::data {
namespace {

// Page size used when the caller gives a limit below 1.
constexpr int64_t kDefaultLimit = 500;

// A missing row becomes the 404 with msg; any other failure is logged and passed on.
Error Missing(const Ctx& ctx, Error err, const char* msg) {
  if (query::IsRecordNotFound(err)) return xerror::ResourceNotFound.ErrWithMsg(msg);
  return Logged(ctx, std::move(err));
}

class SqlRoleRepo final : public repo::RoleRepo {
 public:
  explicit SqlRoleRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  // The first lambda tells InsertDrawn which table the id belongs to; its explicit reference
  // return type avoids copying the table description. The second does the insert itself.
  Error AddRole(const Ctx& ctx, model::Role* role) const override {
    // The caller's id first; a clash with a stored row (another process drew it) draws again.
    return InsertDrawn(
        *data_, ctx, role, [](const query::Query& q) -> const auto& { return q.Role; },
        [&](const query::Query& tx, model::Role* row) -> Error {
          // A redraw may run this body again, so it must depend only on tx and row and have no
          // other lasting effect. Copying the names twice is harmless.
          if (Error e = CopyNames(tx, ctx, row)) return e;
          return CreateStamped(ctx, tx.Role, row);
        });
  }

  // All four deletes share one transaction, so a failure part way does not leave a deleted role's
  // side rows behind.
  Error DeleteRole(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    if (ids.empty()) return Error();
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      auto gone = tx.Role.WithContext(ctx).Where(tx.Role.ID.In(ids)).Delete();
      if (gone.error) return Logged(ctx, std::move(gone.error));
      // Only the role module's rows: an id of another kind of item in the list must not take
      // that item's rows with it.
      auto extra = tx.Extra.WithContext(ctx)
                       .Where(tx.Extra.ResID.In(ids), tx.Extra.Module.Eq(constant::kModuleRole))
                       .Delete();
      if (extra.error) return Logged(ctx, std::move(extra.error));
      auto words = tx.Keyword.WithContext(ctx)
                       .Where(tx.Keyword.ResID.In(ids), tx.Keyword.Module.Eq(constant::kModuleRole))
                       .Delete();
      if (words.error) return Logged(ctx, std::move(words.error));
      auto tags =
          tx.TagRelation.WithContext(ctx)
              .Where(tx.TagRelation.ResID.In(ids), tx.TagRelation.Module.Eq(constant::kModuleRole))
              .Delete();
      // With no error this passes the empty error on, so it is also the successful return.
      return Logged(ctx, std::move(tags.error));
    });
  }

  Result<repo::RoleDetail> GetRoleDetail(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    auto role = q.Role.WithContext(ctx).Where(q.Role.ID.Eq(id)).First();
    // A missing role is not turned into the 404 here, unlike the missing video or person in
    // CopyNames.
    if (!role.ok()) return Logged(ctx, role.TakeError());
    repo::RoleDetail detail;
    detail.role = std::move(*role);
    auto extra = q.Extra.WithContext(ctx).Where(q.Extra.ResID.Eq(id)).First();
    if (extra.ok()) {
      detail.extra = std::move(*extra);
    } else if (query::IsRecordNotFound(extra.error())) {
      // Shown as a record whose added values do not count; nothing is stored.
      detail.extra.res_id = id;
      detail.extra.module = constant::kModuleRole;
      detail.extra.pop_compensated = constant::kNotCompensated;
    } else {
      return Logged(ctx, extra.TakeError());
    }
    return detail;
  }

  // Unset fields add no condition and the rest are joined with AND. Given both keywords, a role
  // must contain one in its own name and the other in its performer's name.
  Result<repo::RoleList> GetRoleList(const Ctx& ctx, const repo::ListRoleCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& r = q.Role;
    auto roles = r.WithContext(ctx);
    if (cmd.role_status > 0) roles = roles.Where(r.Status.Eq(cmd.role_status));
    if (cmd.role_id > 0) roles = roles.Where(r.ID.Eq(cmd.role_id));
    if (cmd.site_id > 0) roles = roles.Where(r.SiteID.Eq(cmd.site_id));
    if (!cmd.role_keyword.empty()) roles = roles.Where(r.Name.Like("%" + cmd.role_keyword + "%"));
    if (!cmd.person_keyword.empty()) {
      roles = roles.Where(r.PersonName.Like("%" + cmd.person_keyword + "%"));
    }
    // Only "popularity" reads the order field, where anything but "desc" sorts ascending; any
    // other sort value gives the newest first.
    if (cmd.sort == "popularity") {
      roles = roles.Order(cmd.order == "desc" ? r.Popularity.Desc() : r.Popularity.Asc());
    } else {
      roles = roles.Order(r.CreatedAt.Desc());
    }
    // A limit of 0 or less becomes 500, while 20 stays 20.
    const int64_t limit = cmd.limit < 1 ? kDefaultLimit : cmd.limit;
    auto page = roles.FindByPage(cmd.offset, limit);
    if (page.error) return std::move(page.error);
    return repo::RoleList{std::move(page.result), page.count};
  }

  // The name must match exactly, and only within the same site and video, so the same name in
  // another video does not count.
  Result<bool> RoleExisted(const Ctx& ctx, int64_t site_id, int64_t video_id,
                           const std::string& name) const override {
    auto q = Root(ctx);
    auto n =
        q.Role.WithContext(ctx)
            .Where(q.Role.SiteID.Eq(site_id), q.Role.VideoID.Eq(video_id), q.Role.Name.Eq(name))
            .Count();
    if (!n.ok()) return n.TakeError();
    return *n > 0;
  }

  // Checks the ties again and rewrites the row in one transaction. The caller's object is changed
  // as well: it receives the copied names and the new update time.
  Error UpdateRole(const Ctx& ctx, model::Role* role) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // Must come before the update, since the video and person names are among the columns
      // written.
      if (Error e = CopyNames(tx, ctx, role)) return e;
      role->updated_at = util::NowUnix();
      const auto& r = tx.Role;
      // Site and creation time are not in the list, so the stored values stay whatever the
      // caller's object holds. A new editable column has to be added here to be saved.
      auto written = r.WithContext(ctx)
                         .Select(r.Name, r.NameAlias, r.NameEng, r.VideoID, r.VideoName, r.PersonID,
                                 r.PersonName, r.Status, r.Introduction, r.Cover, r.CoverType,
                                 r.Keywords, r.Popularity, r.UpdatedAt)
                         .Where(r.ID.Eq(role->id))
                         .Updates(role);
      return Logged(ctx, std::move(written.error));
    });
  }

 private:
  // Built anew for each call from its context, so the shared instance keeps no query state between
  // callers.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // The video (and the person, with an id) must be live; their names are copied into the row.
  static Error CopyNames(const query::Query& tx, const Ctx& ctx, model::Role* role) {
    // Unlike the person, the video is looked up whatever its id, so a role with a video id of 0
    // gets no exemption from the check.
    auto video = tx.Video.WithContext(ctx).Where(tx.Video.ID.Eq(role->video_id)).First();
    if (!video.ok()) return Missing(ctx, video.TakeError(), "影片不存在");
    role->video_name = video->name;
    // Without a person id the caller's person_name is kept, so a role can name a performer who is
    // not in the catalogue.
    if (role->person_id > 0) {
      auto person = tx.Person.WithContext(ctx).Where(tx.Person.ID.Eq(role->person_id)).First();
      if (!person.ok()) return Missing(ctx, person.TakeError(), "影人不存在");
      role->person_name = person->name;
    }
    return Error();
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::RoleRepo> NewRoleRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlRoleRepo>(std::move(data));
}

}  // namespace lr::data
