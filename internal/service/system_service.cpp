/*
 * Carries the settings API's requests to four use cases and their answers back. A document save
 * goes through SettingOf to a Save call and answers through Empty; a document read goes through
 * Reply, which checks the result and then applies the matching message function. Custom sets and
 * play lines have their own fill helpers, shared by the single and the list reads so that both
 * give the same fields. Few rules live here, among them the volume check in SetImageConf and the
 * delete branch in BaseConf.
 */
#include "internal/service/system_service.h"

#include <utility>

#include "internal/biz/settings/setting_kinds.h"
#include "internal/service/empty_reply.h"
#include "internal/service/setting_messages.h"

namespace lr::service {
namespace {

// A setting read, as its message.
template <class Doc, class Msg>
Result<Msg> Reply(Result<Doc> doc, Msg (*message)(const Doc&)) {
  // Doc is deduced from both arguments, so a message function for another document fails to
  // compile. That function must have a name without overloads, or Msg couldn't be deduced.
  if (!doc.ok()) return doc.TakeError();
  return message(*doc);
}

// The list item and the single reply both use the update request's message, id and create_at
// included, so a client can send back what it read as an update.
void FillCustomSet(const repo::CustomSet& set, system_api::UpdateCustomSetReq* msg) {
  msg->set_id(set.id);
  msg->set_title(set.title);
  msg->set_logo(set.logo);
  msg->set_icon(set.icon);
  msg->set_logo_shape(set.logo_shape);
  msg->set_status(set.status);
  msg->set_create_at(set.create_at);
}

// Writes into a message the reply already owns, for GetPlayLine and GetPlayLineList alike. It
// copies and leaves the line untouched.
void FillPlayLine(const repo::PlayLineInfo& line, system_api::PlayLine* msg) {
  msg->set_line_name(line.line_name);
  for (const auto& p : line.domain_seed) {
    // The pointer belongs to msg and must not be deleted. Pairs are appended in their order, each
    // with its id, which PlayLineCmdOf reads again when a client sends the pair back in an update.
    system_api::DomainSeed* m = msg->add_domain_seed();
    m->set_domain(p.domain);
    m->set_seed_mark(p.seed_mark);
    m->set_id(p.id);
  }
  msg->set_status(line.status);
  msg->set_order(line.order);
  msg->set_remark(line.remark);
}

// Both request forms of a line: the pairs of a create carry an id that nothing reads.
template <class Req>
repo::PlayLineCmd PlayLineCmdOf(const Req& req) {
  // The order is not set in this shared part; UpdatePlayLine adds it after the call, so a create
  // passes on the command's initial order.
  repo::PlayLineCmd cmd;
  cmd.line_name = req.line_name();
  cmd.remark = req.remark();
  // Reserving first avoids regrowth: with three pairs, the three push_backs below need no further
  // allocation of the list. protobuf gives the size as an int that is never negative, so the cast
  // keeps its value.
  cmd.domain_seed.reserve(static_cast<size_t>(req.domain_seed_size()));
  for (const auto& p : req.domain_seed()) {
    cmd.domain_seed.push_back({.id = p.id(), .domain = p.domain(), .seed_mark = p.seed_mark()});
  }
  return cmd;
}

}  // namespace

// The parameters are taken by value and moved into the members, which saves a second change of
// each reference count.
SystemSrvService::SystemSrvService(std::shared_ptr<const biz::SystemConfUseCase> sys_use,
                                   std::shared_ptr<const biz::PlayLineUseCase> play_lines,
                                   std::shared_ptr<const biz::UpgradeUseCase> upgrade_use,
                                   std::shared_ptr<const biz::DomainReplaceUseCase> domain_use)
    : sys_use_(std::move(sys_use)),
      play_lines_(std::move(play_lines)),
      upgrade_use_(std::move(upgrade_use)),
      domain_use_(std::move(domain_use)) {}

// ---- documents
// -----------------------------------------------------------------------------------

Result<system_api::ResponseNull> SystemSrvService::SetImageConf(
    const Ctx& ctx, const system_api::ImageSet& req) const {
  // The check comes before the save so that a refused request changes nothing: volume -1 returns
  // the message that an uploaded image can't be smaller than 0 KB, while 0 passes and goes on to
  // the save.
  if (req.volume() < 0) return Error::Plain("上传图片体积不能小于0kb");
  return Empty<system_api::ResponseNull>(sys_use_->SaveImageSet(ctx, SettingOf(req)));
}

Result<system_api::ImageSet> SystemSrvService::GetImageSet(const Ctx& ctx,
                                                           const system_api::RequestNull&) const {
  return Reply(sys_use_->GetImageSet(ctx), ImageSetOf);
}

Result<system_api::ResponseNull> SystemSrvService::SetGetMovieConf(
    const Ctx& ctx, const system_api::GetMovieSetReq& req) const {
  return Empty<system_api::ResponseNull>(sys_use_->SaveMovieSet(ctx, SettingOf(req)));
}

Result<system_api::GetMovieSetReq> SystemSrvService::GetMovieSet(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetMovieSet(ctx), MovieSetOf);
}

