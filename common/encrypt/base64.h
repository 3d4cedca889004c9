// Base64 on OpenSSL's block coder. The readers of the different texts (fields, forms, sealed
// texts, uploaded files) keep their own rules about what they accept; once a text has passed
// them, its digits are decoded here.
#pragma once

#include <string>
#include <string_view>

namespace lr::encrypt {

// The standard alphabet with "=" fill, as a bytes field is written in JSON.
std::string Base64Encode(std::string_view bytes);

// Appends the bytes of text to *out. The text must already be known to be standard base64 in
// whole groups of four, "=" only as the fill of its last group.
void AppendBase64Decoded(std::string_view text, std::string* out);

// The bytes of digits: standard or URL-safe alphabet, no fill, a length that is not one more
// than a multiple of four. The digits must already be known to be of that alphabet.
std::string DecodeBase64Digits(std::string_view digits, bool url_safe);

}  // namespace lr::encrypt
