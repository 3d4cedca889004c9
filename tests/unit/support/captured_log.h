// The operations log of a test process, captured in memory for the data-layer fixtures.
#pragma once

#include <string>

namespace lr::testing {

// Points the operations log at log_path and keeps every console line; forgets earlier ones.
// Returns false when the log cannot be set up.
bool CaptureOperationsLog(const std::string& log_path);

// True when a line captured since the last CaptureOperationsLog holds the fragment.
bool OperationsLogHas(const std::string& fragment);
// How many such lines there are.
int OperationsLogCount(const std::string& fragment);

}  // namespace lr::testing
