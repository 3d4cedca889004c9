#include "internal/biz/system_conf_usecase.h"

#include <ctime>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include <google/protobuf/descriptor.h>

#include "common/log/log.h"
#include "internal/biz/settings/doc_decoder.h"
#include "internal/biz/settings/doc_encoder.h"
#include "internal/global/platform_state.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::biz {
namespace {

constexpr int32_t kImageConf = system_api::ImageConf;
constexpr int32_t kImageDomainConf = system_api::ImageDomainConf;
constexpr int32_t kGetMovieConf = system_api::GetMovieConf;
constexpr int32_t kCustomConf = system_api::CustomConf;
constexpr int32_t kBlankConf = system_api::BlankConf;
constexpr int32_t kBaseConf = system_api::BaseConf;
constexpr int32_t kCollectVideoConf = system_api::CollectVideoConf;
constexpr int32_t kCollectAtlasConf = system_api::CollectAtlasConf;
constexpr int32_t kCollectArticleConf = system_api::CollectArticleConf;
constexpr int32_t kCollectPersonConf = system_api::CollectPersonConf;
constexpr int32_t kPreferencesConf = system_api::PreferencesConf;

constexpr int32_t kEnabled = 1;

int64_t UnixNow() {
  return static_cast<int64_t>(std::time(nullptr));
}

// The kind's value name in ConfigType; its decimal text for a number without one.
std::string KindName(int32_t kind) {
  const auto* v = system_api::ConfigType_descriptor()->FindValueByNumber(kind);
  return v != nullptr ? std::string(v->name()) : std::to_string(kind);
}

// ---- the defaults of the readers ---------------------------------------------------------------

void ImageDefaults(system_api::ImageSet* d) {
  d->set_volume(10485760);
  for (int t = 0; t <= 4; ++t) d->add_img_type(static_cast<system_api::ImageSet::ImgType>(t));
}

template <class Doc>
void NoDefaults(Doc*) {}

void CollectVideoDefaults(system_api::CollectVideoSet* d) {
  for (int r : {0, 2, 3})
    d->add_put_rule(static_cast<system_api::CollectVideoSet::VideoPutInRule>(r));
  // 0 to 16 exactly: 6 names no rule, and alias and tag are not among them.
  for (int r = 0; r <= 16; ++r) {
    d->add_update_rule(static_cast<system_api::CollectVideoSet::VideoUpdateRule>(r));
  }
  d->add_random_play(1000);
  d->add_random_play(3000);
  d->add_random_score(6.0f);
  d->add_random_score(10.0f);
}

void CollectAtlasDefaults(system_api::CollectAtlasSet* d) {
  d->add_put_rule(system_api::CollectAtlasSet::name);
  d->add_update_rule(system_api::CollectAtlasSet::resource);
  d->add_update_rule(system_api::CollectAtlasSet::cover);
  d->add_random_play(1000);
  d->add_random_play(3000);
}

void CollectArticleDefaults(system_api::CollectArticleSet* d) {
  d->add_put_rule(system_api::CollectArticleSet::name);
  d->add_update_rule(system_api::CollectArticleSet::content);
  d->add_update_rule(system_api::CollectArticleSet::cover);
  d->add_random_play(1000);
  d->add_random_play(3000);
}

void CollectPersonDefaults(system_api::CollectPersonSet* d) {
  d->add_put_rule(system_api::CollectPersonSet::name);
  d->add_update_rule(system_api::CollectPersonSet::person_img);
  d->add_random_views(1000);
  d->add_random_views(3000);
}

// ---- custom sets
// ---------------------------------------------------------------------------------

repo::CustomSet FromDoc(const system_api::UpdateCustomSetReq& doc, const model::SystemConfig& row) {
  return {.id = row.id,
          .title = doc.title(),
          .logo = doc.logo(),
          .icon = doc.icon(),
          .logo_shape = doc.logo_shape(),
          .status = doc.status(),
          .create_at = row.created_at};
}

// The document of an add: the five fields the add request carries.
system_api::AddCustomSetReq AddDoc(const repo::CustomSet& set) {
  system_api::AddCustomSetReq doc;
  doc.set_title(set.title);
  doc.set_logo(set.logo);
  doc.set_icon(set.icon);
  doc.set_logo_shape(set.logo_shape);
  doc.set_status(set.status);
  return doc;
}

// The document of an update: the whole request, id and create_at as sent.
system_api::UpdateCustomSetReq UpdateDoc(const repo::CustomSet& set) {
  system_api::UpdateCustomSetReq doc;
  doc.set_id(set.id);
  doc.set_title(set.title);
  doc.set_logo(set.logo);
  doc.set_icon(set.icon);
  doc.set_logo_shape(set.logo_shape);
  doc.set_status(set.status);
  doc.set_create_at(set.create_at);
  return doc;
}

Result<std::string> Encoded(const Ctx& ctx, const google::protobuf::Message& doc) {
  auto text = settings::EncodeDoc(doc);
  if (!text.ok()) {
    lr::log::Warn(ctx, "msg", "json.Marshal", "err", text.error());
    return xerror::SystemErr.Error();
  }
  return text;
}

// ---- play lines
// ----------------------------------------------------------------------------------

// The checks a create and an update share.
Error CheckPairs(const repo::PlayLineCmd& cmd) {
  if (cmd.domain_seed.empty()) {
    return xerror::RequestParamErr.ErrWithMsg("播放线路域名对应种源标识不能为空");
  }
  std::set<std::string> marks;
  for (const auto& p : cmd.domain_seed) {
    if (!marks.insert(p.seed_mark).second) {
      return xerror::RequestParamErr.ErrWithMsg("同一线路下，种源服务器标识不可重复");
    }
  }
  return {};
}

repo::PlayLineInfo LineOf(const model::PlayLine& row) {
  repo::PlayLineInfo line;
  line.line_name = row.name;
  line.status = row.status;
  line.order = row.order;
  line.remark = row.remark;
  return line;
}

repo::DomainSeed PairOf(const model::PlayLine& row) {
  return {.id = row.id, .domain = row.domain, .seed_mark = row.seed_mark};
}

// What a request answers for a transaction's outcome: the use case's own failures as they are;
// a failure of the transaction itself (begin or commit) as a database failure.
Error Replied(Error err) {
  if (err && err.reason().empty()) return xerror::DbOperationErr.Error();
  return err;
}

}  // namespace

