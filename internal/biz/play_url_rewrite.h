// Address replacement inside a stored play-source document.
#pragma once

#include <string>

#include "common/base/result.h"

namespace lr::biz {

// Replaces from by to in the "url" values of the document only; every other byte stays as
// stored. Texts are compared in the stored, escaped form one escape at a time, so a match never
// starts or ends inside an escape and the result stays valid JSON. A text that is not a
// well-formed JSON document is refused.
Result<std::string> ReplacePlayUrlAddresses(const std::string& doc, const std::string& from,
                                            const std::string& to);

}  // namespace lr::biz
