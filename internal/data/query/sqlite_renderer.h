// SQLite: double-quoted identifiers, LIMIT -1 for an offset without a limit, ON CONFLICT and
// RETURNING (3.35 and later).
#pragma once

#include "internal/data/query/renderer.h"

namespace lr::query {

class SqliteRenderer final : public Renderer {
 public:
  bool SupportsReturning() const override { return true; }
  // SQLite's default SQLITE_MAX_VARIABLE_NUMBER since 3.32; a build may allow more (Debian's
  // takes 250,000), none we link allows fewer.
  size_t MaxBoundValues() const override { return 32766; }

 protected:
  void Ident(std::string& out, std::string_view name) const override;
  void LimitOffset(Sql& out, const std::optional<int64_t>& limit,
                   const std::optional<int64_t>& offset) const override;
  // NOT INDEXED still lets the rowid be used, so the joined tables come first in the plan;
  // INDEXED BY an index that starts with the key does the same through that index.
  void KeyOnly(std::string& out, const char* index) const override;
  // SQLite's own LIKE refuses a pattern over 50,000 bytes and backtracks over a long one; its
  // stand-in matches the same way in linear time.
  void LikeMatch(Sql& out, const NodePtr& lhs, bool negated, const std::string& pattern,
                 bool guarded, const Scope& sc) const override;
  // Characters (SQLite's length() of a text).
  const char* LengthFunction() const override { return "length"; }
  // The list's members come from json_each over the bound array.
  void LongIntList(Sql& out, const Node& n, const std::string& json,
                   const Scope& sc) const override;
  // The write transaction (BEGIN IMMEDIATE) already holds the database's one write lock.
  void LockRows(std::string&) const override {}
};

}  // namespace lr::query
