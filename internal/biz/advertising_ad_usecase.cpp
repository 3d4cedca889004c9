// The advertising use case's advertisements.
#include <string>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/adv_limits.h"
#include "internal/biz/advertising_usecase.h"
#include "internal/biz/list_id_text.h"
#include "internal/biz/show_position_text.h"
#include "internal/constant/types.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// Stands in for the single names when an advertisement is shown in as many positions as there are
// live ones.
constexpr char kAllPositions[] = "全部位置";

// The stored positions; a text that does not read gives none and a warning line.
std::vector<int64_t> StoredPositions(const Ctx& ctx, const std::string& text) {
  auto ids = DecodeShowPosition(text);
  if (!ids.ok()) {
    lr::log::Warn(ctx, "msg", "json.Unmarshal error", "err", ids.error());
    return {};
  }
  return std::move(*ids);
}

// Fills what adding and editing have in common. The identifier, library, kind and order stay at
// the model's defaults, and the callers set those they need. The positions go into the row as
// encoded text, which StoredPositions reads back.
model::Advertising AdvertisingRow(const AdvertisingFields& fields) {
  model::Advertising row;
  row.name = fields.name;
  row.image_type = fields.img_type;
  row.image = fields.img_url;
  row.world_style = fields.word_style;
  row.show_time = fields.show_time;
  row.show_position = EncodeShowPosition(fields.show_position);
  row.jump_addr = fields.jump_addr;
  row.status = fields.status;
  return row;
}

}  // namespace

