// The advertising use case's advertisements.
#include <string>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/adv_limits.h"
#include "internal/biz/advertising_usecase.h"
#include "internal/biz/list_id_text.h"
#include "internal/biz/show_position_text.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr int32_t kEnabled = 1;
constexpr char kAllPositions[] = "全部位置";

std::vector<int64_t> ToVector(const google::protobuf::RepeatedField<int64_t>& ids) {
  return {ids.begin(), ids.end()};
}

// The stored positions; a text that does not read gives none and a warning line.
std::vector<int64_t> StoredPositions(const Ctx& ctx, const std::string& text) {
  auto ids = DecodeShowPosition(text);
  if (!ids.ok()) {
    lr::log::Warn(ctx, "msg", "json.Unmarshal error", "err", ids.error());
    return {};
  }
  return std::move(*ids);
}

void FillAdvertising(const model::Advertising& row, const std::vector<int64_t>& positions,
                     adv_api::Advertising* m) {
  m->set_id(row.id);
  m->set_library_id(row.library_id);
  m->set_order(row.order);
  m->set_adv_type(static_cast<adv_api::AdvType>(row.type));
  m->set_name(row.name);
  m->set_jump_addr(row.jump_addr);
  for (int64_t p : positions) m->add_show_position(p);
  m->set_status(row.status);
  m->set_show_time(row.show_time);
  m->set_img_type(row.image_type);
  m->set_img_url(row.image);
  m->set_word_style(row.world_style);
  m->set_created_at(row.created_at);
  m->set_updated_at(row.updated_at);
}

}  // namespace

Result<adv_api::AddAdvertisingRes> AdvertisingUseCase::AddAdvertising(
    const Ctx& ctx, const adv_api::AddAdvertisingReq& req) const {
  auto library = adv_repo_->GetAdvertisingLibrary(ctx, {.id = req.library_id()});
  if (!library.ok()) {
    if (repo::IsNotFound(library.error())) {
      return xerror::ResourceNotFound.ErrWithMsg("选择广告库不存在");
    }
    return xerror::DbOperationErr.Error();
  }
  const int32_t kind = req.adv_type();
  if (kind == 0) return xerror::RequestParamErr.ErrWithMsg("广告类型不能为空");
  // A failed lookup counts as "free".
  if (adv_repo_
          ->GetAdvertising(ctx,
                           {.library_id = req.library_id(), .name = req.name(), .adv_type = kind})
          .ok()) {
    return xerror::RequestParamErr.ErrWithMsg("该广告名称已存在");
  }
  if (req.status() == kEnabled) {
    const int64_t enabled = adv_repo_->CountAdvertising(
        ctx, {.library_id = req.library_id(), .status = kEnabled, .adv_type = kind});
    if (enabled > 0) {
      if (Error refused = AdvStatusOpenCount(enabled, kind)) return refused;
    }
  }

  const std::vector<int64_t> positions = ToVector(req.show_position());
  model::Advertising row;
  row.library_id = req.library_id();
  row.name = req.name();
  row.image_type = req.img_type();
  row.image = req.img_url();
  row.world_style = req.word_style();
  row.show_time =
      kind == kCarouselAdv ? library->carousel_adv_durationdv_duration : req.show_time();
  row.show_position = EncodeShowPosition(positions);
  row.jump_addr = req.jump_addr();
  row.type = kind;
  row.status = req.status();
  Error err = util::WithDrawnIds([&](const auto& draw) {
    return tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      row.id = draw();
      row.order = adv_repo_->GetAdvertisingMaxOrder(tx, kind) + 1;
      if (Error e = adv_repo_->AddAdvertising(tx, row)) return e;
      return adv_repo_->AddPositionBind(tx, kind, row.id, positions);
    });
  });
  if (err) return xerror::DbOperationErr.Error();
  return adv_api::AddAdvertisingRes();
}