Result<system_api::ResponseNull> SystemSrvService::SetImageDomainConf(
    const Ctx& ctx, const system_api::ImageDomainSet& req) const {
  return Empty<system_api::ResponseNull>(sys_use_->SaveImageDomainConf(ctx, SettingOf(req)));
}

Result<system_api::ImageDomainSet> SystemSrvService::GetImageDomainConf(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetImageDomainConf(ctx), ImageDomainSetOf);
}

Result<system_api::ResponseNull> SystemSrvService::SetBlankConf(
    const Ctx& ctx, const system_api::BlankSet& req) const {
  return Empty<system_api::ResponseNull>(sys_use_->SaveBlankConf(ctx, SettingOf(req)));
}

Result<system_api::BlankSet> SystemSrvService::GetSetBlankConf(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetSetBlankConf(ctx), BlankSetOf);
}

Result<system_api::MoreActionsRes> SystemSrvService::MoreActions(
    const Ctx&, const system_api::RequestNull&) const {
  return system_api::MoreActionsRes();
}

Result<system_api::ResponseNull> SystemSrvService::CollectVideoConf(
    const Ctx& ctx, const system_api::CollectVideoSet& req) const {
  return Empty<system_api::ResponseNull>(sys_use_->SaveCollectVideoConf(ctx, SettingOf(req)));
}

Result<system_api::CollectVideoSet> SystemSrvService::GetCollectVideoConf(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetCollectVideoConf(ctx), CollectVideoSetOf);
}

Result<system_api::ResponseNull> SystemSrvService::CollectAtlasConf(
    const Ctx& ctx, const system_api::CollectAtlasSet& req) const {
  // Atlas and article requests turn into the same record type, so the choice of Save method is
  // what separates them. SaveCollectArticleConf would compile here just as well.
  return Empty<system_api::ResponseNull>(sys_use_->SaveCollectAtlasConf(ctx, SettingOf(req)));
}

Result<system_api::CollectAtlasSet> SystemSrvService::GetCollectAtlasConf(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetCollectAtlasConf(ctx), CollectAtlasSetOf);
}

Result<system_api::ResponseNull> SystemSrvService::CollectArticleConf(
    const Ctx& ctx, const system_api::CollectArticleSet& req) const {
  return Empty<system_api::ResponseNull>(sys_use_->SaveCollectArticleConf(ctx, SettingOf(req)));
}

Result<system_api::CollectArticleSet> SystemSrvService::GetCollectArticleConf(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetCollectArticleConf(ctx), CollectArticleSetOf);
}

Result<system_api::ResponseNull> SystemSrvService::CollectPersonConf(
    const Ctx& ctx, const system_api::CollectPersonSet& req) const {
  return Empty<system_api::ResponseNull>(sys_use_->SaveCollectPersonConf(ctx, SettingOf(req)));
}