Error AdvertisingUseCase::AddAdvertising(const Ctx& ctx, const AddAdvertisingCmd& cmd) const {
  // The library is read for two reasons: it must exist, and a carousel advertisement takes its
  // show time from it further down.
  auto library = adv_repo_->GetAdvertisingLibrary(ctx, {.id = cmd.library_id});
  if (!library.ok()) {
    // Only the repository's not-found answer becomes the "library does not exist" message; any
    // other failure is reported as a database error.
    if (repo::IsNotFound(library.error())) {
      return xerror::ResourceNotFound.ErrWithMsg("选择广告库不存在");
    }
    return xerror::DbOperationErr.Error();
  }
  const int32_t kind = cmd.adv_type;
  if (kind == 0) return xerror::RequestParamErr.ErrWithMsg("广告类型不能为空");
  // A failed lookup counts as "free".
  if (adv_repo_
          ->GetAdvertising(
              ctx, {.library_id = cmd.library_id, .name = cmd.fields.name, .adv_type = kind})
          .ok()) {
    // A name is taken only within the same library and kind, so the same name may appear again
    // under another kind or in another library.
    return xerror::RequestParamErr.ErrWithMsg("该广告名称已存在");
  }
  // The limit matters only for an advertisement that starts out enabled; one added disabled is
  // checked when it is enabled later.
  if (cmd.fields.status == constant::kStatusEnabled) {
    const int64_t enabled = adv_repo_->CountAdvertising(
        ctx, {.library_id = cmd.library_id, .status = constant::kStatusEnabled, .adv_type = kind});
    // A count of 0 could skip this check without harm, because the smallest limit is 1.
    if (enabled > 0) {
      if (Error refused = AdvStatusOpenCount(enabled, kind)) return refused;
    }
  }

  // The same list is written twice: encoded in the row and as position bindings. Both must come
  // from one source to stay in step.
  const std::vector<int64_t>& positions = cmd.fields.show_position;
  model::Advertising row = AdvertisingRow(cmd.fields);
  row.library_id = cmd.library_id;
  // A carousel advertisement ignores the show time in the command and takes the library's
  // duration, the value UpdateAdvShowTime sets for the whole library.
  if (kind == constant::kAdvCarousel) row.show_time = library->carousel_adv_durationdv_duration;
  row.type = kind;
  Error err = util::WithDrawnIds([&](const auto& draw) {
    // The row and its bindings are written in one transaction, so a failed binding does not leave
    // an advertisement without its positions. Identifier and order are set inside the body, so
    // each run of it draws a new identifier and reads the highest order again.
    return tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      row.id = draw();
      // The new advertisement goes one above the highest order of its kind: with a highest order
      // of 7 it gets 8.
      row.order = adv_repo_->GetAdvertisingMaxOrder(tx, kind) + 1;
      if (Error e = adv_repo_->AddAdvertising(tx, row)) return e;
      return adv_repo_->AddPositionBind(tx, kind, row.id, positions);
    });
  });
  if (err) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::UpdateAdvertising(const Ctx& ctx, const UpdateAdvertisingCmd& cmd) const {
  // The stored row supplies the library, kind, name and status that the checks below compare with.
  // Any failed read is answered as not found.
  auto stored = adv_repo_->GetAdvertising(ctx, {.id = cmd.id});
  if (!stored.ok()) return xerror::ResourceNotFound.ErrWithMsg("更新广告不存在");
  // The name is looked up only when it changes; otherwise the lookup would find this very
  // advertisement and refuse every edit that keeps the name.
  if (cmd.fields.name != stored->name &&
      adv_repo_
          ->GetAdvertising(
              ctx,
              {.library_id = stored->library_id, .name = cmd.fields.name, .adv_type = stored->type})
          .ok()) {
    return xerror::RequestParamErr.ErrWithMsg("该广告名称已存在");
  }
  // Enabling through the edit is held to the same limit as the status switch; an advertisement
  // that is enabled already is not counted against itself.
  if (cmd.fields.status == constant::kStatusEnabled && stored->status != constant::kStatusEnabled) {
    const int64_t enabled = adv_repo_->CountAdvertising(ctx, {.library_id = stored->library_id,
                                                              .status = constant::kStatusEnabled,
                                                              .adv_type = stored->type});
    if (enabled > 0) {
      if (Error refused = AdvStatusOpenCount(enabled, stored->type)) return refused;
    }
  }

  const std::vector<int64_t>& positions = cmd.fields.show_position;
  model::Advertising row = AdvertisingRow(cmd.fields);
  row.id = cmd.id;
  // The kind comes from the stored row, so the bindings are removed and added under the kind the
  // advertisement already has.
  const int32_t kind = stored->type;
  Error err = tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (Error e = adv_repo_->UpdateAdvertising(tx, row)) return e;
    // The old bindings go before the new ones are added, so positions dropped in the edit do not
    // linger. If adding fails, the transaction brings the old ones back together with the old row.
    if (Error e = adv_repo_->DelPositionBind(tx, kind, row.id)) return e;
    return adv_repo_->AddPositionBind(tx, kind, row.id, positions);
  });
  if (err) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::DeleteAdvertising(const Ctx& ctx, int64_t id) const {
  // An Error that is set tests as true, so this branch is the failure path; the caller gets the
  // general database error, not the repository's own.
  if (adv_repo_->DeleteAdvertising(ctx, id)) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::BatchDeleteAdvertising(const Ctx& ctx,
                                                 const std::vector<int64_t>& ids) const {
  if (adv_repo_->BatchDeleteAdvertising(ctx, ids)) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::AdjustOrderAdvertising(const Ctx& ctx, int64_t id, int32_t order) const {
  if (adv_repo_->OrderAdvertising(ctx, id, order)) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::UpdateAdvertisingStatus(const Ctx& ctx, int64_t id,
                                                  int32_t status) const {
  // The caller gives only an identifier, so the library and kind the limit is counted for have to
  // come from the stored row.
  auto stored = adv_repo_->GetAdvertising(ctx, {.id = id});
  if (!stored.ok()) return xerror::ResourceNotFound.Error();
  if (status == constant::kStatusEnabled) {
    // Counts the advertisement itself when it is enabled already.
    const int64_t enabled = adv_repo_->CountAdvertising(ctx, {.library_id = stored->library_id,
                                                              .status = constant::kStatusEnabled,
                                                              .adv_type = stored->type});
    if (enabled > 0) {
      if (Error refused = AdvStatusOpenCount(enabled, stored->type)) return refused;
    }
  }
  // Only the identifier and status are set; the other fields keep the model's defaults, so this
  // depends on how the repository's update treats those.
  model::Advertising row;
  row.id = id;
  row.status = status;
  if (adv_repo_->UpdateAdvertising(ctx, row)) return xerror::DbOperationErr.Error();
  return {};
}

Error AdvertisingUseCase::BatchUpdateAdvStatus(const Ctx& ctx, const std::vector<int64_t>& ids,
                                               int32_t status) const {
  // Only enabling looks the advertisements up and checks a limit. Any other status goes straight
  // to the write, so unknown identifiers are not reported here.
  if (status == constant::kStatusEnabled) {
    auto listed = adv_repo_->ListAdvertising(ctx, {.ids = ids});
    if (!listed.ok() || listed->advertisements.empty()) {
      return xerror::ResourceNotFound.ErrWithMsg("批量更新失败，未找到更新资源");
    }
    // Only the library and kind of the first (highest order) advertisement are counted.
    const model::Advertising& first = listed->advertisements.front();
    int64_t enabled = adv_repo_->CountAdvertising(ctx, {.library_id = first.library_id,
                                                        .status = constant::kStatusEnabled,
                                                        .adv_type = first.type});
    // Each disabled advertisement is tested against the count and then added to it. For kind 8
    // with 28 enabled and three to enable, the tests see 28, 29 and 30, and the third is refused.
    // Nothing has been written by then, so a refusal leaves the whole batch unchanged.
    for (const model::Advertising& ad : listed->advertisements) {
      if (ad.status == constant::kStatusEnabled) continue;
      if (Error refused = AdvStatusOpenCount(enabled, first.type)) return refused;
      ++enabled;
    }
  }
  if (adv_repo_->BatchUpdateAdvertisingStatus(ctx, ids, status)) {
    return xerror::DbOperationErr.Error();
  }
  return {};
}

Result<AdvertisingView> AdvertisingUseCase::GetAdvertising(const Ctx& ctx, int64_t id) const {
  auto row = adv_repo_->GetAdvertising(ctx, {.id = id});
  if (!row.ok()) return xerror::ResourceNotFound.Error();
  AdvertisingView view;
  // The positions are decoded before the row is moved into the view, since the move may leave its
  // text empty.
  view.positions = StoredPositions(ctx, row->show_position);
  view.advertising = std::move(*row);
  return view;
}

Result<AdvertisingPage> AdvertisingUseCase::ListAdvertising(const Ctx& ctx,
                                                            const ListAdvertisingCmd& cmd) const {
  // An identifier text that does not parse is refused with the parser's own error before the
  // database is asked.
  auto id = ParseListId(cmd.id);
  if (!id.ok()) return id.TakeError();
  auto page = adv_repo_->ListAdvertising(ctx, {.library_id = cmd.library_id,
                                               .id = *id,
                                               .name = cmd.name,
                                               .status = cmd.status,
                                               .adv_type = cmd.adv_type,
                                               .offset = cmd.offset,
                                               .limit = cmd.limit});
  if (!page.ok()) return xerror::DbOperationErr.Error();
  // Read once for the whole page, because each row below compares its number of positions with the
  // number of live ones.
  auto live_positions = adv_repo_->GetAdvPosition(ctx);
  if (!live_positions.ok()) return xerror::DbOperationErr.Error();
  AdvertisingPage out;
  out.advertisements.reserve(page->advertisements.size());
  for (model::Advertising& row : page->advertisements) {
    AdvertisingView& view = out.advertisements.emplace_back();
    // Must come before the move below, which takes the text this reads.
    view.positions = StoredPositions(ctx, row.show_position);
    view.advertising = std::move(row);
    const std::vector<int64_t>& positions = view.positions;
    // Without positions, or with a text that did not read, the advertisement is listed without
    // position names.
    if (positions.empty()) continue;
    // Compares the numbers of positions, not their identifiers: with 6 live positions, a row
    // holding 6 gets the single label, while a row holding 2 has its names looked up.
    if (positions.size() == live_positions->size()) {
      view.position_names.emplace_back(kAllPositions);
      continue;
    }
    // A failed read leaves the names out; the page still answers.
    if (auto names = adv_repo_->GetAdvPositionName(ctx, positions); names.ok()) {
      view.position_names = std::move(*names);
    }
  }
  // The total is the repository's figure, not the number of rows on this page.
  out.total = page->total;
  return out;
}

Error AdvertisingUseCase::UpdateAdvShowTime(const Ctx& ctx, int64_t library_id,
                                            int32_t show_time) const {
  // Checked before the transaction starts, so a library that cannot be read is answered as a
  // parameter error and nothing is written.
  if (!adv_repo_->GetAdvertisingLibrary(ctx, {.id = library_id}).ok()) {
    return xerror::RequestParamErr.ErrWithMsg("广告库不存在");
  }
  // One transaction: the library's duration and its carousel advertisements never disagree.
  Error err = tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    model::AdvertisingLibrary library;
    library.id = library_id;
    library.carousel_adv_durationdv_duration = show_time;
    if (Error e = adv_repo_->UpdateAdvertisingLibrary(tx, library)) return e;
    model::Advertising shown;
    shown.show_time = show_time;
    // The condition limits the new show time to this library's carousel advertisements; the other
    // kinds keep their own.
    return adv_repo_->UpdateAdvertisingByCmd(
        tx, {.library_id = library_id, .adv_type = constant::kAdvCarousel}, shown);
  });
  if (err) return xerror::DbOperationErr.Error();
  return {};
}

}  // namespace lr::biz
