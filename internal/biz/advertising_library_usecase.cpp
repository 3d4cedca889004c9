// The advertising use case's libraries and positions.
#include <string>
#include <utility>

#include "internal/biz/advertising_usecase.h"
#include "internal/biz/list_id_text.h"
#include "internal/constant/tables.h"
#include "internal/constant/types.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/util/token/jwt.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// Copies the five fields that adding and editing share. Identifier, order, creator and carousel
// duration are left at the model's defaults; AddAdvertisingLibrary fills them in, while an edit
// sets the identifier alone.
model::AdvertisingLibrary LibraryRow(const AdvLibraryFields& fields) {
  model::AdvertisingLibrary row;
  row.name = fields.name;
  row.icon_url = fields.icon_url;
  row.icon_type = fields.icon_type;
  row.intro = fields.intro;
  row.status = fields.status;
  return row;
}

}  // namespace

AdvertisingUseCase::AdvertisingUseCase(std::shared_ptr<const repo::AdvertisingRepo> adv_repo,
                                       std::shared_ptr<const repo::AdminRepo> admin_repo,
                                       std::shared_ptr<const repo::Transactor> tx,
                                       std::shared_ptr<const ContentCheck> content_check)
    : adv_repo_(std::move(adv_repo)),
      admin_repo_(std::move(admin_repo)),
      tx_(std::move(tx)),
      content_check_(std::move(content_check)) {}

