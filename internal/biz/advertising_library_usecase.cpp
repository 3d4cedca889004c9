// The advertising use case's libraries and positions.
#include <string>
#include <utility>

#include "internal/biz/advertising_usecase.h"
#include "internal/biz/list_id_text.h"
#include "internal/constant/tables.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/util/token/jwt.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr int32_t kBannerAdv = 4;

void FillLibrary(const model::AdvertisingLibrary& row, adv_api::AdvertisingLibrary* m) {
  m->set_id(row.id);
  m->set_name(row.name);
  m->set_icon_type(row.icon_type);
  m->set_icon_url(row.icon_url);
  m->set_intro(row.intro);
  m->set_status(row.status);
  m->set_order(row.order);
  m->set_create_user(row.create_user);
  m->set_create_at(row.created_at);
}

// The counters of kinds 1 to 8; a kind without an enabled advertisement stays 0.
void FillCounters(const std::map<int32_t, int32_t>& per_kind, adv_api::AdvertisingLibrary* m) {
  auto n = [&](int32_t kind) {
    auto it = per_kind.find(kind);
    return it == per_kind.end() ? 0 : it->second;
  };
  m->set_start_adv(n(1));
  m->set_pop_adv(n(2));
  m->set_carousel_adv(n(3));
  m->set_banner_adv(n(4));
  m->set_bottom_adv(n(5));
  m->set_before_play_adv(n(6));
  m->set_suspend_play_adv(n(7));
  m->set_column_adv(n(8));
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

Result<adv_api::AddAdvLibraryRes> AdvertisingUseCase::AddAdvertisingLibrary(
    const Ctx& ctx, const adv_api::AddAdvLibraryReq& req) const {
  // A failed lookup counts as "free": the name index is not unique either.
  if (adv_repo_->GetAdvertisingLibrary(ctx, {.name = req.name()}).ok()) {
    return xerror::RequestParamErr.ErrWithMsg("该广告库名称已存在");
  }
  const int64_t admin_id = util::FromContextGetAdminId(ctx);
  auto admin = admin_repo_->GetAdminOne(ctx, {.id = admin_id});
  if (!admin.ok()) return xerror::UserNotLogin.Error();
  auto count = adv_repo_->CountAdvertisingLibrary(ctx);
  if (!count.ok()) return xerror::DbOperationErr.Error();
  if (*count >= kMaxLibraries) {
    return xerror::RequestErr.ErrWithMsg("新建失败，广告库数量已达到100个上限");
  }
  model::AdvertisingLibrary row;
  row.name = req.name();
  row.icon_url = req.icon_url();
  row.icon_type = req.icon_type();
  row.intro = req.intro();
  row.status = req.status();
  row.order = adv_repo_->GetAdvertisingLibraryMaxOrder(ctx, 0) + 1;
  row.create_user = admin->username;
  row.create_id = admin_id;
  row.carousel_adv_durationdv_duration = kDefaultCarouselSeconds;
  Error err = util::WithDrawnIds([&](const auto& draw) {
    row.id = draw();
    return adv_repo_->AddAdvertisingLibrary(ctx, row);
  });
  if (err) return xerror::DbOperationErr.Error();
  return adv_api::AddAdvLibraryRes();
}

Result<adv_api::UpdateAdvLibraryRes> AdvertisingUseCase::UpdateAdvertisingLibrary(
    const Ctx& ctx, const adv_api::UpdateAdvLibraryReq& req) const {
  auto same_name = adv_repo_->GetAdvertisingLibrary(ctx, {.name = req.name()});
  if (same_name.ok() && same_name->id != req.id()) {
    return xerror::RequestParamErr.ErrWithMsg("该广告库名称已存在");
  }
  model::AdvertisingLibrary row;
  row.id = req.id();
  row.name = req.name();
  row.icon_url = req.icon_url();
  row.icon_type = req.icon_type();
  row.intro = req.intro();
  row.status = req.status();
  if (adv_repo_->UpdateAdvertisingLibrary(ctx, row)) return xerror::DbOperationErr.Error();
  return adv_api::UpdateAdvLibraryRes();
}

Result<adv_api::DeleteRes> AdvertisingUseCase::DeleteAdvertisingLibrary(
    const Ctx& ctx, const adv_api::DeleteReq& req) const {
  if (adv_repo_->CountAdvertising(ctx, {.library_id = req.id()}) > 0) {
    return xerror::RequestErr.ErrWithMsg("删除失败，当前广告库内存在广告，不能删除");
  }
  auto in_use = content_check_->CheckContentCanDelete(req.id(), kContentTypeAdvert);
  if (!in_use.ok()) return in_use.TakeError();
  if (*in_use) {
    return xerror::SystemErr.ErrWithMsg("删除失败，广告库被定制应用使用中，不允许被删除");
  }
  if (adv_repo_->DeleteAdvertisingLibrary(ctx, req.id())) return xerror::DbOperationErr.Error();
  return adv_api::DeleteRes();
}

Result<adv_api::AdjustOrderRes> AdvertisingUseCase::AdjustOrderAdvLibrary(
    const Ctx& ctx, const adv_api::AdjustOrderReq& req) const {
  if (adv_repo_->OrderAdvertisingLibrary(ctx, req.id(), req.order())) {
    return xerror::DbOperationErr.Error();
  }
  return adv_api::AdjustOrderRes();
}

Result<adv_api::UpdateStatusRes> AdvertisingUseCase::UpdateAdvertisingLibraryStatus(
    const Ctx& ctx, const adv_api::UpdateStatusReq& req) const {
  model::AdvertisingLibrary row;
  row.id = req.id();
  row.status = req.status();
  if (adv_repo_->UpdateAdvertisingLibrary(ctx, row)) return xerror::DbOperationErr.Error();
  return adv_api::UpdateStatusRes();
}

Result<adv_api::GetAdvLibraryRes> AdvertisingUseCase::GetAdvertisingLibrary(
    const Ctx& ctx, const adv_api::GetAdvLibraryReq& req) const {
  auto row = adv_repo_->GetAdvertisingLibrary(ctx, {.id = req.id()});
  if (!row.ok()) return xerror::ResourceNotFound.Error();
  adv_api::GetAdvLibraryRes res;
  FillLibrary(*row, res.mutable_library());
  return res;
}

Result<adv_api::ListAdvLibraryRes> AdvertisingUseCase::ListAdvertisingLibrary(
    const Ctx& ctx, const adv_api::ListAdvLibraryReq& req) const {
  auto id = ParseListId(req.id());
  if (!id.ok()) return id.TakeError();
  auto page = adv_repo_->ListAdvertisingLibrary(ctx, {.id = *id,
                                                      .name = req.name(),
                                                      .status = req.status(),
                                                      .offset = req.offset(),
                                                      .limit = req.limit()});
  if (!page.ok()) return xerror::DbOperationErr.Error();
  adv_api::ListAdvLibraryRes res;
  for (const model::AdvertisingLibrary& row : page->libraries) {
    adv_api::AdvertisingLibrary* m = res.add_list();
    FillLibrary(row, m);
    FillCounters(adv_repo_->LibraryAdvStatistics(ctx, row.id), m);
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<adv_api::AdvPositionListRes> AdvertisingUseCase::AdvPositionList(
    const Ctx& ctx, const adv_api::AdvPositionListReq&) const {
  auto positions = adv_repo_->GetAdvPosition(ctx);
  if (!positions.ok()) return xerror::DbOperationErr.Error();
  adv_api::AdvPositionListRes res;
  for (const model::AdvPosition& p : *positions) {
    auto* m = res.add_list();
    m->set_id(p.id);
    m->set_position(p.name);
  }
  return res;
}

Result<adv_api::AdvPositionRes> AdvertisingUseCase::AdvertisingPosition(
    const Ctx& ctx, const adv_api::AdvPositionReq& req) const {
  const int32_t kind = req.adv_type();
  if (kind != kCarouselAdv && kind != kBannerAdv) {
    return xerror::RequestParamErr.ErrWithMsg("广告位统计只支持轮播广告和横幅广告");
  }
  auto positions = adv_repo_->GetAdvPosition(ctx);
  if (!positions.ok()) return xerror::DbOperationErr.Error();
  const std::string prefix = "resource/images/" + std::string(constant::AdvTypeNameOf(kind)) + "-";
  adv_api::AdvPositionRes res;
  for (const model::AdvPosition& p : *positions) {
    auto* m = res.add_list();
    m->set_id(p.id);
    m->set_position(p.name);
    m->set_image(prefix + p.name + ".jpg");
    m->set_count(adv_repo_->PositionAdvCount(ctx, kind, p.id));
  }
  return res;
}

Result<adv_api::GetAdvLibraryShowTimeRes> AdvertisingUseCase::GetAdvLibraryShowTime(
    const Ctx& ctx, const adv_api::GetAdvLibraryShowTimeReq& req) const {
  // An identifier of 0 sets no condition: the live library with the smallest identifier.
  auto row = adv_repo_->GetAdvertisingLibrary(ctx, {.id = req.adv_library_id()});
  if (!row.ok()) return xerror::RequestParamErr.ErrWithMsg("广告库不存在");
  adv_api::GetAdvLibraryShowTimeRes res;
  res.set_show_time(row->carousel_adv_durationdv_duration);
  return res;
}

}  // namespace lr::biz
