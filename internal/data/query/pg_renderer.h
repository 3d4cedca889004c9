// PostgreSQL: double-quoted identifiers, ON CONFLICT with EXCLUDED, and RETURNING for the keys
// of inserted rows (a sequence hands out values to concurrent inserts interleaved, so the last
// key of a statement does not tell the others).
#pragma once

#include "internal/data/query/renderer.h"

namespace lr::query {

class PgRenderer final : public Renderer {
 public:
  bool SupportsReturning() const override { return true; }
  InsertedKeys KeysOfInsert() const override { return InsertedKeys::kReturning; }
  // An identity key's sequence does not move for keys given by the rows; it is set past them.
  std::optional<Sql> NumberKeysPast(const Statement& st, const model::Column& key,
                                    int64_t max_key) const override;

 protected:
  void Ident(std::string& out, std::string_view name) const override;
  void Conflict(Sql& out, const Scope& sc, const InsertRows& rows,
                const OnConflict& c) const override;
  void Excluded(std::string& out, const model::Column& column) const override;
  void NumberedKey(Sql& out) const override { out.text += "DEFAULT"; }
  // = ANY over the list bound as one bigint[].
  void LongIntList(Sql& out, const Node& n, const std::string& json,
                   const Scope& sc) const override;
};

}  // namespace lr::query