Result<system_api::CollectPersonSet> SystemSrvService::GetCollectPersonConf(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetCollectPersonConf(ctx), CollectPersonSetOf);
}

Result<system_api::ResponseNull> SystemSrvService::BaseConf(
    const Ctx& ctx, const system_api::BaseConfSet& req) const {
  // The rest of the request is ignored in this branch: a body with other fields filled but no
  // cms_code deletes the document and saves none of them.
  if (req.cms_code().empty()) {
    // DeleteConf is the general form and is told which document by its kind, while each save has
    // the document in its method name.
    return Empty<system_api::ResponseNull>(sys_use_->DeleteConf(ctx, settings::kBaseConf));
  }
  return Empty<system_api::ResponseNull>(sys_use_->SaveBaseConf(ctx, SettingOf(req)));
}

Result<system_api::BaseConfSet> SystemSrvService::GetBaseConf(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetBaseConf(ctx), BaseConfSetOf);
}

Result<system_api::ResponseNull> SystemSrvService::PreferencesSet(
    const Ctx& ctx, const system_api::PreferencesSetReq& req) const {
  return Empty<system_api::ResponseNull>(sys_use_->SavePreferencesSet(ctx, SettingOf(req)));
}

Result<system_api::PreferencesSetReq> SystemSrvService::GetPreferencesSet(
    const Ctx& ctx, const system_api::RequestNull&) const {
  return Reply(sys_use_->GetPreferencesSet(ctx), PreferencesSetOf);
}

// ---- custom sets
// ---------------------------------------------------------------------------------

Result<system_api::ResponseNull> SystemSrvService::AddCustomSet(
    const Ctx& ctx, const system_api::AddCustomSetReq& req) const {
  // No id and no create_at are passed here; UpdateCustomSet takes both from the request.
  return Empty<system_api::ResponseNull>(
      sys_use_->AddCustomSet(ctx, {.title = req.title(),
                                   .logo = req.logo(),
                                   .icon = req.icon(),
                                   .logo_shape = req.logo_shape(),
                                   .status = req.status()}));
}

Result<system_api::ResponseNull> SystemSrvService::UpdateCustomSet(
    const Ctx& ctx, const system_api::UpdateCustomSetReq& req) const {
  // The fields go on as they came, with no look at the stored set. One the client omits arrives as
  // its protobuf default, such as an empty title, so clients should send the whole set, create_at
  // included.
  return Empty<system_api::ResponseNull>(
      sys_use_->UpdateCustomSet(ctx, {.id = req.id(),
                                      .title = req.title(),
                                      .logo = req.logo(),
                                      .icon = req.icon(),
                                      .logo_shape = req.logo_shape(),
                                      .status = req.status(),
                                      .create_at = req.create_at()}));
}

Result<system_api::ResponseNull> SystemSrvService::DeleteCustomSet(
    const Ctx& ctx, const system_api::DeleteCustomSetReq& req) const {
  return Empty<system_api::ResponseNull>(sys_use_->DeleteCustomSet(ctx, req.id()));
}

Result<system_api::ListCustomSetRes> SystemSrvService::ListCustomSet(
    const Ctx& ctx, const system_api::RequestNull&) const {
  auto sets = sys_use_->ListCustomSet(ctx);
  if (!sets.ok()) return sets.TakeError();
  system_api::ListCustomSetRes res;
  // This only makes room; add_list still creates each item, so an empty result gives a reply with
  // an empty list.
  res.mutable_list()->Reserve(static_cast<int>(sets->size()));
  for (const auto& s : *sets) FillCustomSet(s, res.add_list());
  return res;
}

Result<system_api::GetCustomSetRes> SystemSrvService::GetCustomSet(
    const Ctx& ctx, const system_api::GetCustomSetReq& req) const {
  auto set = sys_use_->GetCustomSet(ctx, req.id());
  if (!set.ok()) return set.TakeError();
  system_api::GetCustomSetRes res;
  // mutable_custom_set creates the nested message on first use and leaves its ownership with the
  // reply.
  FillCustomSet(*set, res.mutable_custom_set());
  return res;
}

