// The settings API's service: each route turns its request into the use case's record (a
// setting document, a custom set, a play line) and the records it gets back into the reply.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/domain_replace_usecase.h"
#include "internal/biz/play_line_usecase.h"
#include "internal/biz/system_conf_usecase.h"
#include "internal/biz/upgrade_usecase.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::service {

namespace system_api = ::api::duvevi_vovi::v1::system;

// Keeps no state of its own between calls: it holds four use case pointers fixed at construction,
// and its methods are const. The document reads take a request without parameters, as there is one
// document of each kind.
class SystemSrvService final {
 public:
  // All four pointers must be non-null, since the methods call through them unchecked. The service
  // shares ownership, so the use cases live at least as long as it does.
  SystemSrvService(std::shared_ptr<const biz::SystemConfUseCase> sys_use,
                   std::shared_ptr<const biz::PlayLineUseCase> play_lines,
                   std::shared_ptr<const biz::UpgradeUseCase> upgrade_use,
                   std::shared_ptr<const biz::DomainReplaceUseCase> domain_use);

  // Refuses a negative volume before anything is saved; 0 is accepted.
  Result<system_api::ResponseNull> SetImageConf(const Ctx& ctx,
                                                const system_api::ImageSet& req) const;
  Result<system_api::ImageSet> GetImageSet(const Ctx& ctx,
                                           const system_api::RequestNull& req) const;
  // Saves the document that GetMovieSet reads; one message type serves both directions, as with
  // the other documents here.
  Result<system_api::ResponseNull> SetGetMovieConf(const Ctx& ctx,
                                                   const system_api::GetMovieSetReq& req) const;
  Result<system_api::GetMovieSetReq> GetMovieSet(const Ctx& ctx,
                                                 const system_api::RequestNull& req) const;
  Result<system_api::ResponseNull> SetImageDomainConf(const Ctx& ctx,
                                                      const system_api::ImageDomainSet& req) const;
  Result<system_api::ImageDomainSet> GetImageDomainConf(const Ctx& ctx,
                                                        const system_api::RequestNull& req) const;
  Result<system_api::ResponseNull> SetBlankConf(const Ctx& ctx,
                                                const system_api::BlankSet& req) const;
  // The read side of SetBlankConf, despite the Set in its name.
  Result<system_api::BlankSet> GetSetBlankConf(const Ctx& ctx,
                                               const system_api::RequestNull& req) const;

  Result<system_api::ResponseNull> AddCustomSet(const Ctx& ctx,
                                                const system_api::AddCustomSetReq& req) const;
  // Sends the request's fields on as they are, omitted ones as defaults, so start from a set read
  // by GetCustomSet or ListCustomSet.
  Result<system_api::ResponseNull> UpdateCustomSet(const Ctx& ctx,
                                                   const system_api::UpdateCustomSetReq& req) const;
  Result<system_api::ResponseNull> DeleteCustomSet(const Ctx& ctx,
                                                   const system_api::DeleteCustomSetReq& req) const;
  Result<system_api::ListCustomSetRes> ListCustomSet(const Ctx& ctx,
                                                     const system_api::RequestNull& req) const;
  // The set comes back in the update request's form, the same one ListCustomSet uses for its
  // items.
  Result<system_api::GetCustomSetRes> GetCustomSet(const Ctx& ctx,
                                                   const system_api::GetCustomSetReq& req) const;

  // Every counter 0; reads nothing.
  Result<system_api::MoreActionsRes> MoreActions(const Ctx& ctx,
                                                 const system_api::RequestNull& req) const;

