// How deep an XML text nests its elements, found by a pass over its bytes before any tree is
// built: the reader builds its tree whole, some 64 bytes an element, before our depth check.
#pragma once

#include <string_view>

namespace lr::contract {

// True when elements nest deeper than limit (the document element is at 1). Comments, CDATA
// sections, processing instructions, declarations and quoted attribute values are passed over;
// a text that is not XML is judged by the reader afterwards.
bool XmlNestsDeeperThan(std::string_view text, int limit);

}  // namespace lr::contract
