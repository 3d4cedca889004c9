// Byte-level steps under AesEncrypt and AesDecrypt: PKCS#7 fill and raw AES-CBC without padding.
#pragma once

#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::encrypt {

inline constexpr size_t kAesBlockSize = 16;

// Appends 1 to block_size bytes, each holding the count; a whole block when already aligned.
std::string PKCS7Padding(std::string_view bytes, size_t block_size);

// The key's length (16, 24 or 32 bytes) selects AES-128, -192 or -256; any other fails.
// The data must be a whole number of blocks and the IV one block.
lr::Result<std::string> AesCbcEncrypt(std::string_view data, std::string_view key,
                                      std::string_view iv);
lr::Result<std::string> AesCbcDecrypt(std::string_view data, std::string_view key,
                                      std::string_view iv);

// The key-size check alone, so callers can fail before any other work.
lr::Error CheckAesKey(std::string_view key);

}  // namespace lr::encrypt
