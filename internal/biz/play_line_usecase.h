// The play lines: named groups of domain and seed-mark pairs, numbered in creation order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/transactor.h"

namespace lr::biz {

class PlayLineUseCase final {
 public:
  PlayLineUseCase(std::shared_ptr<const repo::Transactor> tx,
                  std::shared_ptr<const repo::SystemConfigRepo> sys_repo);

  // A create takes the next line number; an update changes and adds pairs of the line with
  // cmd.order. Each runs its checks and writes in one transaction under the rule's lock, so two
  // of them, in any server process on the database, never take the same name or number, and a
  // refused update changes nothing.
  Error AddPlayLine(const Ctx& ctx, const repo::PlayLineCmd& cmd) const;
  Error UpdatePlayLine(const Ctx& ctx, const repo::PlayLineCmd& cmd) const;
  // id alone: that pair; line_name alone: the whole line; both: the pair if it has that name.
  Error DeletePlayLine(const Ctx& ctx, int64_t id, const std::string& line_name) const;
  Result<repo::PlayLineInfo> GetPlayLine(const Ctx& ctx, const std::string& line_name) const;
  // One entry per line name, in the order the names first occur.
  Result<std::vector<repo::PlayLineInfo>> GetPlayLineList(const Ctx& ctx) const;

 private:
  Error InsertPlayLines(const Ctx& ctx, std::vector<model::PlayLine> rows) const;

  const std::shared_ptr<const repo::Transactor> tx_;
  const std::shared_ptr<const repo::SystemConfigRepo> sys_repo_;
};

}  // namespace lr::biz