Result<adv_api::UpdateAdvertisingRes> AdvertisingUseCase::UpdateAdvertising(
    const Ctx& ctx, const adv_api::UpdateAdvertisingReq& req) const {
  auto stored = adv_repo_->GetAdvertising(ctx, {.id = req.id()});
  if (!stored.ok()) return xerror::ResourceNotFound.ErrWithMsg("更新广告不存在");
  if (req.name() != stored->name &&
      adv_repo_
          ->GetAdvertising(
              ctx, {.library_id = stored->library_id, .name = req.name(), .adv_type = stored->type})
          .ok()) {
    return xerror::RequestParamErr.ErrWithMsg("该广告名称已存在");
  }
  // Enabling through the edit is held to the same limit as the status switch; an advertisement
  // that is enabled already is not counted against itself.
  if (req.status() == kEnabled && stored->status != kEnabled) {
    const int64_t enabled = adv_repo_->CountAdvertising(
        ctx, {.library_id = stored->library_id, .status = kEnabled, .adv_type = stored->type});
    if (enabled > 0) {
      if (Error refused = AdvStatusOpenCount(enabled, stored->type)) return refused;
    }
  }

  const std::vector<int64_t> positions = ToVector(req.show_position());
  model::Advertising row;
  row.id = req.id();
  row.name = req.name();
  row.image_type = req.img_type();
  row.image = req.img_url();
  row.world_style = req.word_style();
  row.show_time = req.show_time();
  row.jump_addr = req.jump_addr();
  row.status = req.status();
  row.show_position = EncodeShowPosition(positions);
  const int32_t kind = stored->type;
  Error err = tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (Error e = adv_repo_->UpdateAdvertising(tx, row)) return e;
    if (Error e = adv_repo_->DelPositionBind(tx, kind, row.id)) return e;
    return adv_repo_->AddPositionBind(tx, kind, row.id, positions);
  });
  if (err) return xerror::DbOperationErr.Error();
  return adv_api::UpdateAdvertisingRes();
}

Result<adv_api::DeleteRes> AdvertisingUseCase::DeleteAdvertising(
    const Ctx& ctx, const adv_api::DeleteReq& req) const {
  if (adv_repo_->DeleteAdvertising(ctx, req.id())) return xerror::DbOperationErr.Error();
  return adv_api::DeleteRes();
}

Result<adv_api::BatchDeletedRes> AdvertisingUseCase::BatchDeleteAdvertising(
    const Ctx& ctx, const adv_api::BatchDeletedReq& req) const {
  if (adv_repo_->BatchDeleteAdvertising(ctx, ToVector(req.ids()))) {
    return xerror::DbOperationErr.Error();
  }
  return adv_api::BatchDeletedRes();
}

Result<adv_api::AdjustOrderRes> AdvertisingUseCase::AdjustOrderAdvertising(
    const Ctx& ctx, const adv_api::AdjustOrderReq& req) const {
  if (adv_repo_->OrderAdvertising(ctx, req.id(), req.order())) {
    return xerror::DbOperationErr.Error();
  }
  return adv_api::AdjustOrderRes();
}

Result<adv_api::UpdateStatusRes> AdvertisingUseCase::UpdateAdvertisingStatus(
    const Ctx& ctx, const adv_api::UpdateStatusReq& req) const {
  auto stored = adv_repo_->GetAdvertising(ctx, {.id = req.id()});
  if (!stored.ok()) return xerror::ResourceNotFound.Error();
  if (req.status() == kEnabled) {
    // Counts the advertisement itself when it is enabled already.
    const int64_t enabled = adv_repo_->CountAdvertising(
        ctx, {.library_id = stored->library_id, .status = kEnabled, .adv_type = stored->type});
    if (enabled > 0) {
      if (Error refused = AdvStatusOpenCount(enabled, stored->type)) return refused;
    }
  }
  model::Advertising row;
  row.id = req.id();
  row.status = req.status();
  if (adv_repo_->UpdateAdvertising(ctx, row)) return xerror::DbOperationErr.Error();
  return adv_api::UpdateStatusRes();
}

