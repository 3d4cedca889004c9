/*
 * Stores each kind of setting as a JSON document in a system configuration row and reads it back.
 * Single documents go through SaveConf and ReadConf; the public methods choose the kind, the
 * shape, the defaults and the treatment of a bad document. Custom sets can have many rows of one
 * kind, and a write that enables one first checks, under a lock, that no other is enabled. The
 * movie and station code settings are also copied to the platform state, after the row is written.
 * Inserts of both sorts share InsertConf.
 */
#include "internal/biz/system_conf_usecase.h"

#include <ctime>
#include <string>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/settings/doc_decoder.h"
#include "internal/biz/settings/doc_encoder.h"
#include "internal/biz/settings/setting_kinds.h"
#include "internal/biz/tx_outcome.h"
#include "internal/constant/types.h"
#include "internal/global/platform_state.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

using settings::kBaseConf;
using settings::kBlankConf;
using settings::kCollectArticleConf;
using settings::kCollectAtlasConf;
using settings::kCollectPersonConf;
using settings::kCollectVideoConf;
using settings::kCustomConf;
using settings::kGetMovieConf;
using settings::kImageConf;
using settings::kImageDomainConf;
using settings::kPreferencesConf;

// ---- the defaults of the readers ---------------------------------------------------------------

settings::ImageSetting ImageDefaults() {
  return {.volume = 10485760, .img_type = {0, 1, 2, 3, 4}};
}

// Given by GetCollectVideoConf only when the row cannot be read; a stored document replaces these
// as a whole.
settings::CollectVideoSetting CollectVideoDefaults() {
  settings::CollectVideoSetting d;
  d.put_rule = {0, 2, 3};
  // 0 to 16 exactly: 6 names no rule, and alias and tag are not among them.
  for (int32_t r = 0; r <= 16; ++r) d.update_rule.push_back(r);
  d.random_play = {1000, 3000};
  d.random_score = {6.0f, 10.0f};
  return d;
}

// Atlases: name; resource and cover. Articles: name; content and cover.
settings::CollectContentSetting CollectContentDefaults() {
  settings::CollectContentSetting d;
  d.put_rule = {0};
  d.update_rule = {0, 1};
  d.random_play = {1000, 3000};
  return d;
}

settings::CollectPersonSetting CollectPersonDefaults() {
  settings::CollectPersonSetting d;
  d.put_rule = {0};
  d.update_rule = {0};  // the person's image
  d.random_views = {1000, 3000};
  return d;
}

// ---- custom sets
// ---------------------------------------------------------------------------------

// A row's set: the document's fields, the identifier and creation time the row's own.
Result<repo::CustomSet> ReadCustomSet(const model::SystemConfig& row) {
  repo::CustomSet set;
  if (Error err = settings::DecodeDoc(row.value, settings::kCustomSetDoc, &set)) return err;
  // The text may hold no id (after an add) or one as sent (after an update), so both fields are
  // taken from the row, and after decoding, which could otherwise overwrite them.
  set.id = row.id;
  set.create_at = row.created_at;
  return set;
}

// Encodes for a save. The cause of a failure goes to the log only, and the caller gets the general
// system error.
template <class Doc>
Result<std::string> Encoded(const Ctx& ctx, const settings::DocShape<Doc>& shape, const Doc& doc) {
  auto text = settings::EncodeDoc(shape, doc);
  if (!text.ok()) {
    lr::log::Warn(ctx, "msg", "json.Marshal", "err", text.error());
    return xerror::SystemErr.Error();
  }
  return text;
}

}  // namespace

SystemConfUseCase::SystemConfUseCase(std::shared_ptr<const repo::Transactor> tx,
                                     std::shared_ptr<const repo::SystemConfigRepo> sys_repo,
                                     std::shared_ptr<global::PlatformState> platform)
    : tx_(std::move(tx)), sys_repo_(std::move(sys_repo)), platform_(std::move(platform)) {}

// ---- documents
// -----------------------------------------------------------------------------------

template <class Doc>
Error SystemConfUseCase::SaveConf(const Ctx& ctx, int32_t kind,
                                  const settings::DocShape<Doc>& shape, const Doc& doc) const {
  // Encoded before the table is touched, so a document that cannot be encoded leaves the stored
  // one as it was.
  auto text = Encoded(ctx, shape, doc);
  if (!text.ok()) return text.TakeError();

  // A failed read counts as no row: the insert is tried.
  auto current = sys_repo_->GetSystemConf(ctx, {.config_type = kind});
  Error err;
  if (current.ok()) {
    // The row just read is written back with only its value replaced, which keeps its id, name and
    // created_at.
    model::SystemConfig row = std::move(*current);
    row.value = std::move(*text);
    err = sys_repo_->UpdateSystemConf(ctx, row);
  } else {
    // No id is set here; InsertConf draws it.
    err = InsertConf(ctx, {.name = settings::KindName(kind),
                           .config_type = kind,
                           .value = std::move(*text),
                           .created_at = util::NowUnix()});
  }
  if (err) return xerror::DbOperationErr.Error();
  return {};
}

