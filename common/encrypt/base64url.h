// Base64 with the URL-safe alphabet and no "=" fill, as the platform texts and signed tokens use.
#pragma once

#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::encrypt {

std::string Base64UrlEncode(std::string_view bytes);

// Whether carriage returns and line feeds inside the text are read past, as in a long sealed text
// that was wrapped over several lines.
enum class LineBreaks { kRefuse, kSkip };

// Refuses any character outside the URL-safe alphabet ("=", "+", "/" and white space included,
// line breaks unless skipped) and a length that no encoding can have. A failure names the
// offending position in the text as given.
lr::Result<std::string> Base64UrlDecode(std::string_view text,
                                        LineBreaks line_breaks = LineBreaks::kRefuse);

}  // namespace lr::encrypt