SystemConfUseCase::SystemConfUseCase(std::shared_ptr<const repo::Transactor> tx,
                                     std::shared_ptr<const repo::SystemConfigRepo> sys_repo,
                                     std::shared_ptr<global::PlatformState> platform)
    : tx_(std::move(tx)), sys_repo_(std::move(sys_repo)), platform_(std::move(platform)) {}

// ---- documents
// -----------------------------------------------------------------------------------

Error SystemConfUseCase::SaveConf(const Ctx& ctx, int32_t kind,
                                  const google::protobuf::Message& doc) const {
  auto text = Encoded(ctx, doc);
  if (!text.ok()) return text.TakeError();

  // A failed read counts as no row: the insert is tried.
  auto current = sys_repo_->GetSystemConf(ctx, {.config_type = kind});
  Error err;
  if (current.ok()) {
    model::SystemConfig row = std::move(*current);
    row.value = std::move(*text);
    err = sys_repo_->UpdateSystemConf(ctx, row);
  } else {
    err = InsertConf(ctx, {.name = KindName(kind),
                           .config_type = kind,
                           .value = std::move(*text),
                           .created_at = UnixNow()});
  }
  if (err) return xerror::DbOperationErr.Error();

  if (kind == kGetMovieConf) {
    if (const auto* movie = dynamic_cast<const system_api::GetMovieSetReq*>(&doc)) {
      platform_->SetDoubanUrlsFromMovieSet(movie->interface_type(), movie->douban_movie_addr(),
                                           movie->douban_person_addr(), movie->douban_cover_addr());
    }
  } else if (kind == kBaseConf) {
    if (const auto* base = dynamic_cast<const system_api::BaseConfSet*>(&doc)) {
      platform_->SetCmsStationCheckCode(base->cms_code());
    }
  }
  return {};
}