Error SystemConfUseCase::SaveImageSet(const Ctx& ctx, const settings::ImageSetting& doc) const {
  return SaveConf(ctx, kImageConf, settings::kImageDoc, doc);
}

Error SystemConfUseCase::SaveImageDomainConf(const Ctx& ctx,
                                             const settings::ImageDomainSetting& doc) const {
  return SaveConf(ctx, kImageDomainConf, settings::kImageDomainDoc, doc);
}

Error SystemConfUseCase::SaveMovieSet(const Ctx& ctx, const settings::MovieSetting& doc) const {
  if (Error err = SaveConf(ctx, kGetMovieConf, settings::kMovieDoc, doc)) return err;
  // Reached only once the row is written, so a failed save leaves the addresses in memory
  // unchanged.
  platform_->SetDoubanUrlsFromMovieSet(doc.interface_type, doc.douban_movie_addr,
                                       doc.douban_person_addr, doc.douban_cover_addr);
  return {};
}

Error SystemConfUseCase::SaveBlankConf(const Ctx& ctx, const settings::BlankSetting& doc) const {
  return SaveConf(ctx, kBlankConf, settings::kBlankDoc, doc);
}

Error SystemConfUseCase::SaveBaseConf(const Ctx& ctx, const settings::BaseSetting& doc) const {
  if (Error err = SaveConf(ctx, kBaseConf, settings::kBaseDoc, doc)) return err;
  platform_->SetCmsStationCheckCode(doc.cms_code);
  return {};
}

Error SystemConfUseCase::SaveCollectVideoConf(const Ctx& ctx,
                                              const settings::CollectVideoSetting& doc) const {
  return SaveConf(ctx, kCollectVideoConf, settings::kCollectVideoDoc, doc);
}

Error SystemConfUseCase::SaveCollectAtlasConf(const Ctx& ctx,
                                              const settings::CollectContentSetting& doc) const {
  return SaveConf(ctx, kCollectAtlasConf, settings::kCollectAtlasDoc, doc);
}

Error SystemConfUseCase::SaveCollectArticleConf(const Ctx& ctx,
                                                const settings::CollectContentSetting& doc) const {
  return SaveConf(ctx, kCollectArticleConf, settings::kCollectArticleDoc, doc);
}

Error SystemConfUseCase::SaveCollectPersonConf(const Ctx& ctx,
                                               const settings::CollectPersonSetting& doc) const {
  return SaveConf(ctx, kCollectPersonConf, settings::kCollectPersonDoc, doc);
}

Error SystemConfUseCase::SavePreferencesSet(const Ctx& ctx,
                                            const settings::PreferencesSetting& doc) const {
  return SaveConf(ctx, kPreferencesConf, settings::kPreferencesDoc, doc);
}

Error SystemConfUseCase::DeleteConf(const Ctx& ctx, int32_t kind) const {
  if (sys_repo_->DeleteSystemConf(ctx, {.config_type = kind})) {
    return xerror::DbOperationErr.Error();
  }
  // The code in memory goes with its row, and is reset only after the delete has succeeded.
  if (kind == kBaseConf) platform_->SetCmsStationCheckCode("");
  return {};
}

// Reads one kind's document. No row gives the defaults; a text that fails to decode gives an
// error, not the defaults. The bad argument picks the treatment: kSystemErr returns the system
// error without a log line, kLoggedSystemErr logs first, and kLoggedDecoderErr logs and returns
// the decoder's error as it is.
template <class Doc>
Result<Doc> SystemConfUseCase::ReadConf(const Ctx& ctx, int32_t kind,
                                        const settings::DocShape<Doc>& shape, BadDoc bad,
                                        Doc defaults) const {
  auto row = sys_repo_->GetSystemConf(ctx, {.config_type = kind});
  // Any failed read counts, not just a missing row, and nothing is logged here.
  if (!row.ok()) return defaults;
  // Decoding starts from a fresh document and not from the defaults: a stored video document
  // without random_play does not get {1000, 3000}.
  Doc doc;
  if (Error err = settings::DecodeDoc(row->value, shape, &doc)) {
    if (bad != BadDoc::kSystemErr) lr::log::Warn(ctx, "msg", "json.Unmarshal", "err", err);
    if (bad == BadDoc::kLoggedDecoderErr) return err;
    return xerror::SystemErr.Error();
  }
  return doc;
}

