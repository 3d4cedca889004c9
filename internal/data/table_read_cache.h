// Values read from one table outside any transaction, kept until the table next changes
// (db::TableVersions): a value asked for again costs no statement while the table stays as it
// was. Without the table's change count (a server engine, which other processes write to as
// well) nothing is kept and every lookup reads. A kept value is also read again once it is
// max_age old, so that a change another program writes into the file (by hand, with the
// sqlite3 shell) shows within that time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/base/result.h"
#include "common/db/table_versions.h"

namespace lr::data {

template <class Value>
class TableReadCache {
 public:
  using Clock = std::chrono::steady_clock;

  // At most capacity values; past it the cache starts empty again.
  TableReadCache(std::shared_ptr<const db::TableVersions> versions, std::string_view table,
                 size_t capacity, Clock::duration max_age = std::chrono::seconds(1))
      : versions_(std::move(versions)),
        count_(versions_ ? &versions_->Of(table) : nullptr),
        capacity_(capacity),
        max_age_(max_age) {}

  // The value kept for key, else read()'s (a Result<Value>), kept when it succeeded, keep(value)
  // allows it and the table did not change meanwhile. in_tx: the read belongs to a transaction,
  // which sees its own changes before they are committed, so it reads and keeps nothing.
  template <class Read, class Keep>
  Result<Value> Get(bool in_tx, const std::string& key, Read&& read, Keep&& keep) const {
    if (in_tx || count_ == nullptr) return read();
    // Noted before the read: a change committed after this is counted after it too, so the
    // value is kept only if nothing could have changed it.
    const uint64_t at = count_->load();
    const Clock::time_point now = Clock::now();
    {
      std::shared_lock<std::shared_mutex> lock(mu_);
      if (at_ == at) {
        auto it = values_.find(key);
        if (it != values_.end() && now - it->second.read_at < max_age_) return it->second.value;
      }
    }
    Result<Value> got = read();
    if (got.ok() && keep(*got)) Store(key, *got, at, now);
    return got;
  }

 private:
  struct Kept {
    Value value;
    Clock::time_point read_at;  // when its read began
  };

  void Store(const std::string& key, const Value& value, uint64_t at, Clock::time_point now) const {
    std::unique_lock<std::shared_mutex> lock(mu_);
    if (count_->load() != at) return;  // changed while it was read
    if (at_ != at) {
      values_.clear();
      at_ = at;
    } else if (values_.size() >= capacity_ && values_.find(key) == values_.end()) {
      values_.clear();
    }
    values_.insert_or_assign(key, Kept{value, now});
  }

  const std::shared_ptr<const db::TableVersions> versions_;
  const std::atomic<uint64_t>* const count_;  // lives as long as versions_
  const size_t capacity_;
  const Clock::duration max_age_;
  mutable std::shared_mutex mu_;
  mutable uint64_t at_ = 0;  // the table's count the values were read at; guarded by mu_
  mutable std::unordered_map<std::string, Kept> values_;  // guarded by mu_
};

}  // namespace lr::data
