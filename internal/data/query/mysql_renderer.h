// MySQL and MariaDB: back-quoted identifiers, the largest unsigned count as the limit of an
// offset without one, ON DUPLICATE KEY UPDATE for conflicts, DIV for integer division, and no
// RETURNING: the key of the first inserted row comes back as last_insert_id.
//
// ON DUPLICATE KEY UPDATE reacts to a clash on any unique key; the conflict target names none.
// A row to be skipped on a clash keeps its stored key (pk = pk) rather than using INSERT
// IGNORE, which would also turn other failures (bad values, NOT NULL) into warnings.
#pragma once

#include "internal/data/query/renderer.h"

namespace lr::query {

class MySqlRenderer final : public Renderer {
 public:
  bool SupportsReturning() const override { return false; }
  InsertedKeys KeysOfInsert() const override { return InsertedKeys::kFirstId; }

 protected:
  void Ident(std::string& out, std::string_view name) const override;
  void LimitOffset(Sql& out, const std::optional<int64_t>& limit,
                   const std::optional<int64_t>& offset) const override;
  void Conflict(Sql& out, const Scope& sc, const InsertRows& rows,
                const OnConflict& c) const override;
  void Excluded(std::string& out, const model::Column& column) const override;
  const char* Operator(const Node& n) const override;
  void LikeEscape(std::string& out) const override;
  // The list's members come from JSON_TABLE over the bound array, made once per statement.
  void LongIntList(Sql& out, const Node& n, const std::string& json,
                   const Scope& sc) const override;
};

}  // namespace lr::query