Result<settings::ImageSetting> SystemConfUseCase::GetImageSet(const Ctx& ctx) const {
  return ReadConf(ctx, kImageConf, settings::kImageDoc, BadDoc::kLoggedSystemErr, ImageDefaults());
}

Result<settings::ImageDomainSetting> SystemConfUseCase::GetImageDomainConf(const Ctx& ctx) const {
  return ReadConf(ctx, kImageDomainConf, settings::kImageDomainDoc, BadDoc::kLoggedSystemErr,
                  settings::ImageDomainSetting());
}

Result<settings::MovieSetting> SystemConfUseCase::GetMovieSet(const Ctx& ctx) const {
  return ReadConf(ctx, kGetMovieConf, settings::kMovieDoc, BadDoc::kLoggedSystemErr,
                  settings::MovieSetting());
}

Result<settings::BlankSetting> SystemConfUseCase::GetSetBlankConf(const Ctx& ctx) const {
  // The one reader that lets the decoder's own error through to its caller.
  return ReadConf(ctx, kBlankConf, settings::kBlankDoc, BadDoc::kLoggedDecoderErr,
                  settings::BlankSetting());
}

Result<settings::BaseSetting> SystemConfUseCase::GetBaseConf(const Ctx& ctx) const {
  return ReadConf(ctx, kBaseConf, settings::kBaseDoc, BadDoc::kSystemErr, settings::BaseSetting());
}

Result<settings::CollectVideoSetting> SystemConfUseCase::GetCollectVideoConf(const Ctx& ctx) const {
  return ReadConf(ctx, kCollectVideoConf, settings::kCollectVideoDoc, BadDoc::kSystemErr,
                  CollectVideoDefaults());
}

Result<settings::CollectContentSetting> SystemConfUseCase::GetCollectAtlasConf(
    const Ctx& ctx) const {
  return ReadConf(ctx, kCollectAtlasConf, settings::kCollectAtlasDoc, BadDoc::kLoggedSystemErr,
                  CollectContentDefaults());
}

Result<settings::CollectContentSetting> SystemConfUseCase::GetCollectArticleConf(
    const Ctx& ctx) const {
  return ReadConf(ctx, kCollectArticleConf, settings::kCollectArticleDoc, BadDoc::kSystemErr,
                  CollectContentDefaults());
}

Result<settings::CollectPersonSetting> SystemConfUseCase::GetCollectPersonConf(
    const Ctx& ctx) const {
  return ReadConf(ctx, kCollectPersonConf, settings::kCollectPersonDoc, BadDoc::kSystemErr,
                  CollectPersonDefaults());
}

Result<settings::PreferencesSetting> SystemConfUseCase::GetPreferencesSet(const Ctx& ctx) const {
  return ReadConf(ctx, kPreferencesConf, settings::kPreferencesDoc, BadDoc::kLoggedSystemErr,
                  settings::PreferencesSetting());
}

// Inserts under a drawn id. The row is taken by value because each try writes a new id into it.
Error SystemConfUseCase::InsertConf(const Ctx& ctx, model::SystemConfig row) const {
  // Each try in a savepoint of its own, so a clash leaves a surrounding transaction usable.
  return util::WithDrawnIds([&](const auto& draw) {
    row.id = draw();
    // The insert takes c, the savepoint's context; with ctx it would run outside the savepoint,
    // and a clash could spoil the surrounding transaction.
    return tx_->ExecTx(ctx, [&](const Ctx& c) { return sys_repo_->AddSystemConf(c, row); });
  });
}

// ---- custom sets
// ---------------------------------------------------------------------------------

Result<std::vector<repo::CustomSet>> SystemConfUseCase::CustomSets(const Ctx& ctx) const {
  auto rows = sys_repo_->ListSystemConf(ctx, {.config_type = kCustomConf});
  if (!rows.ok()) return xerror::DbOperationErr.Error();
  std::vector<repo::CustomSet> sets;
  sets.reserve(rows->size());
  for (const auto& row : *rows) {
    auto set = ReadCustomSet(row);
    if (!set.ok()) {
      lr::log::Warn(ctx, "msg", "json.Unmarshal", "err", set.error());
      // One unreadable document costs only its own set, not the whole list. GetCustomSet, asked
      // for that row alone, fails instead.
      continue;
    }
    sets.push_back(std::move(*set));
  }
  return sets;
}