// ---- play lines
// ----------------------------------------------------------------------------------

Result<system_api::AddPlayLineRes> SystemSrvService::CreatePlayLine(
    const Ctx& ctx, const system_api::AddPlayLineReq& req) const {
  return Empty<system_api::AddPlayLineRes>(play_lines_->AddPlayLine(ctx, PlayLineCmdOf(req)));
}

Result<system_api::DeletePlayLineRes> SystemSrvService::DeletePlayLine(
    const Ctx& ctx, const system_api::DeletePlayLineReq& req) const {
  return Empty<system_api::DeletePlayLineRes>(
      play_lines_->DeletePlayLine(ctx, req.id(), req.line_name()));
}

Result<system_api::UpdatePlayLineRes> SystemSrvService::UpdatePlayLine(
    const Ctx& ctx, const system_api::UpdatePlayLineReq& req) const {
  repo::PlayLineCmd cmd = PlayLineCmdOf(req);
  // Must come before the call below, or the update would carry the initial order instead of the
  // requested one.
  cmd.order = req.order();
  return Empty<system_api::UpdatePlayLineRes>(play_lines_->UpdatePlayLine(ctx, cmd));
}

Result<system_api::GetPlayLineRes> SystemSrvService::GetPlayLine(
    const Ctx& ctx, const system_api::GetPlayLineReq& req) const {
  auto line = play_lines_->GetPlayLine(ctx, req.line_name());
  if (!line.ok()) return line.TakeError();
  system_api::GetPlayLineRes res;
  FillPlayLine(*line, res.mutable_play_line());
  return res;
}

Result<system_api::GetPlayLineListRes> SystemSrvService::GetPlayLineList(
    const Ctx& ctx, const system_api::GetPlayLineListReq&) const {
  auto lines = play_lines_->GetPlayLineList(ctx);
  if (!lines.ok()) return lines.TakeError();
  system_api::GetPlayLineListRes res;
  // Each line brings its own domain pairs, so the list gives the same detail as GetPlayLine.
  for (const auto& l : *lines) FillPlayLine(l, res.add_list());
  return res;
}

// ---- domain replacement, version and upgrade
// ---------------------------------------------------------------------

Result<system_api::DomainReplaceRes> SystemSrvService::DomainReplace(
    const Ctx& ctx, const system_api::DomainReplaceReq& req) const {
  // The four values go on as sent, so any rule about them belongs to the use case. What comes back
  // is a total or an error.
  auto total = domain_use_->DomainReplace(ctx, {.replace_type = req.replace_type(),
                                                .replace_option = req.replace_option(),
                                                .before_domain = req.before_domain(),
                                                .after_domain = req.after_domain()});
  if (!total.ok()) return total.TakeError();
  system_api::DomainReplaceRes res;
  res.set_total(*total);
  return res;
}

Result<system_api::GetVersionInfoRes> SystemSrvService::GetUpgradeVersionInfo(
    const Ctx& ctx, const system_api::GetVersionInfoReq&) const {
  // This call returns a plain struct and no Result, so the handler has no failure to pass on and
  // answers with the strings it got. The struct is a local, which lets the three strings be moved
  // out.
  biz::VersionInfo info = upgrade_use_->GetUpgradeVisonInfo(ctx);
  system_api::GetVersionInfoRes res;
  res.set_version(std::move(info.version));
  res.set_new_version(std::move(info.new_version));
  res.set_update_content(std::move(info.update_content));
  return res;
}

Result<system_api::OnlineUpgradeRes> SystemSrvService::OnlineUpgrade(
    const Ctx& ctx, const system_api::OnlineUpgradeReq&) const {
  // An Error tests true when it holds a failure, the reverse of ok() on a Result. It goes back as
  // it is; otherwise the client gets a fresh message with nothing set.
  if (Error err = upgrade_use_->OnlineUpgrade(ctx)) return err;
  return system_api::OnlineUpgradeRes();
}

}  // namespace lr::service
