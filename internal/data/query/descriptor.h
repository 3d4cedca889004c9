// The column descriptor of one table: its fresh query object over a handle, ALL, and one typed
// column object per column (declared by the table's own header, in field order). Everything
// here follows from the row type's schema; building a descriptor runs nothing and allocates
// nothing (a descriptor is trivially copyable), so a query root of all tables is cheap to build
// for every repository operation.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/data/query/table_do.h"

namespace lr::query {

template <class R, class Self>
class Descriptor {
 public:
  using Do = TableDo<R>;

  explicit Descriptor(Handle handle)
      : Descriptor(handle, Qualifier(Info().name), Qualifier(), Qualifier(Info().name)) {}

  // table_name: the table read and written; qualifier: what columns are qualified by.
  Descriptor(Handle handle, Qualifier table_name, Qualifier alias, Qualifier qualifier)
      : handle_(handle),
        table_name_(table_name),
        alias_(alias),
        qualifier_(qualifier),
        ALL(ColumnRef{qualifier_, &Info(), nullptr}) {}

  // The table's query object for one request context; the descriptor is unchanged.
  Do WithContext(const Ctx& ctx) const { return Do(handle_, statement()).WithContext(ctx); }

  // The table name (from the row type) and the alias (empty unless As gave one).
  std::string_view TableName() const { return table_name_.view(); }
  std::string_view Alias() const { return alias_.view(); }

  // A copy whose query object reads and writes the named table, columns qualified by it. A
  // name that is no identifier is refused when the statement runs.
  Self Table(std::string name) const {
    if (!node::IsIdentifier(name)) return Refused("invalid table name");
    Qualifier q = Qualifier::Intern(name);
    return Self(handle_, q, alias_, q);
  }
  // A copy under an alias, every column qualified by it.
  Self As(std::string alias) const {
    if (!node::IsIdentifier(alias)) return Refused("invalid alias");
    Qualifier q = Qualifier::Intern(alias);
    return Self(handle_, table_name_, q, q);
  }

  // The column named name ("f_price", never the field or JSON name) as a sortable column and
  // true; otherwise a column that any statement refuses, and false.
  std::pair<Field, bool> GetFieldByName(std::string_view name) const {
    int i = Info().Find(name);
    if (i < 0) return {Field::Missing("unknown column"), false};
    return {Field(ColumnRef{qualifier_, &Info(), &Info().columns[static_cast<size_t>(i)]}), true};
  }

  // A copy working on another handle; columns stay as they are.
  Self Clone(Handle handle) const {
    Self copy = static_cast<const Self&>(*this);
    copy.handle_ = handle;
    return copy;
  }
  // Moves this descriptor itself onto another handle (the root does it for each of its own).
  void Rebind(Handle handle) { handle_ = handle; }

  // The statement of the fresh query object: the table and nothing else. Lets a descriptor
  // serve as a join's table or a sub-query.
  Statement statement() const {
    Statement st;
    st.table = &Info();
    st.table_name = table_name_;
    st.alias = alias_;
    if (failure_) st.Fail(failure_);
    return st;
  }

  static const model::TableInfo& Info() { return model::Schema<R>::kTable; }

 protected:
  // Binds column I of the row type; converts only to the column kind of that field.
  template <size_t I>
  struct Slot {
    ColumnRef ref;
    template <class C>
    operator C() const {  // NOLINT: implicit by design
      static_assert(I < std::size(model::Schema<R>::kColumns), "no such column");
      static_assert(C::kKind == model::Schema<R>::kColumns[I].type,
                    "column object kind differs from the row type's field");
      return C(ref);
    }
  };
  template <size_t I>
  Slot<I> Col() const {
    return Slot<I>{ColumnRef{qualifier_, &Info(), &model::Schema<R>::kColumns[I]}};
  }

 private:
  // Static text: the refused name is not repeated.
  Self Refused(const char* text) const {
    Self copy = static_cast<const Self&>(*this);
    copy.failure_ = text;
    return copy;
  }

  Handle handle_;
  Qualifier table_name_;
  Qualifier alias_;
  Qualifier qualifier_;
  const char* failure_ = nullptr;  // a refused Table or As

 public:
  Asterisk ALL;
};

}  // namespace lr::query
