#pragma once

#include "common/base/error.h"

namespace lr::util {

// True for a unique-index violation on any engine: the driver's category, or a plain failure
// carrying SQLite's "UNIQUE constraint failed". False for no failure.
bool IsUniqueErr(const lr::Error& err);

// True for a unique violation that MariaDB or MySQL reports on the primary key: they name it
// last, "for key 'PRIMARY'" (MySQL 8: 'table.PRIMARY'). False on the other engines, whose words
// name the constraint or columns.
bool IsPrimaryKeyClash(const lr::Error& err);

}  // namespace lr::util
