#include "internal/data/query/mysql_renderer.h"

namespace lr::query {

namespace {

// True when the node's value is an integer on every engine.
bool Integral(const Node& n) {
  switch (n.kind) {
    case Node::Kind::kValue:
      return std::holds_alternative<int64_t>(n.value);
    case Node::Kind::kColumn:
      return n.column.column && n.column.column->type != model::ValueType::kText;
    case Node::Kind::kBinary:
      return (n.op == Op::kAdd || n.op == Op::kSub || n.op == Op::kMul || n.op == Op::kDiv) &&
             Integral(*n.children[0]) && Integral(*n.children[1]);
    default:
      return false;
  }
}

}  // namespace

void MySqlRenderer::Ident(std::string& out, std::string_view name) const {
  out += '`';
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
}

void MySqlRenderer::LimitOffset(Sql& out, const std::optional<int64_t>& limit,
                                const std::optional<int64_t>& offset) const {
  if (!limit && !offset) return;
  // MySQL reads OFFSET only after a LIMIT and has no "no limit" value but the largest one.
  if (limit) {
    out.text += " LIMIT ?";
    out.args.emplace_back(*limit);
  } else {
    out.text += " LIMIT 18446744073709551615";
  }
  if (offset) {
    out.text += " OFFSET ?";
    out.args.emplace_back(*offset);
  }
}

void MySqlRenderer::Conflict(Sql& out, const Scope& sc, const InsertRows& rows,
                             const OnConflict& c) const {
  out.text += " ON DUPLICATE KEY UPDATE ";
  const std::vector<const model::Column*> excluded = FromRefusedRow(rows, c);
  if (c.do_nothing || (excluded.empty() && c.assignments.empty())) {
    // Skipping the row: assign a column of the stored row to itself.
    const model::Column* keep = nullptr;
    const int key = sc.st->table ? sc.st->table->PrimaryKeyColumn() : -1;
    if (key >= 0) {
      keep = &sc.st->table->columns[static_cast<size_t>(key)];
    } else if (!c.columns.empty()) {
      keep = c.columns.front().column;
    } else if (!rows.columns.empty()) {
      keep = rows.columns.front();
    }
    if (keep) {
      Ident(out.text, keep->name);
      out.text += " = ";
      Ident(out.text, keep->name);
    }
    return;
  }
  bool first = true;
  for (const auto* col : excluded) {
    if (!first) out.text += ", ";
    first = false;
    Ident(out.text, col->name);
    out.text += " = ";
    Excluded(out.text, *col);
  }
  for (const auto& a : c.assignments) {
    if (!first) out.text += ", ";
    first = false;
    Ident(out.text, a.column.column->name);
    out.text += " = ";
    Expr(out, a.value, sc);
  }
}

void MySqlRenderer::Excluded(std::string& out, const model::Column& column) const {
  out += "VALUES(";
  Ident(out, column.name);
  out += ')';
}

const char* MySqlRenderer::Operator(const Node& n) const {
  // "/" of two integers gives a decimal here, rounded when stored; elsewhere it truncates.
  if (n.op == Op::kDiv && Integral(*n.children[0]) && Integral(*n.children[1])) return " DIV ";
  return Renderer::Operator(n);
}

void MySqlRenderer::LikeEscape(std::string& out) const {
  // A backslash is an escape inside MySQL string literals too: '\\' is one backslash.
  out += " ESCAPE '\\\\'";
}

void MySqlRenderer::LongIntList(Sql& out, const Node& n, const std::string& json,
                                const Scope& sc) const {
  Operand(out, n.children[0], sc);
  out.text += n.op == Op::kNotIn ? " NOT IN " : " IN ";
  // The derived table is made once, with a key: MariaDB runs an update's IN sub-query again for
  // every row, and would read the whole list each time.
  out.text +=
      "(SELECT `lr_ids`.`v` FROM (SELECT DISTINCT `lr_list`.`v` FROM JSON_TABLE(?, '$[*]' COLUMNS "
      "(`v` BIGINT PATH '$')) AS `lr_list`) AS `lr_ids`)";
  out.args.emplace_back(json);
}

}  // namespace lr::query
