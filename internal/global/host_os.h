// The host's operating system as the status report names it: the kernel's system name, the
// distribution and its version, joined by single blanks ("linux debian 12"). A part the host
// does not tell is empty.
#pragma once

#include <string>
#include <string_view>

namespace lr::global {

std::string HostOs();

// The same from given sources: the uname system name and the text of an os-release file.
std::string HostOsFrom(std::string_view sysname, std::string_view os_release);

}  // namespace lr::global
