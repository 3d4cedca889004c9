// The settings use case: setting documents saved and read in their stored form (with each
// kind's defaults when nothing is stored), their effect on the platform-link values, and custom
// sets with at most one enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/settings/doc_fields.h"
#include "internal/biz/settings/setting_docs.h"
#include "internal/global/platform_state.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/transactor.h"

namespace lr::biz {

class SystemConfUseCase final {
 public:
  // platform: where a save or delete puts the film-data addresses and the station check code.
  SystemConfUseCase(std::shared_ptr<const repo::Transactor> tx,
                    std::shared_ptr<const repo::SystemConfigRepo> sys_repo,
                    std::shared_ptr<global::PlatformState> platform);
  SystemConfUseCase(const SystemConfUseCase&) = delete;
  SystemConfUseCase& operator=(const SystemConfUseCase&) = delete;

  // Each stores its document, updating the kind's row (same id, name and creation time) or
  // inserting the first one. A document that cannot be encoded stores nothing.
  Error SaveImageSet(const Ctx& ctx, const settings::ImageSetting& doc) const;
  Error SaveImageDomainConf(const Ctx& ctx, const settings::ImageDomainSetting& doc) const;
  // Then replaces the film-data addresses.
  Error SaveMovieSet(const Ctx& ctx, const settings::MovieSetting& doc) const;
  Error SaveBlankConf(const Ctx& ctx, const settings::BlankSetting& doc) const;
  // Then replaces the station check code.
  Error SaveBaseConf(const Ctx& ctx, const settings::BaseSetting& doc) const;
  Error SaveCollectVideoConf(const Ctx& ctx, const settings::CollectVideoSetting& doc) const;
  Error SaveCollectAtlasConf(const Ctx& ctx, const settings::CollectContentSetting& doc) const;
  Error SaveCollectArticleConf(const Ctx& ctx, const settings::CollectContentSetting& doc) const;
  Error SaveCollectPersonConf(const Ctx& ctx, const settings::CollectPersonSetting& doc) const;
  Error SavePreferencesSet(const Ctx& ctx, const settings::PreferencesSetting& doc) const;
  // Soft-deletes every row of the kind; kind 6 also clears the station check code.
  Error DeleteConf(const Ctx& ctx, int32_t kind) const;

  // The stored document, or the kind's defaults when none is stored (or the read fails).
  // Defaults are never merged into a stored document.
  Result<settings::ImageSetting> GetImageSet(const Ctx& ctx) const;
  Result<settings::ImageDomainSetting> GetImageDomainConf(const Ctx& ctx) const;
  Result<settings::MovieSetting> GetMovieSet(const Ctx& ctx) const;
  // A document that does not decode answers the decoder's own failure.
  Result<settings::BlankSetting> GetSetBlankConf(const Ctx& ctx) const;
  Result<settings::BaseSetting> GetBaseConf(const Ctx& ctx) const;
  Result<settings::CollectVideoSetting> GetCollectVideoConf(const Ctx& ctx) const;
  Result<settings::CollectContentSetting> GetCollectAtlasConf(const Ctx& ctx) const;
  Result<settings::CollectContentSetting> GetCollectArticleConf(const Ctx& ctx) const;
  Result<settings::CollectPersonSetting> GetCollectPersonConf(const Ctx& ctx) const;
  Result<settings::PreferencesSetting> GetPreferencesSet(const Ctx& ctx) const;

  // Custom sets. Asking for status 1 while another set is enabled is refused; the check and
  // the write it guards run in one transaction under the rule's lock, so two requests, in this
  // process or another on the same database, never both pass.
  Error AddCustomSet(const Ctx& ctx, const repo::CustomSet& set) const;
  Error UpdateCustomSet(const Ctx& ctx, const repo::CustomSet& set) const;
  Error DeleteCustomSet(const Ctx& ctx, int64_t id) const;
  // Sets whose document does not decode are left out.
  Result<std::vector<repo::CustomSet>> ListCustomSet(const Ctx& ctx) const;
  Result<repo::CustomSet> GetCustomSet(const Ctx& ctx, int64_t id) const;

 private:
  // How a reader answers a stored document that does not decode.
  enum class BadDoc { kSystemErr, kLoggedSystemErr, kLoggedDecoderErr };

  template <class Doc>
  Error SaveConf(const Ctx& ctx, int32_t kind, const settings::DocShape<Doc>& shape,
                 const Doc& doc) const;
  template <class Doc>
  Result<Doc> ReadConf(const Ctx& ctx, int32_t kind, const settings::DocShape<Doc>& shape,
                       BadDoc bad, Doc defaults) const;
  // The live custom-set rows; documents that do not decode are logged and left out.
  Result<std::vector<repo::CustomSet>> CustomSets(const Ctx& ctx) const;
  // The "already enabled" refusal when a set other than except_id is enabled.
  Error CheckNoOtherEnabled(const Ctx& ctx, int64_t except_id) const;
  // Inserts row under a fresh identifier, drawing again when the drawn one is taken.
  Error InsertConf(const Ctx& ctx, model::SystemConfig row) const;

  const std::shared_ptr<const repo::Transactor> tx_;
  const std::shared_ptr<const repo::SystemConfigRepo> sys_repo_;
  const std::shared_ptr<global::PlatformState> platform_;
};

}  // namespace lr::biz
