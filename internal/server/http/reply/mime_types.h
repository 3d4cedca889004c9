// Content types by file-name extension, and a guess from the first bytes for files without one.
#pragma once

#include <string_view>

namespace lr::http {

// The text from the last "." of the name's last segment ("/" or "\" ends the search) to the
// end; empty when there is none.
std::string_view ExtensionOf(std::string_view name);

// The type registered for an extension such as ".js" (letter case ignored); empty when none.
std::string_view TypeByExtension(std::string_view ext);

// A type for content whose name says nothing: a few well-known signatures, text, or
// "application/octet-stream".
std::string_view SniffContentType(std::string_view head);

}  // namespace lr::http
