// A small SQLite database with what a dump must handle: a CREATE text over several lines, an
// index of its own and one made for a UNIQUE constraint, an AUTOINCREMENT table (so
// sqlite_sequence), quotes in values and in table and column names, a keyword as a table name,
// NULL, a real and a blob, an empty table, and a table nobody asks for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/db/handle.h"

namespace lr::testing {

// The tables of the fixture a dump is asked for, with a missing name and a repeated one.
const std::vector<std::string>& FixtureRequest();

// Creates and fills the fixture's tables; fails the test on any error.
void CreateFixture(db::Handle& db);

// Every row of the requested tables, sqlite_sequence and the untouched table, and the stored
// CREATE text of every table and index, each as one text.
std::vector<std::string> Snapshot(db::Handle& db);

// Runs statements one by one; fails the test on any error.
void ExecAll(db::Handle& db, const std::vector<std::string>& statements);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace lr::testing