Error SystemConfUseCase::DeleteConf(const Ctx& ctx, int32_t kind) const {
  if (sys_repo_->DeleteSystemConf(ctx, {.config_type = kind})) {
    return xerror::DbOperationErr.Error();
  }
  if (kind == kBaseConf) platform_->SetCmsStationCheckCode("");
  return {};
}

template <class Doc>
Result<Doc> SystemConfUseCase::ReadConf(const Ctx& ctx, int32_t kind, BadDoc bad,
                                        void (*defaults)(Doc*)) const {
  Doc doc;
  auto row = sys_repo_->GetSystemConf(ctx, {.config_type = kind});
  if (!row.ok()) {
    defaults(&doc);
    return doc;
  }
  if (Error err = settings::DecodeDoc(row->value, &doc)) {
    if (bad != BadDoc::kSystemErr) lr::log::Warn(ctx, "msg", "json.Unmarshal", "err", err);
    if (bad == BadDoc::kLoggedDecoderErr) return err;
    return xerror::SystemErr.Error();
  }
  return doc;
}

Result<system_api::ImageSet> SystemConfUseCase::GetImageSet(const Ctx& ctx) const {
  return ReadConf<system_api::ImageSet>(ctx, kImageConf, BadDoc::kLoggedSystemErr, ImageDefaults);
}

Result<system_api::ImageDomainSet> SystemConfUseCase::GetImageDomainConf(const Ctx& ctx) const {
  return ReadConf<system_api::ImageDomainSet>(ctx, kImageDomainConf, BadDoc::kLoggedSystemErr,
                                              NoDefaults);
}

Result<system_api::GetMovieSetReq> SystemConfUseCase::GetMovieSet(const Ctx& ctx) const {
  return ReadConf<system_api::GetMovieSetReq>(ctx, kGetMovieConf, BadDoc::kLoggedSystemErr,
                                              NoDefaults);
}

Result<system_api::BlankSet> SystemConfUseCase::GetSetBlankConf(const Ctx& ctx) const {
  return ReadConf<system_api::BlankSet>(ctx, kBlankConf, BadDoc::kLoggedDecoderErr, NoDefaults);
}

Result<system_api::BaseConfSet> SystemConfUseCase::GetBaseConf(const Ctx& ctx) const {
  return ReadConf<system_api::BaseConfSet>(ctx, kBaseConf, BadDoc::kSystemErr, NoDefaults);
}

Result<system_api::CollectVideoSet> SystemConfUseCase::GetCollectVideoConf(const Ctx& ctx) const {
  return ReadConf<system_api::CollectVideoSet>(ctx, kCollectVideoConf, BadDoc::kSystemErr,
                                               CollectVideoDefaults);
}

Result<system_api::CollectAtlasSet> SystemConfUseCase::GetCollectAtlasConf(const Ctx& ctx) const {
  return ReadConf<system_api::CollectAtlasSet>(ctx, kCollectAtlasConf, BadDoc::kLoggedSystemErr,
                                               CollectAtlasDefaults);
}

Result<system_api::CollectArticleSet> SystemConfUseCase::GetCollectArticleConf(
    const Ctx& ctx) const {
  return ReadConf<system_api::CollectArticleSet>(ctx, kCollectArticleConf, BadDoc::kSystemErr,
                                                 CollectArticleDefaults);
}

Result<system_api::CollectPersonSet> SystemConfUseCase::GetCollectPersonConf(const Ctx& ctx) const {
  return ReadConf<system_api::CollectPersonSet>(ctx, kCollectPersonConf, BadDoc::kSystemErr,
                                                CollectPersonDefaults);
}

Result<system_api::PreferencesSetReq> SystemConfUseCase::GetPreferencesSet(const Ctx& ctx) const {
  return ReadConf<system_api::PreferencesSetReq>(ctx, kPreferencesConf, BadDoc::kLoggedSystemErr,
                                                 NoDefaults);
}

