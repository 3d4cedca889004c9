/*
 * Creates, changes, deletes and lists play lines, which are stored as one row per domain and
 * seed-mark pair, with the line's own fields repeated in every row. Writes that add or update
 * check the request first, then open a transaction, take the play-line lock, look for conflicts
 * and only then store rows. Reads go the other way and fold rows of one name back into a single
 * line with its list of pairs. The object holds only its two shared repositories, so calls share
 * no state in memory.
 */
#include "internal/biz/play_line_usecase.h"

#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "internal/biz/tx_outcome.h"
#include "internal/constant/types.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// The checks a create and an update share.
Error CheckPairs(const repo::PlayLineCmd& cmd) {
  // A line exists only through its pair rows, so a request without pairs would leave nothing to
  // store.
  if (cmd.domain_seed.empty()) {
    return xerror::RequestParamErr.ErrWithMsg("播放线路域名对应种源标识不能为空");
  }
  std::set<std::string> marks;
  for (const auto& p : cmd.domain_seed) {
    // insert reports false in second when the mark is already in the set, so marks a, b, a are
    // refused at the third pair.
    if (!marks.insert(p.seed_mark).second) {
      return xerror::RequestParamErr.ErrWithMsg("同一线路下，种源服务器标识不可重复");
    }
  }
  return {};
}

// Takes the fields common to the whole line from one of its rows; domain_seed stays empty for the
// caller to fill.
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

}  // namespace

PlayLineUseCase::PlayLineUseCase(std::shared_ptr<const repo::Transactor> tx,
                                 std::shared_ptr<const repo::SystemConfigRepo> sys_repo)
    : tx_(std::move(tx)), sys_repo_(std::move(sys_repo)) {}

Error PlayLineUseCase::AddPlayLine(const Ctx& ctx, const repo::PlayLineCmd& cmd) const {
  if (Error err = CheckPairs(cmd)) return err;
  return Replied(tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // The lock comes before the name look-up and the highest number, because two creates reading
    // at the same time could otherwise both find the name free and take the same number.
    if (sys_repo_->LockPlayLines(tx)) return xerror::DbOperationErr.Error();
    // A failed look-up counts as no row.
    if (sys_repo_->GetPlayLine(tx, {.name = cmd.line_name}).ok()) {
      return xerror::RequestParamErr.ErrWithMsg("播放线路名称已存在");
    }
    // One number serves all pairs of the new line: with a highest order of 4, three pairs are
    // stored as three rows of order 5.
    const int32_t order = sys_repo_->GetPlayLineMaxOrder(tx) + 1;
    std::vector<model::PlayLine> rows;
    rows.reserve(cmd.domain_seed.size());
    for (const auto& p : cmd.domain_seed) {
      rows.push_back({.name = cmd.line_name,
                      .domain = p.domain,
                      .seed_mark = p.seed_mark,
                      .order = order,
                      .status = constant::kStatusEnabled,
                      .remark = cmd.remark});
    }
    if (InsertPlayLines(tx, std::move(rows))) return xerror::DbOperationErr.Error();
    return {};
  }));
}

Error PlayLineUseCase::UpdatePlayLine(const Ctx& ctx, const repo::PlayLineCmd& cmd) const {
  if (Error err = CheckPairs(cmd)) return err;
  return Replied(tx_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (sys_repo_->LockPlayLines(tx)) return xerror::DbOperationErr.Error();
    // The order number identifies the line, since the name is something this request may change.
    auto line = sys_repo_->GetPlayLine(tx, {.id = 0, .name = "", .order = cmd.order});
    if (!line.ok()) return xerror::RequestParamErr.ErrWithMsg("更新播放线路不存在");
    // The name is looked up only when it changes; otherwise the line would find its own rows and
    // be refused as a duplicate.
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
      // A pair with an id changes its stored row, and a pair with id 0 becomes a new one. An error
      // on a later pair leaves through the transaction, so the pairs written before it do not
      // stay.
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

Error PlayLineUseCase::DeletePlayLine(const Ctx& ctx, int64_t id,
                                      const std::string& line_name) const {
  if (sys_repo_->DeletePlayLine(ctx, {.id = id, .name = line_name})) {
    return xerror::DbOperationErr.Error();
  }
  return {};
}

Result<repo::PlayLineInfo> PlayLineUseCase::GetPlayLine(const Ctx& ctx,
                                                        const std::string& line_name) const {
  auto rows = sys_repo_->ListPlayLine(ctx, {.name = line_name});
  if (!rows.ok()) return xerror::DbOperationErr.Error();
  if (rows->empty()) return xerror::RequestParamErr.ErrWithMsg("播放线路不存在");
  // The front row is read only after the empty check above, and supplies the name, status, order
  // and remark.
  repo::PlayLineInfo line = LineOf(rows->front());
  line.domain_seed.reserve(rows->size());
  for (const auto& row : *rows) line.domain_seed.push_back(PairOf(row));
  return line;
}

Result<std::vector<repo::PlayLineInfo>> PlayLineUseCase::GetPlayLineList(const Ctx& ctx) const {
  auto rows = sys_repo_->ListPlayLine(ctx, {});
  if (!rows.ok()) return xerror::DbOperationErr.Error();
  std::vector<repo::PlayLineInfo> lines;
  // Maps a name to its index in lines, not to a pointer, because push_back may move the elements.
  std::unordered_map<std::string, size_t> by_name;
  for (const auto& row : *rows) {
    auto [it, added] = by_name.try_emplace(row.name, lines.size());
    if (added) lines.push_back(LineOf(row));
    lines[it->second].domain_seed.push_back(PairOf(row));
  }
  return lines;
}

Error PlayLineUseCase::InsertPlayLines(const Ctx& ctx, std::vector<model::PlayLine> rows) const {
  return util::WithDrawnIds([&](const auto& draw) {
    // Ids are drawn inside the callback, so whenever it runs, the rows get fresh ids before they
    // are written.
    for (auto& r : rows) r.id = draw();
    return tx_->ExecTx(ctx, [&](const Ctx& c) { return sys_repo_->AddPlayLine(c, rows); });
  });
}

}  // namespace lr::biz