// Meant to run inside the caller's transaction after LockCustomSets; without the lock two saves
// could each see no enabled set and both go on. It loads the custom sets and stops at the first
// enabled one that is not except_id.
Error SystemConfUseCase::CheckNoOtherEnabled(const Ctx& ctx, int64_t except_id) const {
  auto sets = CustomSets(ctx);
  if (!sets.ok()) return sets.TakeError();
  for (const auto& s : *sets) {
    // The set being updated may be enabled already: with sets 5 and 7, only 5 enabled, saving 5 as
    // enabled passes and saving 7 as enabled is refused.
    if (s.id != except_id && s.status == constant::kStatusEnabled) {
      return xerror::RequestErr.ErrWithMsg("已存在启用的自定义配置");
    }
  }
  return {};
}

// A set that is not enabled cannot break the rule of one enabled set, so it is inserted directly;
// an enabled one takes the lock, the check and the insert in one transaction.
Error SystemConfUseCase::AddCustomSet(const Ctx& ctx, const repo::CustomSet& set) const {
  auto text = Encoded(ctx, settings::kCustomSetAddDoc, set);
  if (!text.ok()) return text.TakeError();
  // Custom-set rows carry no kind name.
  model::SystemConfig row;
  row.config_type = kCustomConf;
  row.value = std::move(*text);
  row.created_at = util::NowUnix();
  if (set.status != constant::kStatusEnabled) {
    if (InsertConf(ctx, std::move(row))) return xerror::DbOperationErr.Error();
    return {};
  }
  return Replied(tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (sys_repo_->LockCustomSets(tx)) return xerror::DbOperationErr.Error();
    // 0 since the new row has no id yet to leave out.
    if (Error err = CheckNoOtherEnabled(tx, 0)) return err;
    // InsertConf gets tx, so its savepoints lie within this transaction.
    if (InsertConf(tx, row)) return xerror::DbOperationErr.Error();
    return {};
  }));
}

// Reads the row first, so an id that is unknown or belongs to another kind ends as not found
// before anything is written. The write step is shared by both paths below, which differ in the
// context it runs on.
Error SystemConfUseCase::UpdateCustomSet(const Ctx& ctx, const repo::CustomSet& set) const {
  auto row = sys_repo_->GetSystemConf(ctx, {.id = set.id, .config_type = kCustomConf});
  if (!row.ok()) return xerror::ResourceNotFound.Error();
  auto write = [&](const Ctx& at) -> Error {
    auto text = Encoded(at, settings::kCustomSetDoc, set);
    if (!text.ok()) return text.TakeError();
    // Changes the row read above; its id and created_at stay the stored ones, whatever the set
    // carries.
    row->value = std::move(*text);
    row->updated_at = util::NowUnix();
    if (sys_repo_->UpdateSystemConf(at, *row)) return xerror::DbOperationErr.Error();
    return {};
  };
  // Switching a set off, or saving one that stays off, needs no lock.
  if (set.status != constant::kStatusEnabled) return write(ctx);
  return Replied(tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // The lock comes before the check, or another save could enable a set between the check and
    // the write.
    if (sys_repo_->LockCustomSets(tx)) return xerror::DbOperationErr.Error();
    if (Error err = CheckNoOtherEnabled(tx, row->id)) return err;
    return write(tx);
  }));
}

Error SystemConfUseCase::DeleteCustomSet(const Ctx& ctx, int64_t id) const {
  // Only custom-set rows: an identifier of another kind's row deletes nothing.
  if (sys_repo_->DeleteSystemConf(ctx, {.id = id, .config_type = kCustomConf})) {
    return xerror::DbOperationErr.Error();
  }
  return {};
}

Result<std::vector<repo::CustomSet>> SystemConfUseCase::ListCustomSet(const Ctx& ctx) const {
  return CustomSets(ctx);
}

// A missing row and any other failed read both come back as not found; a row that is there but
// does not decode is a system error.
Result<repo::CustomSet> SystemConfUseCase::GetCustomSet(const Ctx& ctx, int64_t id) const {
  auto row = sys_repo_->GetSystemConf(ctx, {.id = id, .config_type = kCustomConf});
  if (!row.ok()) return xerror::ResourceNotFound.Error();
  auto set = ReadCustomSet(*row);
  if (!set.ok()) {
    lr::log::Warn(ctx, "msg", "json.Unmarshal", "err", set.error());
    return xerror::SystemErr.Error();
  }
  return set;
}

}  // namespace lr::biz
