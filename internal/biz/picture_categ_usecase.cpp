// The atlas use case's category operations.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "internal/biz/categ_tree.h"
#include "internal/biz/common_reply.h"
#include "internal/biz/name_list.h"
#include "internal/biz/picture_usecase.h"
#include "internal/constant/types.h"
#include "internal/repo/not_found.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// Fixes the module, so every category row built in these methods belongs to the atlas. site_id,
// parent_id and cover are not covered; callers set them on the result where they apply.
model::Categ PictureCateg(int64_t id, const std::string& name, int64_t order, int32_t status) {
  return CategRow(constant::kModulePicture, id, name, order, status);
}

}  // namespace

// Turns a flat list of rows into a two-level tree: read, narrow by keyword, count, then place the
// categories and after them the sub-categories.
Result<picture_categ_api::ListCategRes> PictureUsecase::ListCateg(
    const Ctx& ctx, const picture_categ_api::ListCategReq& req) const {
  auto read = categ_repo_->GetCategList(ctx, {.categ_id = req.categ_id(),
                                              .site_id = req.site_id(),
                                              .module = constant::kModulePicture,
                                              .categ_status = req.categ_status()});
  if (!read.ok()) return read.TakeError();
  std::vector<model::Categ> rows = std::move(*read);
  // Narrowing works on the rows already read and comes before the counting, so atlases are counted
  // only for the nodes that are kept.
  if (!req.keyword().empty()) rows = NarrowCategs(rows, req.keyword());

  // The atlas counts of every listed node in one grouped read per level.
  std::vector<int64_t> tops, subs;
  // The ids are split by level because CountByCateg() takes each level as its own list and answers
  // with a separate map for each.
  for (const auto& row : rows) (IsTopCateg(row) ? tops : subs).push_back(row.id);
  auto counts = picture_repo_->CountByCateg(ctx, tops, subs);
  if (!counts.ok()) return counts.TakeError();
  // A node missing from the map is shown with 0 and is no error.
  auto count_of = [](const std::map<int64_t, int64_t>& m, int64_t id) {
    auto it = m.find(id);
    return it == m.end() ? int64_t{0} : it->second;
  };

  picture_categ_api::ListCategRes res;
  // Maps a category's id to its message inside res. The pointers stay valid while add_categ()
  // appends more, because a repeated message field does not move its elements as it grows.
  std::unordered_map<int64_t, picture_categ_api::Categ*> listed;
  for (const auto& row : rows) {
    if (!IsTopCateg(row)) continue;
    picture_categ_api::Categ* c = res.add_categ();
    c->set_id(row.id);
    c->set_name(row.name);
    c->set_order(row.order);
    c->set_cover(row.cover);
    c->set_picture_count(count_of(counts->categ, row.id));
    c->set_status(row.status);
    c->set_level(1);
    listed.emplace(row.id, c);
  }
  // A second pass, so that a sub-category finds its parent even when its row comes before the
  // parent's in the list.
  for (const auto& row : rows) {
    if (IsTopCateg(row)) continue;
    auto parent = listed.find(row.parent_id);
    if (parent == listed.end()) continue;  // its category is not listed
    picture_categ_api::Subcateg* s = parent->second->add_subcateg();
    s->set_id(row.id);
    s->set_name(row.name);
    s->set_order(row.order);
    s->set_picture_count(count_of(counts->subcateg, row.id));
    s->set_status(row.status);
    s->set_level(2);
    s->set_categ_id(row.parent_id);
  }
  return res;
}

Result<picture_categ_api::ListAllCategRes> PictureUsecase::ListAllCateg(
    const Ctx& ctx, const picture_categ_api::ListAllCategReq& req) const {
  // Asks with site and module only, without the status filter ListCateg() passes; sub-categories
  // that come along are dropped below.
  auto rows = categ_repo_->GetCategList(
      ctx, {.site_id = req.site_id(), .module = constant::kModulePicture});
  if (!rows.ok()) return rows.TakeError();
  picture_categ_api::ListAllCategRes res;
  for (const auto& row : *rows) {
    if (!IsTopCateg(row)) continue;
    picture_categ_api::SimpleCateg* c = res.add_categ();
    c->set_id(row.id);
    c->set_name(row.name);
  }
  return res;
}

Result<common_api::CommonRes> PictureUsecase::AddCateg(
    const Ctx& ctx, const picture_categ_api::AddCategReq& req) const {
  model::Categ row = PictureCateg(0, req.categ_name(), req.categ_order(), req.categ_status());
  row.site_id = req.site_id();
  row.cover = req.categ_cover();
  // A name refused by the unique index is answered as the caller's mistake with this message;
  // other failures keep their own error.
  return Done(ClashAs(categ_repo_->AddCateg(ctx, row), "分类已存在"));
}

Result<common_api::CommonRes> PictureUsecase::UpdateCateg(
    const Ctx& ctx, const picture_categ_api::UpdateCategReq& req) const {
  // Carries neither site_id nor parent_id, only the fields that the request may change and the id
  // that picks the row.
  model::Categ row =
      PictureCateg(req.categ_id(), req.categ_name(), req.categ_order(), req.categ_status());
  row.cover = req.categ_cover();
  return Done(ClashAs(categ_repo_->UpdateCateg(ctx, row), "分类已存在"));
}

