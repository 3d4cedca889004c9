// The lease in the database engine's own lock: a session advisory lock on PostgreSQL, a named
// lock on MySQL and MariaDB, held on one connection kept out of the pool for as long as the
// lease is held, so the engine frees it the moment the holder's connection ends. On SQLite (one
// process to a file) the process always holds it.
#pragma once

#include <memory>
#include <string>

#include "internal/data/data.h"
#include "internal/repo/lease.h"

namespace lr::data {

// name: short letters and underscores; PostgreSQL scopes it to the database, MySQL to the
// server, so the database's name is joined to it there.
std::shared_ptr<repo::Lease> NewLease(std::shared_ptr<const Data> data, std::string name);

}  // namespace lr::data
