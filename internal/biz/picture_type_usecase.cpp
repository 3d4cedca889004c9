// The atlas use case's type operations.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/biz/common_reply.h"
#include "internal/biz/name_list.h"
#include "internal/biz/picture_usecase.h"
#include "internal/constant/types.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// Counted in code points, not bytes: a name of 30 Chinese characters takes 90 bytes in UTF-8 and
// passes, one of 31 is refused.
constexpr std::size_t kMaxTypeName = 30;
constexpr int32_t kModule = constant::kModulePicture;

}  // namespace

// Groups the types under their categories: one read for the types, one for the counts, then a pass
// that creates the groups and a pass that fills them.
Result<picture_type_api::ListTypeRes> PictureUsecase::ListType(
    const Ctx& ctx, const picture_type_api::ListTypeReq& req) const {
  auto types = type_repo_->GetTypeList(ctx, {.categ_id = req.categ_id(),
                                             .keyword = req.keyword(),
                                             .site_id = req.site_id(),
                                             .module = kModule});
  if (!types.ok()) return types.TakeError();
  std::vector<int64_t> ids;
  for (const auto& t : *types) ids.push_back(t.id);
  // The counts of every listed type in one read.
  auto counts = picture_repo_->CountEnabledByType(ctx, ids);
  if (!counts.ok()) return counts.TakeError();

  // One group per category in the list's order, which is ascending category id.
  picture_type_api::ListTypeRes res;
  // Points at the group messages inside res; appending further groups does not move them, so the
  // pointers hold for the second pass.
  std::unordered_map<int64_t, picture_type_api::CategType*> groups;
  for (const auto& t : *types) {
    // Only the first type of a category creates its group, so the group's name is taken from that
    // row.
    if (groups.contains(t.categ_id)) continue;
    picture_type_api::CategType* g = res.add_categ();
    g->set_id(t.categ_id);
    g->set_name(t.categ_name);
    g->set_level(1);
    groups.emplace(t.categ_id, g);
  }
  for (const auto& t : *types) {
    // at() cannot throw here: the pass above has entered the category id of every type in the
    // list.
    picture_type_api::Type* m = groups.at(t.categ_id)->add_type();
    m->set_id(t.id);
    m->set_name(t.name);
    m->set_type_order(t.order);
    // A type without an entry in the counts is shown with 0.
    auto n = counts->find(t.id);
    m->set_type_picture_count(n == counts->end() ? 0 : n->second);
    m->set_type_status(t.status);
    m->set_level(2);
    m->set_categ_id(t.categ_id);
  }
  return res;
}

Result<picture_type_api::ListTypeByCategRes> PictureUsecase::ListTypeByCateg(
    const Ctx& ctx, const picture_type_api::ListTypeByCategReq& req) const {
  // Unlike ListType(), this asks for enabled types only and passes neither keyword nor site.
  auto types = type_repo_->GetTypeList(
      ctx,
      {.categ_id = req.categ_id(), .module = kModule, .type_status = constant::kStatusEnabled});
  if (!types.ok()) return types.TakeError();
  picture_type_api::ListTypeByCategRes res;
  for (const auto& t : *types) {
    picture_type_api::SimpleType* m = res.add_types();
    m->set_type_id(t.id);
    m->set_type_name(t.name);
  }
  return res;
}

Result<common_api::CommonRes> PictureUsecase::AddType(
    const Ctx& ctx, const picture_type_api::AddTypeReq& req) const {
  const std::vector<std::string> names = SplitNames(req.type_name());
  // Checked for all names before the first add, so one name that is too long keeps the whole
  // request from storing anything.
  if (AnyNameLongerThan(names, kMaxTypeName)) {
    return xerror::RequestParamErr.ErrWithMsg("单个类型名称不超过30个字");
  }
  // Each piece on its own: those added before a failing one stay.
  for (const auto& name : names) {
    // The rows differ only in name; order, status, category and site are the same for all. With
    // "a,b,c", a clash on "b" leaves "a" stored, and "c" is not tried.
    model::Types row;
    row.module = kModule;
    row.name = name;
    row.status = req.type_status();
    row.categ_id = req.categ_id();
    row.site_id = req.site_id();
    row.order = req.type_order();
    if (Error e = type_repo_->AddType(ctx, row)) return ClashAs(std::move(e), "类型名称已经存在");
  }
  return common_api::CommonRes();
}

Result<common_api::CommonRes> PictureUsecase::UpdateType(
    const Ctx& ctx, const picture_type_api::UpdateTypeReq& req) const {
  // Neither categ_id nor site_id is set, so the row does not say which category or site the type
  // belongs to.
  model::Types row;
  row.id = req.type_id();
  row.module = kModule;
  row.name = req.type_name();
  row.order = req.type_order();  // never written by the single update
  row.status = req.type_status();
  return Done(ClashAs(type_repo_->UpdateType(ctx, row), "类型名称已经存在"));
}

Result<common_api::CommonRes> PictureUsecase::DelType(
    const Ctx& ctx, const picture_type_api::DelTypeReq& req) const {
  Error e = type_repo_->DeleteType(ctx, {req.type_id().begin(), req.type_id().end()});
  // Whatever the repository's error was, the caller is told that the resource was not found; the
  // original error is not passed on.
  if (e) return xerror::ResourceNotFound.Error();
  return common_api::CommonRes();
}

Result<common_api::CommonRes> PictureUsecase::BatchUpdateType(
    const Ctx& ctx, const picture_type_api::BatchUpdateTypeReq& req) const {
  // Deletions and updates are separated before the transaction opens. Only a deleted value of
  // exactly 1 marks a deletion; any other value makes the item an update.
  std::vector<int64_t> deleted;
  std::vector<model::Types> rows;
  for (const auto& item : req.types()) {
    if (item.deleted() == 1) {
      deleted.push_back(item.type_id());
      continue;
    }
    model::Types row;  // no module: the batch leaves it as stored
    row.id = item.type_id();
    row.name = item.type_name();
    row.order = item.type_order();
    row.status = item.type_status();
    rows.push_back(std::move(row));
  }
  // All the writes share one ExecTx call and are given tx, so the deletes and updates stand or
  // fall together.
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // Deletes first: a name they free can be taken in the same batch.
    if (!deleted.empty()) {
      // As in DelType(), any failure is answered as not found. The check for an empty list means a
      // batch of updates alone never gets this answer.
      if (type_repo_->DeleteType(tx, deleted)) return xerror::ResourceNotFound.Error();
    }
    // Updates run in the request's order and the first failure ends the batch; only a name clash
    // gets the message below.
    for (const auto& row : rows) {
      if (Error e = type_repo_->UpdateTypeAll(tx, row)) return ClashAs(std::move(e), "类型名重复");
    }
    return Error();
  }));
}

}  // namespace lr::biz