Error SystemConfUseCase::InsertConf(const Ctx& ctx, model::SystemConfig row) const {
  // Each try in a savepoint of its own, so a clash leaves a surrounding transaction usable.
  return util::WithDrawnIds([&](const auto& draw) {
    row.id = draw();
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
    system_api::UpdateCustomSetReq doc;
    if (Error err = settings::DecodeDoc(row.value, &doc)) {
      lr::log::Warn(ctx, "msg", "json.Unmarshal", "err", err);
      continue;
    }
    sets.push_back(FromDoc(doc, row));
  }
  return sets;
}

Error SystemConfUseCase::CheckNoOtherEnabled(const Ctx& ctx, int64_t except_id) const {
  auto sets = CustomSets(ctx);
  if (!sets.ok()) return sets.TakeError();
  for (const auto& s : *sets) {
    if (s.id != except_id && s.status == kEnabled) {
      return xerror::RequestErr.ErrWithMsg("已存在启用的自定义配置");
    }
  }
  return {};
}

Error SystemConfUseCase::AddCustomSet(const Ctx& ctx, const repo::CustomSet& set) const {
  auto text = Encoded(ctx, AddDoc(set));
  if (!text.ok()) return text.TakeError();
  // Custom-set rows carry no kind name.
  model::SystemConfig row;
  row.config_type = kCustomConf;
  row.value = std::move(*text);
  row.created_at = UnixNow();
  if (set.status != kEnabled) {
    if (InsertConf(ctx, std::move(row))) return xerror::DbOperationErr.Error();
    return {};
  }
  return Replied(tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (sys_repo_->LockCustomSets(tx)) return xerror::DbOperationErr.Error();
    if (Error err = CheckNoOtherEnabled(tx, 0)) return err;
    if (InsertConf(tx, std::move(row))) return xerror::DbOperationErr.Error();
    return {};
  }));
}

Error SystemConfUseCase::UpdateCustomSet(const Ctx& ctx, const repo::CustomSet& set) const {
  auto row = sys_repo_->GetSystemConf(ctx, {.id = set.id, .config_type = kCustomConf});
  if (!row.ok()) return xerror::ResourceNotFound.Error();
  auto write = [&](const Ctx& at) -> Error {
    auto text = Encoded(at, UpdateDoc(set));
    if (!text.ok()) return text.TakeError();
    row->value = std::move(*text);
    row->updated_at = UnixNow();
    if (sys_repo_->UpdateSystemConf(at, *row)) return xerror::DbOperationErr.Error();
    return {};
  };
  if (set.status != kEnabled) return write(ctx);
  return Replied(tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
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

Result<repo::CustomSet> SystemConfUseCase::GetCustomSet(const Ctx& ctx, int64_t id) const {
  auto row = sys_repo_->GetSystemConf(ctx, {.id = id, .config_type = kCustomConf});
  if (!row.ok()) return xerror::ResourceNotFound.Error();
  system_api::UpdateCustomSetReq doc;
  if (Error err = settings::DecodeDoc(row->value, &doc)) {
    lr::log::Warn(ctx, "msg", "json.Unmarshal", "err", err);
    return xerror::SystemErr.Error();
  }
  return FromDoc(doc, *row);
}

// ---- play lines
// ----------------------------------------------------------------------------------

Error SystemConfUseCase::AddPlayLine(const Ctx& ctx, const repo::PlayLineCmd& cmd) const {
  if (Error err = CheckPairs(cmd)) return err;
  return Replied(tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (sys_repo_->LockPlayLines(tx)) return xerror::DbOperationErr.Error();
    // A failed look-up counts as no row.
    if (sys_repo_->GetPlayLine(tx, {.name = cmd.line_name}).ok()) {
      return xerror::RequestParamErr.ErrWithMsg("播放线路名称已存在");
    }
    const int32_t order = sys_repo_->GetPlayLineMaxOrder(tx) + 1;
    std::vector<model::PlayLine> rows;
    rows.reserve(cmd.domain_seed.size());
    for (const auto& p : cmd.domain_seed) {
      rows.push_back({.name = cmd.line_name,
                      .domain = p.domain,
                      .seed_mark = p.seed_mark,
                      .order = order,
                      .status = 1,
                      .remark = cmd.remark});
    }
    if (InsertPlayLines(tx, std::move(rows))) return xerror::DbOperationErr.Error();
    return {};
  }));
}

