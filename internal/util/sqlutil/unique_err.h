#pragma once

#include "common/base/error.h"

namespace lr::util {

// True for a unique-index violation on any engine: the driver's category, or a plain failure
// carrying SQLite's "UNIQUE constraint failed". False for no failure.
bool IsUniqueErr(const lr::Error& err);

}  // namespace lr::util
