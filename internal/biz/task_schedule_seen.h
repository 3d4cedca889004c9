// What this process last saw of each collection task's schedule: whether the task was
// registered (read while enabled) and the rule, dates and times it was registered with. Several
// processes share the task table; the periodic resync compares each stored task with this record
// and acts only on what changed since, so a task this process has already dealt with is left as
// the task routes left it; a task read while at 3 is registered once it is back at 1.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "internal/model/collect_task.h"

namespace lr::biz {

struct SeenSchedule {
  bool on = false;  // registered: read at status 1
  std::string key;  // ScheduleKey of the row
};

// The fields a task's scheduler entries are made from.
std::string ScheduleKey(const model::CollectTask& row);

class TaskScheduleSeen final {
 public:
  std::optional<SeenSchedule> Get(int64_t task_id) const;
  void Set(int64_t task_id, SeenSchedule seen);
  void SetRow(const model::CollectTask& row);
  void Forget(int64_t task_id);
  // The ids seen, for dropping those no longer stored.
  std::map<int64_t, SeenSchedule> All() const;

 private:
  mutable std::mutex mu_;
  std::map<int64_t, SeenSchedule> seen_;
};

}  // namespace lr::biz
