// The station check code and the film-data settings read from the settings table where they are
// used: several processes share the table, and a save at one of them holds at every other.
#pragma once

#include <memory>

#include "internal/global/platform_state.h"
#include "internal/repo/system_config_repo.h"

namespace lr::applog {
class Logger;
}

namespace lr::global {

// Points the state's stored values at the settings table. A missing row reads as the empty
// document; a document that does not decode gives what was decoded of it (and an error line);
// a failed read leaves the state's own value in use.
void ReadStoredSettings(PlatformState& state,
                        std::shared_ptr<const repo::SystemConfigRepo> settings,
                        std::shared_ptr<applog::Logger> log);

}  // namespace lr::global
