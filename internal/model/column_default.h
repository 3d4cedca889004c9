// A column's declared default as a value, for the insert rule that writes the default in place
// of a zero field.
#pragma once

#include "common/base/result.h"
#include "common/db/value.h"
#include "internal/model/schema.h"

namespace lr::model {

// Null when the column declares no default. A quoted default gives its text, any other an
// integer; a declaration that is neither fails.
Result<db::Value> DefaultValue(const Column& column);

}  // namespace lr::model
