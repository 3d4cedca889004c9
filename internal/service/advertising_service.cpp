/*
 * Translates between the advertising messages and the use case: an operation copies the request's
 * fields into a command or plain arguments, makes one call on uc_ and turns the result into a
 * reply. Operations that only change data hand the outcome to Empty with their reply type. Those
 * that read return the error first and then fill the reply, through the Fill helpers or field by
 * field. No field is checked or defaulted on the way, so zeros and empty strings reach the use
 * case as they came.
 */
#include "internal/service/advertising_service.h"

#include <map>
#include <utility>
#include <vector>

#include "internal/service/empty_reply.h"

namespace lr::service {
namespace {

// Gives the command a list of its own, independent of the request message. Order and duplicates
// are kept, and an empty field gives an empty vector.
std::vector<int64_t> ToVector(const google::protobuf::RepeatedField<int64_t>& ids) {
  return {ids.begin(), ids.end()};
}

// The edited fields, named alike in the add and the update request.
template <class Req>
biz::AdvLibraryFields LibraryFieldsOf(const Req& req) {
  // Designated initialisers must follow the order in which the struct declares its fields, so
  // reordering them there breaks this code. The id is not among them: the update passes it beside
  // the fields.
  return {.name = req.name(),
          .icon_url = req.icon_url(),
          .icon_type = req.icon_type(),
          .intro = req.intro(),
          .status = req.status()};
}

// Shared by the add and the update request, so both messages must keep the same accessor names.
// The library id and the kind are left out: only AddAdvertising sends them, and an update command
// therefore carries neither.
template <class Req>
biz::AdvertisingFields AdvertisingFieldsOf(const Req& req) {
  return {.name = req.name(),
          .img_type = req.img_type(),
          .img_url = req.img_url(),
          .word_style = req.word_style(),
          .jump_addr = req.jump_addr(),
          .show_time = req.show_time(),
          .show_position = ToVector(req.show_position()),
          .status = req.status()};
}

// Serves both the single read and the list. It leaves the per-kind counters untouched, so they
// keep their default in GetAdvLibrary's reply; ListAdvLibrary adds them with FillCounters.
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
  // Looks up with find because the map is const and operator[] would insert. For {1: 3, 4: 2} the
  // start counter becomes 3, the banner counter 2 and the other six 0; a key outside 1 to 8 is not
  // reported.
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

// Consumes the view: row is a reference into it, and the strings are moved out, so the caller must
// not read them afterwards.
void FillAdvertising(biz::AdvertisingView&& view, adv_api::Advertising* m) {
  model::Advertising& row = view.advertising;
  m->set_id(row.id);
  m->set_library_id(row.library_id);
  m->set_order(row.order);
  // The stored kind is cast by number with no mapping table, so the numbers in the rows and those
  // of the AdvType enum have to stay equal.
  m->set_adv_type(static_cast<adv_api::AdvType>(row.type));
  m->set_name(std::move(row.name));
  m->set_jump_addr(std::move(row.jump_addr));
  // Position ids and, further down, their names go into two separate repeated fields, each in the
  // view's order. Pairing them by index holds only while the use case fills both lists alike.
  for (int64_t p : view.positions) m->add_show_position(p);
  m->set_status(row.status);
  m->set_show_time(row.show_time);
  m->set_img_type(row.image_type);
  m->set_img_url(std::move(row.image));
  // The row and the message spell some fields differently: world_style feeds word_style, image
  // feeds img_url and image_type feeds img_type.
  m->set_word_style(std::move(row.world_style));
  m->set_created_at(row.created_at);
  m->set_updated_at(row.updated_at);
  for (std::string& n : view.position_names) m->add_show_position_name(std::move(n));
}

}  // namespace

AdvertisingSrvService::AdvertisingSrvService(std::shared_ptr<const biz::AdvertisingUseCase> uc)
    : uc_(std::move(uc)) {}

Result<adv_api::AddAdvLibraryRes> AdvertisingSrvService::AddAdvertisingLibrary(
    const Ctx& ctx, const adv_api::AddAdvLibraryReq& req) const {
  return Empty<adv_api::AddAdvLibraryRes>(uc_->AddAdvertisingLibrary(ctx, LibraryFieldsOf(req)));
}

Result<adv_api::UpdateAdvLibraryRes> AdvertisingSrvService::UpdateAdvertisingLibrary(
    const Ctx& ctx, const adv_api::UpdateAdvLibraryReq& req) const {
  return Empty<adv_api::UpdateAdvLibraryRes>(
      uc_->UpdateAdvertisingLibrary(ctx, {.id = req.id(), .fields = LibraryFieldsOf(req)}));
}

Result<adv_api::DeleteRes> AdvertisingSrvService::DeleteAdvLibrary(
    const Ctx& ctx, const adv_api::DeleteReq& req) const {
  return Empty<adv_api::DeleteRes>(uc_->DeleteAdvertisingLibrary(ctx, req.id()));
}

Result<adv_api::AdjustOrderRes> AdvertisingSrvService::AdjustOrderAdvLibrary(
    const Ctx& ctx, const adv_api::AdjustOrderReq& req) const {
  return Empty<adv_api::AdjustOrderRes>(uc_->AdjustOrderAdvLibrary(ctx, req.id(), req.order()));
}

Result<adv_api::UpdateStatusRes> AdvertisingSrvService::UpdateAdvLibraryStatus(
    const Ctx& ctx, const adv_api::UpdateStatusReq& req) const {
  return Empty<adv_api::UpdateStatusRes>(
      uc_->UpdateAdvertisingLibraryStatus(ctx, req.id(), req.status()));
}

Result<adv_api::GetAdvLibraryRes> AdvertisingSrvService::GetAdvLibrary(
    const Ctx& ctx, const adv_api::GetAdvLibraryReq& req) const {
  // The row may be dereferenced only after the ok check; on failure the use case's error is
  // returned and no reply is built.
  auto row = uc_->GetAdvertisingLibrary(ctx, req.id());
  if (!row.ok()) return row.TakeError();
  adv_api::GetAdvLibraryRes res;
  FillLibrary(*row, res.mutable_library());
  return res;
}

Result<adv_api::ListAdvLibraryRes> AdvertisingSrvService::ListAdvLibrary(
    const Ctx& ctx, const adv_api::ListAdvLibraryReq& req) const {
  auto page = uc_->ListAdvertisingLibrary(ctx, {.id = req.id(),
                                                .name = req.name(),
                                                .status = req.status(),
                                                .offset = req.offset(),
                                                .limit = req.limit()});
  if (!page.ok()) return page.TakeError();
  adv_api::ListAdvLibraryRes res;
  // The views are read through a const reference, as both helpers copy; ListAdvertising takes its
  // views by plain reference because it moves from them.
  for (const biz::AdvLibraryView& view : page->libraries) {
    adv_api::AdvertisingLibrary* m = res.add_list();
    FillLibrary(view.library, m);
    FillCounters(view.enabled_per_kind, m);
  }
  // The total is the use case's own figure, not the size of the list filled above, so a page of 10
  // rows can report 25. The cast narrows it to the message's 32-bit field.
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<adv_api::AddAdvertisingRes> AdvertisingSrvService::AddAdvertising(
    const Ctx& ctx, const adv_api::AddAdvertisingReq& req) const {
  return Empty<adv_api::AddAdvertisingRes>(
      uc_->AddAdvertising(ctx, {.library_id = req.library_id(),
                                .adv_type = req.adv_type(),
                                .fields = AdvertisingFieldsOf(req)}));
}

Result<adv_api::UpdateAdvertisingRes> AdvertisingSrvService::UpdateAdvertising(
    const Ctx& ctx, const adv_api::UpdateAdvertisingReq& req) const {
  return Empty<adv_api::UpdateAdvertisingRes>(
      uc_->UpdateAdvertising(ctx, {.id = req.id(), .fields = AdvertisingFieldsOf(req)}));
}

Result<adv_api::DeleteRes> AdvertisingSrvService::DeleteAdvertising(
    const Ctx& ctx, const adv_api::DeleteReq& req) const {
  return Empty<adv_api::DeleteRes>(uc_->DeleteAdvertising(ctx, req.id()));
}

Result<adv_api::BatchDeletedRes> AdvertisingSrvService::BatchDeleteAdvertising(
    const Ctx& ctx, const adv_api::BatchDeletedReq& req) const {
  // An empty id list is passed on as an empty vector; what that means is left to the use case.
  return Empty<adv_api::BatchDeletedRes>(uc_->BatchDeleteAdvertising(ctx, ToVector(req.ids())));
}

Result<adv_api::AdjustOrderRes> AdvertisingSrvService::AdjustOrderAdvertising(
    const Ctx& ctx, const adv_api::AdjustOrderReq& req) const {
  return Empty<adv_api::AdjustOrderRes>(uc_->AdjustOrderAdvertising(ctx, req.id(), req.order()));
}

Result<adv_api::UpdateStatusRes> AdvertisingSrvService::UpdateAdvertisingStatus(
    const Ctx& ctx, const adv_api::UpdateStatusReq& req) const {
  return Empty<adv_api::UpdateStatusRes>(uc_->UpdateAdvertisingStatus(ctx, req.id(), req.status()));
}

Result<adv_api::BatchUpdateStatusRes> AdvertisingSrvService::BatchUpdateAdvertisingStatus(
    const Ctx& ctx, const adv_api::BatchUpdateStatusReq& req) const {
  // One status goes to the whole batch; different statuses need separate calls.
  return Empty<adv_api::BatchUpdateStatusRes>(
      uc_->BatchUpdateAdvStatus(ctx, ToVector(req.ids()), req.status()));
}

Result<adv_api::GetAdvertisingRes> AdvertisingSrvService::GetAdvertising(
    const Ctx& ctx, const adv_api::GetAdvertisingReq& req) const {
  auto view = uc_->GetAdvertising(ctx, req.id());
  if (!view.ok()) return view.TakeError();
  adv_api::GetAdvertisingRes res;
  // The view is spent here, which is fine because nothing reads it after this line.
  FillAdvertising(std::move(*view), res.mutable_advertising());
  return res;
}

Result<adv_api::UpdateAdvShowTimeRes> AdvertisingSrvService::UpdateAdvShowTime(
    const Ctx& ctx, const adv_api::UpdateAdvShowTimeReq& req) const {
  // Addressed by library id, whereas the add and update requests carry a show time for a single
  // advertisement.
  return Empty<adv_api::UpdateAdvShowTimeRes>(
      uc_->UpdateAdvShowTime(ctx, req.adv_library_id(), req.show_time()));
}

Result<adv_api::ListAdvertisingRes> AdvertisingSrvService::ListAdvertising(
    const Ctx& ctx, const adv_api::ListAdvertisingReq& req) const {
  // The filters go through unchanged, unset ones as zero or empty, so it is the use case that
  // decides which values mean no filter.
  auto page = uc_->ListAdvertising(ctx, {.library_id = req.library_id(),
                                         .id = req.id(),
                                         .name = req.name(),
                                         .status = req.status(),
                                         .adv_type = req.adv_type(),
                                         .offset = req.offset(),
                                         .limit = req.limit()});
  if (!page.ok()) return page.TakeError();
  adv_api::ListAdvertisingRes res;
  for (biz::AdvertisingView& view : page->advertisements) {
    FillAdvertising(std::move(view), res.add_list());
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<adv_api::AdvPositionListRes> AdvertisingSrvService::AdvPositionList(
    const Ctx& ctx, const adv_api::AdvPositionListReq&) const {
  // The request has nothing to pass on, hence its unnamed parameter.
  auto positions = uc_->AdvPositionList(ctx);
  if (!positions.ok()) return positions.TakeError();
  adv_api::AdvPositionListRes res;
  for (const model::AdvPosition& p : *positions) {
    auto* m = res.add_list();
    m->set_id(p.id);
    m->set_position(p.name);
  }
  return res;
}

Result<adv_api::AdvPositionRes> AdvertisingSrvService::AdvertisingPosition(
    const Ctx& ctx, const adv_api::AdvPositionReq& req) const {
  // Narrower than AdvPositionList: the answer depends on the kind asked for, and each position
  // also brings an image and a count.
  auto positions = uc_->AdvertisingPosition(ctx, req.adv_type());
  if (!positions.ok()) return positions.TakeError();
  adv_api::AdvPositionRes res;
  for (biz::AdvPositionCount& p : *positions) {
    auto* m = res.add_list();
    m->set_id(p.id);
    m->set_position(std::move(p.name));
    m->set_image(std::move(p.image));
    m->set_count(p.count);
  }
  return res;
}

Result<adv_api::GetAdvLibraryShowTimeRes> AdvertisingSrvService::GetAdvLibraryShowTime(
    const Ctx& ctx, const adv_api::GetAdvLibraryShowTimeReq& req) const {
  // Reads by library id, the same key that UpdateAdvShowTime writes by.
  auto show_time = uc_->GetAdvLibraryShowTime(ctx, req.adv_library_id());
  if (!show_time.ok()) return show_time.TakeError();
  adv_api::GetAdvLibraryShowTimeRes res;
  res.set_show_time(*show_time);
  return res;
}

}  // namespace lr::service
