/*
 * Turns a statement, or its failure, into an expression node.
 */
#include "internal/data/query/field.h"

namespace lr::query::detail {

NodePtr SubqueryOf(const Statement& st) {
  if (st.failure) return node::Fail(*st.failure);
  // Copied, so the node can outlive st.
  return node::Subquery(std::make_shared<const Statement>(st));
}

}  // namespace lr::query::detail
