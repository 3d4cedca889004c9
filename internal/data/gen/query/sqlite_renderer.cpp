/*
 * Supplies the SQLite spelling of the SQL pieces that differ between engines, appending text and
 * bound arguments to the same Sql. Placeholders are positional, so each argument has to be added
 * in the order its question mark appears.
 */
#include "internal/data/gen/query/sqlite_renderer.h"

#include "common/db/sqlite_long_like.h"

namespace lr::query {

void SqliteRenderer::Ident(std::string& out, std::string_view name) const {
  out += '"';
  if (name.find('"') == std::string_view::npos) {
    out.append(name);
  } else {
    // An embedded quote is doubled, so a"b becomes "a""b".
    for (char c : name) {
      if (c == '"') out += '"';
      out += c;
    }
  }
  out += '"';
}

void SqliteRenderer::LimitOffset(Sql& out, const std::optional<int64_t>& limit,
                                 const std::optional<int64_t>& offset) const {
  if (!limit && !offset) return;
  // SQLite reads OFFSET only after a LIMIT; -1 there means no limit.
  out.text += " LIMIT ?";
  // With offset 20 and no limit, the arguments are -1 and then 20.
  out.args.emplace_back(limit ? *limit : int64_t{-1});
  if (offset) {
    out.text += " OFFSET ?";
    out.args.emplace_back(*offset);
  }
}

void SqliteRenderer::KeyOnly(std::string& out, const char* index) const {
  if (!index) {
    out += " NOT INDEXED";
    return;
  }
  out += " INDEXED BY ";
  Ident(out, index);
}

void SqliteRenderer::LikeMatch(Sql& out, const NodePtr& lhs, bool negated,
                               const std::string& pattern, bool guarded, const Scope& sc) const {
  if (!guarded && pattern.size() <= db::kSqliteLikePatternMax) {
    Renderer::LikeMatch(out, lhs, negated, pattern, guarded, sc);
    return;
  }
  if (negated) out.text += "NOT ";
  out.text += db::kSqliteLongLike;
  out.text += '(';
  Expr(out, lhs, sc);
  out.text += ", ?)";
  // Added after Expr, whose own arguments belong to earlier placeholders.
  out.args.emplace_back(pattern);
}

// The whole list travels as one JSON argument, so the statement has one placeholder for it however
// many numbers it holds.
void SqliteRenderer::LongIntList(Sql& out, const Node& n, const std::string& json,
                                 const Scope& sc) const {
  Operand(out, n.children[0], sc);
  out.text += n.op == Op::kNotIn ? " NOT IN " : " IN ";
  out.text += "(SELECT value FROM json_each(?))";
  out.args.emplace_back(json);
}

}  // namespace lr::query