Result<common_api::CommonRes> PictureUsecase::DelCateg(
    const Ctx& ctx, const picture_categ_api::DelCategReq& req) const {
  // The lookups and all the deletes run in one ExecTx call, and each is given tx, not ctx; a call
  // given ctx would fall outside the transaction.
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    std::vector<int64_t> categs, subcategs;
    for (int64_t id : req.categ_id()) {
      // The request mixes both levels in one list, so each id is looked up to learn its level. An
      // id that no longer exists is skipped, which lets the rest go ahead; any other read failure
      // ends the whole delete.
      auto top = categ_repo_->IsCateg(tx, id);
      if (!top.ok()) {
        if (repo::IsNotFound(top.error())) continue;
        return top.TakeError();
      }
      (*top ? categs : subcategs).push_back(id);
    }
    // Sub-categories first, so a category sent with all its children can go.
    if (Error e = categ_repo_->DeleteSubCateg(tx, subcategs)) return e;
    // The types of the deleted categories go right after them. Only the top-level ids are handed
    // on, so deleting a sub-category alone passes no id to the type delete.
    if (Error e = categ_repo_->DeleteCateg(tx, categs)) return e;
    return type_repo_->DeleteTypeByCategIds(tx, categs);
  }));
}

Result<common_api::CommonRes> PictureUsecase::AddSubcateg(
    const Ctx& ctx, const picture_categ_api::AddSubcategReq& req) const {
  // SplitNames() gives at least one piece, so an empty name still reaches the repository once. All
  // lengths are checked before the first add: one name that is too long means none is stored.
  const std::vector<std::string> names = SplitNames(req.subcateg_name());
  if (AnyNameLongerThan(names, kMaxSubcategName)) {
    return xerror::RequestParamErr.ErrWithMsg("单个子类名称不超过30个字");
  }
  // Each piece on its own: those added before a failing one stay.
  for (const auto& name : names) {
    // Every piece gets the same order, status and parent: "a,b" makes two sub-categories of one
    // category that differ only in name.
    model::Categ row = PictureCateg(0, name, req.subcateg_order(), req.subcateg_status());
    row.parent_id = req.categ_id();
    if (Error e = categ_repo_->AddSubCateg(ctx, row)) return ClashAs(std::move(e), "子类已存在");
  }
  return common_api::CommonRes();
}

Result<common_api::CommonRes> PictureUsecase::UpdateSubcateg(
    const Ctx& ctx, const picture_categ_api::UpdateSubcategReq& req) const {
  // No parent_id is set, so the row does not say which category the sub-category belongs to.
  const model::Categ row = PictureCateg(req.subcateg_id(), req.subcateg_name(),
                                        req.subcateg_order(), req.subcateg_status());
  return Done(ClashAs(categ_repo_->UpdateSubCateg(ctx, row), "子类已存在"));
}

Result<common_api::CommonRes> PictureUsecase::BatchUpdateCateg(
    const Ctx& ctx, const picture_categ_api::BatchUpdateCategReq& req) const {
  // The request is sorted into four lists before the transaction opens, so the transaction spans
  // only the writes.
  std::vector<int64_t> deleted_categs, deleted_subcategs;
  std::vector<model::Categ> categs, subcategs;
  for (const auto& item : req.categs()) {
    if (item.deleted() == 1) {
      // The items under a deleted category are not read.
      deleted_categs.push_back(item.id());
      continue;
    }
    // Only the cover is added to a category's row; sub-category rows get neither cover nor
    // parent_id.
    categs.push_back(PictureCateg(item.id(), item.name(), item.order(), item.status()));
    categs.back().cover = item.cover();
    for (const auto& sub : item.subcateg()) {
      if (sub.deleted() == 1) {
        deleted_subcategs.push_back(sub.id());
      } else {
        subcategs.push_back(PictureCateg(sub.id(), sub.name(), sub.order(), sub.status()));
      }
    }
  }
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // The deletes come before the updates, so the updates meet the unique index with the deleted
    // rows already dealt with. Empty lists are skipped, so a batch without deletions makes no
    // delete call.
    if (!deleted_subcategs.empty()) {
      if (Error e = categ_repo_->DeleteSubCateg(tx, deleted_subcategs)) return e;
    }
    if (!deleted_categs.empty()) {
      if (Error e = categ_repo_->DeleteCateg(tx, deleted_categs)) return e;
    }
    for (const auto& row : subcategs) {
      // The clash is translated inside the transaction's function, where it is still known which
      // level failed; after ExecTx() the two messages could not be told apart.
      if (Error e = categ_repo_->UpdateSubCategAll(tx, row)) {
        return ClashAs(std::move(e), "子类名重复");
      }
    }
    for (const auto& row : categs) {
      if (Error e = categ_repo_->UpdateCategAll(tx, row)) {
        return ClashAs(std::move(e), "分类名重复");
      }
    }
    // An Error converts to true when it holds a failure; this empty one reports success.
    return Error();
  }));
}

}  // namespace lr::biz
