// The harvests this process runs that keep a source or a task at 3. Each such row records this
// process's holder name and when its hold lapses; while a run goes on the use case renews the
// hold, so a row whose holder died is known by its lapsed hold and can be released.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lr::biz {

class HarvestHolds final : public std::enable_shared_from_this<HarvestHolds> {
 public:
  // The holder name: host, process id and a random part, so no two processes share one.
  HarvestHolds();

  const std::string& Holder() const { return holder_; }

  // Held until the returned value goes.
  std::shared_ptr<void> HoldSource(int64_t id);
  std::shared_ptr<void> HoldTask(int64_t id);

  std::vector<int64_t> Sources() const;
  std::vector<int64_t> Tasks() const;

 private:
  std::shared_ptr<void> Hold(std::multiset<int64_t>* ids, int64_t id);

  const std::string holder_;
  mutable std::mutex mu_;
  std::multiset<int64_t> sources_;  // guarded by mu_
  std::multiset<int64_t> tasks_;    // guarded by mu_
};

}  // namespace lr::biz
