#include "internal/data/query/sqlite_renderer.h"

#include "common/db/sqlite_long_like.h"

namespace lr::query {

namespace {

// Whether a full-text trigram index may answer the pattern: it has a run of three characters
// between wildcards, and no run of three bytes or more is shorter than three characters (the
// linked SQLite measures a run in bytes, and a run of two CJK characters then matches no row).
// A backslash escapes here, so such a pattern is never handed over either.
bool TrigramAnswers(std::string_view pattern) {
  bool some = false;
  size_t bytes = 0, chars = 0;
  auto end_run = [&] {
    if (bytes >= 3 && chars < 3) return false;
    if (chars >= 3) some = true;
    bytes = chars = 0;
    return true;
  };
  for (char c : pattern) {
    if (c == '\\') return false;
    if (c == '%' || c == '_') {
      if (!end_run()) return false;
      continue;
    }
    ++bytes;
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  }
  return end_run() && some;
}

}  // namespace

void SqliteRenderer::Ident(std::string& out, std::string_view name) const {
  out += '"';
  if (name.find('"') == std::string_view::npos) {
    out.append(name);
  } else {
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
    if (!TrigramAnswers(pattern)) {
      Renderer::LikeMatch(out, lhs, negated, pattern, guarded, sc);
      return;
    }
    // Without a backslash the ESCAPE clause changes nothing, and only a two-argument LIKE
    // reaches a full-text table's trigram index; every other pattern keeps the clause, and a
    // full-text table tests it by SQLite's own LIKE over its narrow rows.
    Operand(out, lhs, sc);
    out.text += negated ? " NOT LIKE ?" : " LIKE ?";
    out.args.emplace_back(pattern);
    return;
  }
  if (negated) out.text += "NOT ";
  out.text += db::kSqliteLongLike;
  out.text += '(';
  Expr(out, lhs, sc);
  out.text += ", ?)";
  out.args.emplace_back(pattern);
}

void SqliteRenderer::LongIntList(Sql& out, const Node& n, const std::string& json,
                                 const Scope& sc) const {
  Operand(out, n.children[0], sc);
  out.text += n.op == Op::kNotIn ? " NOT IN " : " IN ";
  out.text += "(SELECT value FROM json_each(?))";
  out.args.emplace_back(json);
}

}  // namespace lr::query
