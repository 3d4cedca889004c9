// A temporary file with no name: created in $TMPDIR (or /tmp) and unlinked at once, so that
// nothing is left behind whichever way its request ends.
#pragma once

#include <string_view>

#include "common/base/result.h"

namespace lr::http {

// The descriptor (close-on-exec), or why the file could not be made; kind names it in that
// failure ("create <kind> file in <dir>/lumenreel-<kind>-XXXXXX").
Result<int> OpenNamelessFile(std::string_view kind);

}  // namespace lr::http