Error AdvertisingUseCase::AddAdvertisingLibrary(const Ctx& ctx, const AddAdvLibraryCmd& cmd) const {
  // A failed lookup counts as "free": the name index is not unique either.
  if (adv_repo_->GetAdvertisingLibrary(ctx, {.name = cmd.name}).ok()) {
    return xerror::RequestParamErr.ErrWithMsg("该广告库名称已存在");
  }
  // The creator's name is stored in the library row, so the account behind the token is read
  // first; if that fails, the caller is answered as not signed in.
  const int64_t admin_id = util::FromContextGetAdminId(ctx);
  auto admin = admin_repo_->GetAdminOne(ctx, {.id = admin_id});
  if (!admin.ok()) return xerror::UserNotLogin.Error();
  auto count = adv_repo_->CountAdvertisingLibrary(ctx);
  if (!count.ok()) return xerror::DbOperationErr.Error();
  // Tested before the insert, so the library that reaches the maximum is still accepted and the
  // next one is refused. The message spells out 100 as text and has to change together with
  // kMaxLibraries.
  if (*count >= kMaxLibraries) {
    return xerror::RequestErr.ErrWithMsg("新建失败，广告库数量已达到100个上限");
  }
  model::AdvertisingLibrary row = LibraryRow(cmd);
  // Worked out once, before any identifier is drawn: a highest order of 12 gives the new library
  // 13.
  row.order = adv_repo_->GetAdvertisingLibraryMaxOrder(ctx, 0) + 1;
  row.create_user = admin->username;
  row.create_id = admin_id;
  // The starting duration, which AddAdvertising copies into carousel advertisements until
  // UpdateAdvShowTime replaces it.
  row.carousel_adv_durationdv_duration = kDefaultCarouselSeconds;
  Error err = util::WithDrawnIds([&](const auto& draw) {
    row.id = draw();
    return adv_repo_->AddAdvertisingLibrary(ctx, row);
  });
  if (err) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::UpdateAdvertisingLibrary(const Ctx& ctx,
                                                   const UpdateAdvLibraryCmd& cmd) const {
  auto same_name = adv_repo_->GetAdvertisingLibrary(ctx, {.name = cmd.fields.name});
  // The lookup may find the library being edited, when its name stays the same, so only a match
  // with another identifier is refused.
  if (same_name.ok() && same_name->id != cmd.id) {
    return xerror::RequestParamErr.ErrWithMsg("该广告库名称已存在");
  }
  model::AdvertisingLibrary row = LibraryRow(cmd.fields);
  row.id = cmd.id;
  if (adv_repo_->UpdateAdvertisingLibrary(ctx, row)) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::DeleteAdvertisingLibrary(const Ctx& ctx, int64_t id) const {
  // A library must be empty before it can go. This count comes first, so the content check is
  // asked only about libraries without advertisements.
  if (adv_repo_->CountAdvertising(ctx, {.library_id = id}) > 0) {
    return xerror::RequestErr.ErrWithMsg("删除失败，当前广告库内存在广告，不能删除");
  }
  auto in_use = content_check_->CheckContentCanDelete(id, kContentTypeAdvert);
  // A failure of the content check is passed on as it is, unlike the repository failures, and the
  // library stays.
  if (!in_use.ok()) return in_use.TakeError();
  // True is read as "in use" and refuses the deletion, although the method's name suggests the
  // opposite. Keep this in mind when changing either side.
  if (*in_use) {
    return xerror::SystemErr.ErrWithMsg("删除失败，广告库被定制应用使用中，不允许被删除");
  }
  if (adv_repo_->DeleteAdvertisingLibrary(ctx, id)) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::AdjustOrderAdvLibrary(const Ctx& ctx, int64_t id, int32_t order) const {
  if (adv_repo_->OrderAdvertisingLibrary(ctx, id, order)) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::UpdateAdvertisingLibraryStatus(const Ctx& ctx, int64_t id,
                                                         int32_t status) const {
  // Carries only the identifier and status, so the name check of the full edit is not needed here.
  model::AdvertisingLibrary row;
  row.id = id;
  row.status = status;
  if (adv_repo_->UpdateAdvertisingLibrary(ctx, row)) return xerror::DbOperationErr.Error();
  return {};
}

Result<model::AdvertisingLibrary> AdvertisingUseCase::GetAdvertisingLibrary(const Ctx& ctx,
                                                                            int64_t id) const {
  auto row = adv_repo_->GetAdvertisingLibrary(ctx, {.id = id});
  if (!row.ok()) return xerror::ResourceNotFound.Error();
  return row;
}

Result<AdvLibraryPage> AdvertisingUseCase::ListAdvertisingLibrary(
    const Ctx& ctx, const ListAdvLibraryCmd& cmd) const {
  auto id = ParseListId(cmd.id);
  if (!id.ok()) return id.TakeError();
  auto page = adv_repo_->ListAdvertisingLibrary(ctx, {.id = *id,
                                                      .name = cmd.name,
                                                      .status = cmd.status,
                                                      .offset = cmd.offset,
                                                      .limit = cmd.limit});
  if (!page.ok()) return xerror::DbOperationErr.Error();
  AdvLibraryPage out;
  out.libraries.reserve(page->libraries.size());
  for (model::AdvertisingLibrary& row : page->libraries) {
    // Braced initialisers are evaluated left to right, so the row has already been moved from when
    // the statistics are asked for; the identifier is therefore copied out first. The statistics
    // take one repository call per library on the page.
    const int64_t row_id = row.id;
    out.libraries.push_back({std::move(row), adv_repo_->LibraryAdvStatistics(ctx, row_id)});
  }
  out.total = page->total;
  return out;
}

Result<std::vector<model::AdvPosition>> AdvertisingUseCase::AdvPositionList(const Ctx& ctx) const {
  auto positions = adv_repo_->GetAdvPosition(ctx);
  if (!positions.ok()) return xerror::DbOperationErr.Error();
  return positions;
}

Result<std::vector<AdvPositionCount>> AdvertisingUseCase::AdvertisingPosition(
    const Ctx& ctx, int32_t adv_type) const {
  const int32_t kind = adv_type;
  // Other kinds are refused before the positions are read.
  if (kind != constant::kAdvCarousel && kind != constant::kAdvBanner) {
    return xerror::RequestParamErr.ErrWithMsg("广告位统计只支持轮播广告和横幅广告");
  }
  auto positions = adv_repo_->GetAdvPosition(ctx);
  if (!positions.ok()) return xerror::DbOperationErr.Error();
  // The picture's path is built from the kind's name and the position's name: a position named
  // "home" gives the prefix followed by "home.jpg". Renaming a position therefore changes the path
  // returned for it.
  const std::string prefix = "resource/images/" + std::string(constant::AdvTypeNameOf(kind)) + "-";
  std::vector<AdvPositionCount> out;
  out.reserve(positions->size());
  for (const model::AdvPosition& p : *positions) {
    // Every position is listed, including those whose count is 0, at the cost of one count call
    // each.
    out.push_back({.id = p.id,
                   .name = p.name,
                   .image = prefix + p.name + ".jpg",
                   .count = adv_repo_->PositionAdvCount(ctx, kind, p.id)});
  }
  return out;
}

Result<int32_t> AdvertisingUseCase::GetAdvLibraryShowTime(const Ctx& ctx,
                                                          int64_t library_id) const {
  // An identifier of 0 sets no condition: the live library with the smallest identifier.
  auto row = adv_repo_->GetAdvertisingLibrary(ctx, {.id = library_id});
  if (!row.ok()) return xerror::RequestParamErr.ErrWithMsg("广告库不存在");
  // The library's own value, which UpdateAdvShowTime writes together with the carousel
  // advertisements.
  return row->carousel_adv_durationdv_duration;
}

}  // namespace lr::biz
