/*
 * Translates between the admin API's messages and the admin use case: request fields become the
 * use case's arguments, its result fills a reply message, and its error is passed on as it came.
 * GetVerificationCode and AdminLogin answer through a callback given to the use case, while the
 * other operations return their Result directly. The Fill helpers hold the mapping from rows to
 * messages. The service's only state is the shared use case.
 */
#include "internal/service/admin_service.h"

#include <utility>

#include "internal/service/empty_reply.h"

namespace lr::service {
namespace {

// Only the fields set here reach the client. A field added to the message has to be set in both
// overloads, or the account list and the single-account replies would differ.
void FillAdmin(const model::Admin& row, admin_api::Admin* msg) {
  msg->set_admin_id(row.id);
  msg->set_user_name(row.username);
  msg->set_role(row.role);
  msg->set_login_time(row.last_login_time);
  msg->set_login_ip(row.last_ip);
  msg->set_ip_addr(row.last_addr);
  msg->set_created_at(row.created_at);
  msg->set_status(row.status);
  msg->set_remark(row.remark);
}

// The same from a row that is not needed afterwards: its texts move into the message.
void FillAdmin(model::Admin&& row, admin_api::Admin* msg) {
  msg->set_admin_id(row.id);
  msg->set_user_name(std::move(row.username));
  msg->set_role(std::move(row.role));
  msg->set_login_time(row.last_login_time);
  msg->set_login_ip(std::move(row.last_ip));
  msg->set_ip_addr(std::move(row.last_addr));
  msg->set_created_at(row.created_at);
  msg->set_status(row.status);
  msg->set_remark(std::move(row.remark));
}

// id is the account's identifier; the record's own never leaves the server.
void FillLoginRecord(const model::AdminLoginRecord& row, admin_api::AdminLoginRecord* msg) {
  msg->set_id(row.admin_id);
  msg->set_user_name(row.username);
  msg->set_login_time(row.login_time);
  msg->set_login_ip(row.login_ip);
  msg->set_ip_addr(row.login_addr);
  msg->set_system_info(row.system_info);
  msg->set_browser_info(row.browser_info);
}

// Contacts are appended in the order of info.contacts, so msg must start without any.
void FillSystemInfo(const biz::SystemInfo& info, admin_api::SystemInfo* msg) {
  msg->set_version(info.version);
  msg->set_website(info.website);
  for (const auto& c : info.contacts) {
    admin_api::Contact* m = msg->add_contacts();
    m->set_contact_type(c.contact_type);
    m->set_contact_content(c.contact_content);
  }
}

}  // namespace

AdminSrvService::AdminSrvService(std::shared_ptr<const biz::AdminUseCase> admin_use)
    : admin_use_(std::move(admin_use)) {}

void AdminSrvService::GetVerificationCode(const Ctx& ctx, const admin_api::GetCodeReq&,
                                          Then<admin_api::GetCodeRes> done) const {
  // The callback owns done and does not capture this, so it can run after this method has returned
  // without needing the service.
  admin_use_->GetVerificationCode(ctx, [done = std::move(done)](Result<std::string> png) {
    if (!png.ok()) return done(png.TakeError());
    admin_api::GetCodeRes res;
    res.set_code_image(std::move(*png));
    done(std::move(res));
  });
}

void AdminSrvService::AdminLogin(const Ctx& ctx, const admin_api::LoginReq& req,
                                 Then<admin_api::LoginRes> done) const {
  admin_use_->AdminLogin(
      ctx, {.username = req.username(), .password = req.password(), .code = req.code()},
      [done = std::move(done)](Result<repo::LoginResult> login) {
        if (!login.ok()) return done(login.TakeError());
        admin_api::LoginRes res;
        // login->admin is an lvalue, so this picks the copying FillAdmin; the token is moved out
        // separately below.
        FillAdmin(login->admin, res.mutable_admin());
        res.set_token(std::move(login->token));
        done(std::move(res));
      });
}

Result<admin_api::GetAdminInfoRes> AdminSrvService::GetAdminInfo(
    const Ctx& ctx, const admin_api::GetAdminInfoReq& req) const {
  auto admin = admin_use_->GetAdminInfo(ctx, req.admin_id());
  if (!admin.ok()) return admin.TakeError();
  admin_api::GetAdminInfoRes res;
  // Also the copying overload, as *admin is an lvalue.
  FillAdmin(*admin, res.mutable_admin());
  return res;
}

Result<admin_api::AddAdminRes> AdminSrvService::AddAdmin(const Ctx& ctx,
                                                         const admin_api::AddAdminReq& req) const {
  // The reply has no field to fill here; Empty makes it from the use case's outcome. The update,
  // delete and password operations below do the same.
  return Empty<admin_api::AddAdminRes>(admin_use_->AddAdmin(
      ctx, {.user_name = req.user_name(), .remark = req.remark(), .status = req.status()}));
}

Result<admin_api::UpdateAdminRes> AdminSrvService::UpdateAdmin(
    const Ctx& ctx, const admin_api::UpdateAdminReq& req) const {
  return Empty<admin_api::UpdateAdminRes>(admin_use_->UpdateAdmin(
      ctx, {.admin_id = req.admin_id(), .remark = req.remark(), .status = req.status()}));
}

Result<admin_api::UpdateAdminPasswordRes> AdminSrvService::UpdateAdminPassword(
    const Ctx& ctx, const admin_api::UpdateAdminPasswordReq& req) const {
  // All three passwords go on as received: comparing new_password with affirm_password is not done
  // at this level.
  return Empty<admin_api::UpdateAdminPasswordRes>(
      admin_use_->UpdatePassword(ctx, {.admin_id = req.admin_id(),
                                       .old_password = req.old_password(),
                                       .new_password = req.new_password(),
                                       .affirm_password = req.affirm_password()}));
}

Result<admin_api::DeleteAdminRes> AdminSrvService::DeleteAdmin(
    const Ctx& ctx, const admin_api::DeleteAdminReq& req) const {
  return Empty<admin_api::DeleteAdminRes>(admin_use_->DeleteAdmin(ctx, req.admin_id()));
}

Result<admin_api::ResetPasswordRes> AdminSrvService::RestAdminPassword(
    const Ctx& ctx, const admin_api::ResetPasswordReq& req) const {
  // Unlike UpdateAdminPassword, this passes no old password and no confirmation.
  return Empty<admin_api::ResetPasswordRes>(admin_use_->RestPassword(
      ctx, {.admin_id = req.admin_id(), .new_password = req.new_password()}));
}

Result<admin_api::ListAdminRes> AdminSrvService::ListAdmin(
    const Ctx& ctx, const admin_api::ListAdminReq& req) const {
  auto list = admin_use_->ListAdmin(ctx, {.offset = req.offset(), .limit = req.limit()});
  if (!list.ok()) return list.TakeError();
  admin_api::ListAdminRes res;
  // Makes room for the whole page at once, so that the list does not regrow while rows are added.
  res.mutable_list()->Reserve(static_cast<int>(list->admins.size()));
  // std::move selects the overload that empties each row's texts into the message; list->admins
  // must not be read for them afterwards.
  for (auto& a : list->admins) FillAdmin(std::move(a), res.add_list());
  // The use case's own figure, not the number of rows added above.
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<admin_api::ListAdminLoginRecordRes> AdminSrvService::ListAdminLoginRecord(
    const Ctx& ctx, const admin_api::ListAdminLoginRecordReq& req) const {
  // status is validated by the contract and filters nothing.
  auto list = admin_use_->ListAdminLoginRecord(ctx, {.admin_id = req.admin_id(),
                                                     .time_start = req.time_start(),
                                                     .time_end = req.time_end(),
                                                     .offset = req.offset(),
                                                     .limit = req.limit()});
  if (!list.ok()) return list.TakeError();
  admin_api::ListAdminLoginRecordRes res;
  // The records are const here and their texts are copied, unlike the rows in ListAdmin.
  for (const auto& r : list->records) FillLoginRecord(r, res.add_list());
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<admin_api::FirstPageRes> AdminSrvService::FirstPageOverview(
    const Ctx& ctx, const admin_api::FirstPageReq&) const {
  auto page = admin_use_->FirstPage(ctx);
  if (!page.ok()) return page.TakeError();
  const repo::PageStatistic& s = page->statistic;
  // Narrows a count to 32 bits; values up to 2147483647 come through unchanged.
  auto n = [](int64_t v) { return static_cast<int32_t>(v); };
  admin_api::FirstPageRes res;
  auto* site = res.mutable_site_info();
  // The totals for sites and advertisements come from page itself, the counts by state from its
  // statistic.
  site->set_total(n(page->site_total));
  site->set_start(n(s.site_start));
  site->set_forbid(n(s.site_forbid));
  auto* adv = res.mutable_adv_info();
  adv->set_total(n(page->adv_total));
  adv->set_start(n(s.adv_start));
  adv->set_forbid(n(s.adv_forbid));
  auto* collect = res.mutable_collect_info();
  collect->set_start_collect(n(s.collect_start));
  collect->set_collect_cron(n(s.collect_cron));
  auto* conf = res.mutable_system_conf();
  conf->set_configured(n(s.config_configured));
  conf->set_not_configured(n(s.config_not_configured));
  // Without system info the submessage is never touched, so it stays unset in the reply instead of
  // being present but empty.
  if (page->system_info) FillSystemInfo(*page->system_info, res.mutable_system_info());
  return res;
}

// Takes no context from the caller and uses the background one, so the lookup is not tied to a
// request. The signature fits the token check's TokenExistFunc once bound to a service.
Result<bool> AdminSrvService::TokenIsExist(std::string_view token) const {
  return admin_use_->TokenIsExist(Ctx::Background(), token);
}

}  // namespace lr::service