Result<adv_api::BatchUpdateStatusRes> AdvertisingUseCase::BatchUpdateAdvStatus(
    const Ctx& ctx, const adv_api::BatchUpdateStatusReq& req) const {
  const std::vector<int64_t> ids = ToVector(req.ids());
  if (req.status() == kEnabled) {
    auto listed = adv_repo_->ListAdvertising(ctx, {.ids = ids});
    if (!listed.ok() || listed->advertisements.empty()) {
      return xerror::ResourceNotFound.ErrWithMsg("批量更新失败，未找到更新资源");
    }
    // Only the library and kind of the first (highest order) advertisement are counted.
    const model::Advertising& first = listed->advertisements.front();
    int64_t enabled = adv_repo_->CountAdvertising(
        ctx, {.library_id = first.library_id, .status = kEnabled, .adv_type = first.type});
    for (const model::Advertising& ad : listed->advertisements) {
      if (ad.status == kEnabled) continue;
      if (Error refused = AdvStatusOpenCount(enabled, first.type)) return refused;
      ++enabled;
    }
  }
  if (adv_repo_->BatchUpdateAdvertisingStatus(ctx, ids, req.status())) {
    return xerror::DbOperationErr.Error();
  }
  return adv_api::BatchUpdateStatusRes();
}

Result<adv_api::GetAdvertisingRes> AdvertisingUseCase::GetAdvertising(
    const Ctx& ctx, const adv_api::GetAdvertisingReq& req) const {
  auto row = adv_repo_->GetAdvertising(ctx, {.id = req.id()});
  if (!row.ok()) return xerror::ResourceNotFound.Error();
  adv_api::GetAdvertisingRes res;
  FillAdvertising(*row, StoredPositions(ctx, row->show_position), res.mutable_advertising());
  return res;
}

Result<adv_api::ListAdvertisingRes> AdvertisingUseCase::ListAdvertising(
    const Ctx& ctx, const adv_api::ListAdvertisingReq& req) const {
  auto id = ParseListId(req.id());
  if (!id.ok()) return id.TakeError();
  auto page = adv_repo_->ListAdvertising(ctx, {.library_id = req.library_id(),
                                               .id = *id,
                                               .name = req.name(),
                                               .status = req.status(),
                                               .adv_type = req.adv_type(),
                                               .offset = req.offset(),
                                               .limit = req.limit()});
  if (!page.ok()) return xerror::DbOperationErr.Error();
  auto live_positions = adv_repo_->GetAdvPosition(ctx);
  if (!live_positions.ok()) return xerror::DbOperationErr.Error();
  adv_api::ListAdvertisingRes res;
  for (const model::Advertising& row : page->advertisements) {
    const std::vector<int64_t> positions = StoredPositions(ctx, row.show_position);
    adv_api::Advertising* m = res.add_list();
    FillAdvertising(row, positions, m);
    if (positions.empty()) continue;
    if (positions.size() == live_positions->size()) {
      m->add_show_position_name(kAllPositions);
      continue;
    }
    // A failed read leaves the names out; the page still answers.
    if (auto names = adv_repo_->GetAdvPositionName(ctx, positions); names.ok()) {
      for (std::string& n : *names) m->add_show_position_name(std::move(n));
    }
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<adv_api::UpdateAdvShowTimeRes> AdvertisingUseCase::UpdateAdvShowTime(
    const Ctx& ctx, const adv_api::UpdateAdvShowTimeReq& req) const {
  if (!adv_repo_->GetAdvertisingLibrary(ctx, {.id = req.adv_library_id()}).ok()) {
    return xerror::RequestParamErr.ErrWithMsg("广告库不存在");
  }
  // One transaction: the library's duration and its carousel advertisements never disagree.
  Error err = tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    model::AdvertisingLibrary library;
    library.id = req.adv_library_id();
    library.carousel_adv_durationdv_duration = req.show_time();
    if (Error e = adv_repo_->UpdateAdvertisingLibrary(tx, library)) return e;
    model::Advertising shown;
    shown.show_time = req.show_time();
    return adv_repo_->UpdateAdvertisingByCmd(
        tx, {.library_id = req.adv_library_id(), .adv_type = kCarouselAdv}, shown);
  });
  if (err) return xerror::DbOperationErr.Error();
  return adv_api::UpdateAdvShowTimeRes();
}

}  // namespace lr::biz