Error SystemConfUseCase::UpdatePlayLine(const Ctx& ctx, const repo::PlayLineCmd& cmd) const {
  if (Error err = CheckPairs(cmd)) return err;
  return Replied(tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (sys_repo_->LockPlayLines(tx)) return xerror::DbOperationErr.Error();
    auto line = sys_repo_->GetPlayLine(tx, {.id = 0, .name = "", .order = cmd.order});
    if (!line.ok()) return xerror::RequestParamErr.ErrWithMsg("更新播放线路不存在");
    if (cmd.line_name != line->name && sys_repo_->GetPlayLine(tx, {.name = cmd.line_name}).ok()) {
      return xerror::RequestParamErr.ErrWithMsg("播放线路名称已存在");
    }
    for (const auto& p : cmd.domain_seed) {
      // The status is left alone: 0 writes nothing, and a new pair is stored with 1.
      model::PlayLine row{.id = p.id,
                          .name = cmd.line_name,
                          .domain = p.domain,
                          .seed_mark = p.seed_mark,
                          .order = cmd.order,
                          .remark = cmd.remark};
      if (p.id != 0) {
        if (!sys_repo_->GetPlayLine(tx, {.id = p.id, .name = "", .order = 0}).ok()) {
          return xerror::RequestParamErr.ErrWithMsg("更新播放线路域名不存在");
        }
        if (sys_repo_->UpdatePlayLine(tx, row)) return xerror::DbOperationErr.Error();
      } else if (InsertPlayLines(tx, {row})) {
        return xerror::DbOperationErr.Error();
      }
    }
    return {};
  }));
}

Error SystemConfUseCase::DeletePlayLine(const Ctx& ctx, int64_t id,
                                        const std::string& line_name) const {
  if (sys_repo_->DeletePlayLine(ctx, {.id = id, .name = line_name})) {
    return xerror::DbOperationErr.Error();
  }
  return {};
}

Result<repo::PlayLineInfo> SystemConfUseCase::GetPlayLine(const Ctx& ctx,
                                                          const std::string& line_name) const {
  auto rows = sys_repo_->ListPlayLine(ctx, {.name = line_name});
  if (!rows.ok()) return xerror::DbOperationErr.Error();
  if (rows->empty()) return xerror::RequestParamErr.ErrWithMsg("播放线路不存在");
  repo::PlayLineInfo line = LineOf(rows->front());
  line.domain_seed.reserve(rows->size());
  for (const auto& row : *rows) line.domain_seed.push_back(PairOf(row));
  return line;
}

Result<std::vector<repo::PlayLineInfo>> SystemConfUseCase::GetPlayLineList(const Ctx& ctx) const {
  auto rows = sys_repo_->ListPlayLine(ctx, {});
  if (!rows.ok()) return xerror::DbOperationErr.Error();
  std::vector<repo::PlayLineInfo> lines;
  std::unordered_map<std::string, size_t> by_name;
  for (const auto& row : *rows) {
    auto [it, added] = by_name.try_emplace(row.name, lines.size());
    if (added) lines.push_back(LineOf(row));
    lines[it->second].domain_seed.push_back(PairOf(row));
  }
  return lines;
}

Error SystemConfUseCase::InsertPlayLines(const Ctx& ctx, std::vector<model::PlayLine> rows) const {
  return util::WithDrawnIds([&](const auto& draw) {
    for (auto& r : rows) r.id = draw();
    return tx_->ExecTx(ctx, [&](const Ctx& c) { return sys_repo_->AddPlayLine(c, rows); });
  });
}

}  // namespace lr::biz
