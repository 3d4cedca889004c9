// What every start does to the two databases after opening them: bring the tables up to date,
// seed the super admin and the advertising positions, and register the main tables in the
// backup catalogue. Each step is idempotent, so a restart adds nothing.
#pragma once

#include <span>
#include <string_view>

#include "common/base/error.h"
#include "common/db/handle.h"
#include "internal/model/schema.h"

namespace lr::data {

// Creates or extends the tables in the given order on one connection of the handle.
Error MigrateTables(db::Handle& handle, std::span<const model::TableInfo* const> tables);

// Remakes the keyword rows of the searched main tables where a restore (which makes its tables
// anew, dropping their triggers) or a hand left them incomplete; otherwise changes nothing.
Error EnsureKeywordIndex(db::Handle& handle);

// The super admin "admin" when no live account of that name exists (its password is the MD5 of
// admin_password), and the fourteen advertising positions when no live position exists.
Error InitDBData(db::Handle& db, std::string_view admin_password);

// The catalogue's two tables, and one row per main table but the token table that is not
// listed yet.
Error BackDBInit(db::Handle& back_db);

}  // namespace lr::data
