/*
 * Holds the query layer's fixed errors as function-local statics, each built on first use and
 * handed out by reference.
 */
#include "internal/data/query/errors.h"

namespace lr::query {

const Error& ErrRecordNotFound() {
  static const Error err = Error::Plain("record not found", ErrCategory::kNotFound);
  return err;
}

bool IsRecordNotFound(const Error& err) {
  // Category and text must both match, so a not-found error with another message does not count.
  return err && err.category() == ErrCategory::kNotFound &&
         err.message() == ErrRecordNotFound().message();
}

const Error& ErrMissingWhereClause() {
  static const Error err = Error::Plain("WHERE conditions required");
  return err;
}

const Error& ErrEmptySlice() {
  static const Error err = Error::Plain("empty slice found");
  return err;
}

}  // namespace lr::query
