// The envelope of texts exchanged with the platform and the seed sites: AES-CBC with a random
// 16-byte IV placed first, PKCS#7 fill, URL-safe base64 without "=".
#pragma once

#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::encrypt {

// The key text's bytes are the key: 16, 24 or 32 of them.
lr::Result<std::string> AesEncrypt(std::string_view plaintext, std::string_view key);

// Line breaks inside text are read past. A wrong key usually yields a garbled text rather than a
// failure (the fill is only counted, not compared); callers judge the text by what it says.
lr::Result<std::string> AesDecrypt(std::string_view text, std::string_view key);

}  // namespace lr::encrypt
