// SQLite: double-quoted identifiers, LIMIT -1 for an offset without a limit, ON CONFLICT and
// RETURNING (3.35 and later).
#pragma once

#include "internal/data/gen/query/renderer.h"

namespace lr::query {

class SqliteRenderer final : public Renderer {
 public:
  bool SupportsReturning() const override { return true; }

 protected:
  void Ident(std::string& out, std::string_view name) const override;
  void LimitOffset(Sql& out, const std::optional<int64_t>& limit,
                   const std::optional<int64_t>& offset) const override;
  // NOT INDEXED still lets the rowid be used, so the joined tables come first in the plan;
  // INDEXED BY an index that starts with the key does the same through that index.
  void KeyOnly(std::string& out, const char* index) const override;
  // SQLite's own LIKE refuses a long pattern; its stand-in matches the same way.
  bool LongLike(Sql& out, const Node& n, const std::string& pattern,
                const Scope& sc) const override;
  // The write transaction (BEGIN IMMEDIATE) already holds the database's one write lock.
  void LockRows(std::string&) const override {}
};

}  // namespace lr::query