  // Saves, though its name has no verb for it; GetCollectVideoConf reads the document back.
  Result<system_api::ResponseNull> CollectVideoConf(const Ctx& ctx,
                                                    const system_api::CollectVideoSet& req) const;
  Result<system_api::CollectVideoSet> GetCollectVideoConf(const Ctx& ctx,
                                                          const system_api::RequestNull& req) const;
  // Shares its record type with CollectArticleConf, so the compiler won't notice if the two saves
  // are swapped inside the service.
  Result<system_api::ResponseNull> CollectAtlasConf(const Ctx& ctx,
                                                    const system_api::CollectAtlasSet& req) const;
  Result<system_api::CollectAtlasSet> GetCollectAtlasConf(const Ctx& ctx,
                                                          const system_api::RequestNull& req) const;
  Result<system_api::ResponseNull> CollectArticleConf(
      const Ctx& ctx, const system_api::CollectArticleSet& req) const;
  Result<system_api::CollectArticleSet> GetCollectArticleConf(
      const Ctx& ctx, const system_api::RequestNull& req) const;
  Result<system_api::ResponseNull> CollectPersonConf(const Ctx& ctx,
                                                     const system_api::CollectPersonSet& req) const;
  Result<system_api::CollectPersonSet> GetCollectPersonConf(
      const Ctx& ctx, const system_api::RequestNull& req) const;
  // A non-empty cms_code saves the base settings, an empty one deletes them.
  Result<system_api::ResponseNull> BaseConf(const Ctx& ctx,
                                            const system_api::BaseConfSet& req) const;
  Result<system_api::BaseConfSet> GetBaseConf(const Ctx& ctx,
                                              const system_api::RequestNull& req) const;
  // Has no delete branch, unlike BaseConf: an empty request is handed to the save like any other.
  Result<system_api::ResponseNull> PreferencesSet(const Ctx& ctx,
                                                  const system_api::PreferencesSetReq& req) const;
  Result<system_api::PreferencesSetReq> GetPreferencesSet(const Ctx& ctx,
                                                          const system_api::RequestNull& req) const;

  // Sends no order on; a line's order is given with UpdatePlayLine.
  Result<system_api::AddPlayLineRes> CreatePlayLine(const Ctx& ctx,
                                                    const system_api::AddPlayLineReq& req) const;
  Result<system_api::DeletePlayLineRes> DeletePlayLine(
      const Ctx& ctx, const system_api::DeletePlayLineReq& req) const;
  // Takes the fields of a create plus the order; here the ids of the domain pairs matter, so send
  // them back as read.
  Result<system_api::UpdatePlayLineRes> UpdatePlayLine(
      const Ctx& ctx, const system_api::UpdatePlayLineReq& req) const;
  // Finds the line by its name, not by an id.
  Result<system_api::GetPlayLineRes> GetPlayLine(const Ctx& ctx,
                                                 const system_api::GetPlayLineReq& req) const;
  // The request is ignored, so there is no filter or paging; lines come in the use case's order.
  Result<system_api::GetPlayLineListRes> GetPlayLineList(
      const Ctx& ctx, const system_api::GetPlayLineListReq& req) const;

  // On success the reply holds the total from the use case.
  Result<system_api::DomainReplaceRes> DomainReplace(const Ctx& ctx,
                                                     const system_api::DomainReplaceReq& req) const;
  // Reports no failure: the use case returns plain version data with no error to check.
  Result<system_api::GetVersionInfoRes> GetUpgradeVersionInfo(
      const Ctx& ctx, const system_api::GetVersionInfoReq& req) const;
  // Ignores the request body and answers with an empty message once the use case returns without
  // an error.
  Result<system_api::OnlineUpgradeRes> OnlineUpgrade(const Ctx& ctx,
                                                     const system_api::OnlineUpgradeReq& req) const;

 private:
  // Const pointers to const use cases: a handler can neither swap a use case nor call a non-const
  // method on it.
  const std::shared_ptr<const biz::SystemConfUseCase> sys_use_;
  const std::shared_ptr<const biz::PlayLineUseCase> play_lines_;
  const std::shared_ptr<const biz::UpgradeUseCase> upgrade_use_;
  const std::shared_ptr<const biz::DomainReplaceUseCase> domain_use_;
};

}  // namespace lr::service
