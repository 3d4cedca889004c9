// Opens one connection for the engine the options name. Each engine's driver sits behind this
// one call, so the pool and the handles above it never know which engine they talk to.
#pragma once

#include <memory>

#include "common/base/result.h"
#include "common/db/driver.h"

namespace lr::db {

Result<std::unique_ptr<Conn>> Connect(const Options& options);

// The engine's name as operators write it in the configuration.
const char* DialectName(Dialect dialect);

}  // namespace lr::db
