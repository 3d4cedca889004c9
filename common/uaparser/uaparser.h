// The process's User-Agent parser: built once at start-up from the expression file, then shared
// by every request.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/base/error.h"
#include "common/uaparser/parser.h"

namespace lr::uaparser {

// The summary of a User-Agent text: browser and system with their versions, and the device.
struct Info {
  std::string browser;
  std::string system;
  std::string device;
};

// Loads the expression file and installs it. The entry point stops start-up when this fails.
Error Init(const std::string& path);

// Installs an already built parser (tests, tools); nullptr removes it.
void Install(std::shared_ptr<const Parser> parser);
std::shared_ptr<const Parser> Installed();

// "Family major.minor.patch" for the browser, the same with a fourth part for the system, and
// the device family; what is not recognised reads "Other". Without an installed parser nothing
// is recognised.
Info QueryInfo(std::string_view user_agent);

// The summary of an already parsed client.
Info Summarise(const Client& client);

}  // namespace lr::uaparser
