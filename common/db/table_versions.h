// Per table of one database, a count of the committed transactions of this process that changed
// it. A reader that notes a table's count before it reads and finds it the same afterwards knows
// that what it read is still what the table holds, as long as the count stays: kept values need
// no statement to stay current. Only where this process is the database's one writer (SQLite);
// the server engines have no such counts, since other processes write there too.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace lr::db {

class TableVersions {
 public:
  // The count of the table named (letter case aside), made on first use; it lives as long as
  // this object.
  const std::atomic<uint64_t>& Of(std::string_view table) const;

  // Counts one change of the table. Called once the change is committed, or the transaction
  // that made it ended otherwise: a reader may see the old rows until then.
  void Bump(std::string_view table);

 private:
  std::atomic<uint64_t>& Slot(std::string_view table) const;

  // A count made on first use is no change of the object.
  mutable std::mutex mu_;
  mutable std::map<std::string, std::atomic<uint64_t>, std::less<>> counts_;  // guarded by mu_
};

}  // namespace lr::db
