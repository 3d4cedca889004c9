// Replaces "${key.path}" and "${key.path:default}" in every text value of a merged document.
#pragma once

#include "internal/conf/doc_value.h"

namespace lr::conf {

// Each placeholder becomes the text of the value at that dot-separated path of `root` (a
// referenced text has its own placeholders replaced first), else the default, else "".
void ResolvePlaceholders(DocValue& root);

}  // namespace lr::conf
