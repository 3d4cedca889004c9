// The base of the catalogue store suites: the engine fixture plus row seeding through the query
// layer on the main handle.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/db/new_db.h"
#include "internal/data/data.h"
#include "internal/data/query/query.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::cataloguetest {

// The rows of a logged multi-row INSERT ("VALUES (?, ?), (?, ?)"). A long statement is logged
// cut, with its whole length after the cut: the rows are then counted from that length.
inline int InsertTuples(std::string_view line) {
  const size_t first = line.find("(?");
  if (first == std::string_view::npos) return 0;
  const size_t close = line.find(')', first);
  const size_t sql_at = line.find("] ", line.find("[rows:")) + 2;  // after the timing
  const size_t marker = line.find("\u2026(", first);
  if (marker == std::string_view::npos || close == std::string_view::npos) {
    int tuples = 0;
    for (size_t at = first; at != std::string_view::npos; at = line.find("(?", at + 1)) ++tuples;
    return tuples;
  }
  const size_t whole = std::stoul(std::string(line.substr(marker + 4)));
  const size_t tuple = close - first + 1;
  // The statement: its head, the tuples, and ", " between them.
  return static_cast<int>((whole - (first - sql_at) + 2) / (tuple + 2));
}

// Any table's query object, made from its row type alone.
template <class R>
class AnyTable final : public query::Descriptor<R, AnyTable<R>> {
 public:
  using query::Descriptor<R, AnyTable<R>>::Descriptor;
};

class CatalogueFixture : public lr::testing::EngineFixture {
 protected:
  query::Query Q() const { return query::Use(data_->MainDB()); }

  // Inserts the row as given (id and times included) and returns it.
  template <class R>
  R Add(R row) {
    AnyTable<R> table{query::Handle(*data_->MainDB())};
    Error e = table.WithContext(Ctx()).Create(&row);
    EXPECT_FALSE(e) << e.message();
    return row;
  }

  // A data layer over a handle of its own whose statement log hands every statement run on it
  // (SQL text with placeholders) to lines.
  std::shared_ptr<data::Data> Traced(std::vector<std::string>* lines) {
    db::DBConfig config = database_->Config();
    config.log_level = "info";
    config.max_idle_conns = 2;  // a new connection per statement is slow on PostgreSQL
    db::OpenHooks hooks;
    hooks.statement_sink = [lines](std::string_view line) { lines->emplace_back(line); };
    auto handle = db::NewDB(config, hooks);
    EXPECT_TRUE(handle.ok()) << handle.error().message();
    if (!handle.ok()) return nullptr;
    return std::make_shared<data::Data>(*handle, data_->BackDB(), nullptr);
  }

  // The number of rows of table matching where (raw SQL shared by every engine; "?" bound).
  int64_t CountWhere(const std::string& table, const std::string& where,
                     std::vector<db::Value> args = {}) {
    return Int("SELECT COUNT(*) FROM " + table + " WHERE " + where, std::move(args));
  }
};

}  // namespace lr::cataloguetest
