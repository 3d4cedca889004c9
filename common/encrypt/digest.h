// Digests written as lower-case hexadecimal.
#pragma once

#include <string>
#include <string_view>

namespace lr::encrypt {

// MD5, 32 characters: the stored form of passwords.
std::string Md5Encrypt(std::string_view text);

// SHA-256, 64 characters: the stored form of issued tokens.
std::string Sha256Hex(std::string_view text);

}  // namespace lr::encrypt
