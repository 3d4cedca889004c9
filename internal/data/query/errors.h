// The failures the query layer itself produces. Callers compare them with the Is... tests.
#pragma once

#include "common/base/error.h"

namespace lr::query {

// "record not found": only the single-row reads answer it.
const Error& ErrRecordNotFound();
bool IsRecordNotFound(const Error& err);

// "WHERE conditions required": an update or delete with no condition of its own.
const Error& ErrMissingWhereClause();
// "empty slice found": a batch insert with a batch size below 1.
const Error& ErrEmptySlice();
// "empty condition": a join given no join condition.
inline constexpr const char* kEmptyCondition = "empty condition";

}  // namespace lr::query
