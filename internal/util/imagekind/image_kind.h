// Telling a picture by its first bytes, for everything stored under the upload folders: a file
// that a browser could open as a page must never be stored there as an image.
#pragma once

#include <string_view>

namespace lr::util {

// The type of a PNG, JPEG, GIF, WebP, BMP or ICO picture recognised by its signature at the
// start of bytes ("image/png", ...); empty for anything else, an empty text included.
std::string_view ImageTypeOf(std::string_view bytes);

}  // namespace lr::util
