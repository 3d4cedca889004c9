// Creates or extends tables so that the database holds every described table, column and index.
// A missing table is created with its indexes; an existing table gets the columns and indexes
// it lacks. Nothing is dropped or changed, so running it again does nothing.
#pragma once

#include <span>

#include "common/base/error.h"
#include "common/db/driver.h"
#include "internal/model/schema.h"

namespace lr::migrate {

// Tables are handled in the given order, each in a write transaction of its own (on MySQL,
// whose DDL commits at once, by a single statement): a table is either brought up to date as
// a whole or left as it was. Run it outside any transaction.
Error Migrate(db::Conn& conn, db::Dialect dialect, std::span<const model::TableInfo* const> tables);

}  // namespace lr::migrate
