// The process's IPv4 location database: loaded once at start-up, searched by every request.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/base/result.h"
#include "common/ipparser/database.h"
#include "common/ipparser/res.h"

namespace lr::ipparser {

// Loads the file and installs it for Search, writing the open and size lines to the plain
// process log. The entry point stops start-up when this fails.
Error Init(const std::string& path);

// Installs an already loaded database (tests, tools); nullptr removes it.
void Install(std::shared_ptr<const Database> db);
std::shared_ptr<const Database> Installed();

// Searches the installed database; fails when none is installed.
Result<Res> Search(std::string_view ip);

}  // namespace lr::ipparser
