/*
 * Turns the kind in the command into one table and runs the same status update on it. SwitchStatus
 * makes the choice and SetStatus builds the statement, so a new kind needs only its own case.
 */
#include "internal/data/status_switch.h"

#include "internal/xerror/xerror.h"

namespace lr::data {
namespace {

// Works for any table object with ID and Status columns. UpdateColumn, unlike a full update,
// leaves the update time alone.
template <class Desc>
Error SetStatus(const Desc& table, const Ctx& ctx, const repo::UpdateStatusCmd& cmd) {
  return table.WithContext(ctx)
      .Where(table.ID.In(cmd.id))
      .UpdateColumn(table.Status, cmd.status)
      .error;
}

}  // namespace

Error SwitchStatus(const query::Query& q, const Ctx& ctx, const repo::UpdateStatusCmd& cmd) {
  switch (cmd.type) {
    case repo::kStatusOfSite:
      return SetStatus(q.Site, ctx, cmd);
    case repo::kStatusOfVideo:
      return SetStatus(q.Video, ctx, cmd);
    case repo::kStatusOfPicture:
      return SetStatus(q.Picture, ctx, cmd);
    case repo::kStatusOfArticle:
      return SetStatus(q.Article, ctx, cmd);
    // Both levels live in the same table, so the ids alone tell which rows are meant.
    case repo::kStatusOfCateg:
    case repo::kStatusOfSubcateg:
      return SetStatus(q.Categ, ctx, cmd);
    case repo::kStatusOfType:
      return SetStatus(q.Types, ctx, cmd);
    case repo::kStatusOfAlbum:
      return SetStatus(q.Album, ctx, cmd);
    case repo::kStatusOfPerson:
      return SetStatus(q.Person, ctx, cmd);
    case repo::kStatusOfPersonCateg:
      return SetStatus(q.PersonCateg, ctx, cmd);
    case repo::kStatusOfRole:
      return SetStatus(q.Role, ctx, cmd);
    default:
      return xerror::RequestParamErr.ErrWithMsg("无效的type");
  }
}

}  // namespace lr::data
