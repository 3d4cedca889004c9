// The settings use case: setting documents saved and read in their stored form (with each
// kind's defaults when nothing is stored), their effect on the platform-link values, custom
// sets with at most one enabled, and play lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/global/platform_state.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/transactor.h"

namespace google::protobuf {
class Message;
}

namespace api::duvevi_vovi::v1::system {
class ImageSet;
class ImageDomainSet;
class GetMovieSetReq;
class BlankSet;
class BaseConfSet;
class CollectVideoSet;
class CollectAtlasSet;
class CollectArticleSet;
class CollectPersonSet;
class PreferencesSetReq;
}  // namespace api::duvevi_vovi::v1::system

namespace lr::biz {

namespace system_api = ::api::duvevi_vovi::v1::system;

class SystemConfUseCase final {
 public:
  // platform: where a save or delete puts the film-data addresses and the station check code.
  SystemConfUseCase(std::shared_ptr<const repo::Transactor> tx,
                    std::shared_ptr<const repo::SystemConfigRepo> sys_repo,
                    std::shared_ptr<global::PlatformState> platform);
  SystemConfUseCase(const SystemConfUseCase&) = delete;
  SystemConfUseCase& operator=(const SystemConfUseCase&) = delete;

  // Stores doc as the kind's document, updating the kind's row (same id, name and creation
  // time) or inserting the first one; then replaces the film-data addresses (kind 3) or the
  // station check code (kind 6). A document that cannot be encoded stores nothing.
  Error SaveConf(const Ctx& ctx, int32_t kind, const google::protobuf::Message& doc) const;
  // Soft-deletes every row of the kind; kind 6 also clears the station check code.
  Error DeleteConf(const Ctx& ctx, int32_t kind) const;

  // The stored document, or the kind's defaults when none is stored (or the read fails).
  // Defaults are never merged into a stored document.
  Result<system_api::ImageSet> GetImageSet(const Ctx& ctx) const;
  Result<system_api::ImageDomainSet> GetImageDomainConf(const Ctx& ctx) const;
  Result<system_api::GetMovieSetReq> GetMovieSet(const Ctx& ctx) const;
  // A document that does not decode answers the decoder's own failure.
  Result<system_api::BlankSet> GetSetBlankConf(const Ctx& ctx) const;
  Result<system_api::BaseConfSet> GetBaseConf(const Ctx& ctx) const;
  Result<system_api::CollectVideoSet> GetCollectVideoConf(const Ctx& ctx) const;
  Result<system_api::CollectAtlasSet> GetCollectAtlasConf(const Ctx& ctx) const;
  Result<system_api::CollectArticleSet> GetCollectArticleConf(const Ctx& ctx) const;
  Result<system_api::CollectPersonSet> GetCollectPersonConf(const Ctx& ctx) const;
  Result<system_api::PreferencesSetReq> GetPreferencesSet(const Ctx& ctx) const;

  // Custom sets. Asking for status 1 while another set is enabled is refused; the check and
  // the write it guards run in one transaction under the rule's lock, so two requests, in this
  // process or another on the same database, never both pass.
  Error AddCustomSet(const Ctx& ctx, const repo::CustomSet& set) const;
  Error UpdateCustomSet(const Ctx& ctx, const repo::CustomSet& set) const;
  Error DeleteCustomSet(const Ctx& ctx, int64_t id) const;
  // Sets whose document does not decode are left out.
  Result<std::vector<repo::CustomSet>> ListCustomSet(const Ctx& ctx) const;
  Result<repo::CustomSet> GetCustomSet(const Ctx& ctx, int64_t id) const;

  // Play lines. A create takes the next line number; an update changes and adds pairs of the
  // line with cmd.order. Each runs its checks and writes in one transaction under the rule's
  // lock, so two of them, in any server process on the database, never take the same name or
  // number, and a refused update changes nothing.
  Error AddPlayLine(const Ctx& ctx, const repo::PlayLineCmd& cmd) const;
  Error UpdatePlayLine(const Ctx& ctx, const repo::PlayLineCmd& cmd) const;
  // id alone: that pair; line_name alone: the whole line; both: the pair if it has that name.
  Error DeletePlayLine(const Ctx& ctx, int64_t id, const std::string& line_name) const;
  Result<repo::PlayLineInfo> GetPlayLine(const Ctx& ctx, const std::string& line_name) const;
  // One entry per line name, in the order the names first occur.
  Result<std::vector<repo::PlayLineInfo>> GetPlayLineList(const Ctx& ctx) const;

 private:
  // How a reader answers a stored document that does not decode.
  enum class BadDoc { kSystemErr, kLoggedSystemErr, kLoggedDecoderErr };

  template <class Doc>
  Result<Doc> ReadConf(const Ctx& ctx, int32_t kind, BadDoc bad, void (*defaults)(Doc*)) const;
  // The live custom-set rows; documents that do not decode are logged and left out.
  Result<std::vector<repo::CustomSet>> CustomSets(const Ctx& ctx) const;
  // The "already enabled" refusal when a set other than except_id is enabled.
  Error CheckNoOtherEnabled(const Ctx& ctx, int64_t except_id) const;
  // Inserts row under a fresh identifier, drawing again when the drawn one is taken.
  Error InsertConf(const Ctx& ctx, model::SystemConfig row) const;
  Error InsertPlayLines(const Ctx& ctx, std::vector<model::PlayLine> rows) const;

  const std::shared_ptr<const repo::Transactor> tx_;
  const std::shared_ptr<const repo::SystemConfigRepo> sys_repo_;
  const std::shared_ptr<global::PlatformState> platform_;
};

}  // namespace lr::biz
