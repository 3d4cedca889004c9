// JSON-style escaping of text. Every output escapes '"' and '\' and the control characters; the
// outputs differ in the rest byte for byte, since clients, stored documents and log readers
// already hold their forms. Each output names its policy below; a new output picks one of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lr::text {

// How a control character without a short escape is written.
enum class ControlForm : uint8_t {
  kUnicode,  // \u001f
  kHex,      // \x1f
  kOctal,    // \037
};

// What becomes of a byte that does not belong to a well-formed UTF-8 sequence.
enum class InvalidUtf8 : uint8_t {
  kCopy,               // copied as it is: the text is not decoded at all
  kEscapeReplacement,  // \ufffd
  kReplacement,        // the three bytes of U+FFFD
  kHex,                // \x80
};

struct EscapePolicy {
  bool short_line_breaks = false;     // \n \r \t rather than the control form
  bool short_backspace_feed = false;  // \b \f
  bool short_bell_vertical = false;   // \a \v
  bool delete_is_control = false;     // 0x7F takes the control form
  bool html = false;                  // < > & as \u003c \u003e \u0026
  bool line_separators = false;       // U+2028 U+2029 as \u2028 \u2029
  ControlForm control = ControlForm::kUnicode;
  InvalidUtf8 invalid = InvalidUtf8::kCopy;
};

// The members of the application and operations log lines.
inline constexpr EscapePolicy kLogLine{.short_line_breaks = true,
                                       .delete_is_control = true,
                                       .invalid = InvalidUtf8::kEscapeReplacement};
// Text fields of a request message as the access and recovery logs print it.
inline constexpr EscapePolicy kLogMessage{
    .short_line_breaks = true, .delete_is_control = true, .control = ControlForm::kOctal};
// The fixed error bodies the router writes itself (the fallback not-found body).
inline constexpr EscapePolicy kErrorBody{.html = true};
// API replies, and the documents made from form, XML and YAML bodies.
inline constexpr EscapePolicy kReply{.short_line_breaks = true,
                                     .short_backspace_feed = true,
                                     .invalid = InvalidUtf8::kEscapeReplacement};
// Plain-endpoint replies and stored play sources: safe inside HTML and JavaScript.
inline constexpr EscapePolicy kHtmlSafe{.short_line_breaks = true,
                                        .short_backspace_feed = true,
                                        .html = true,
                                        .line_separators = true,
                                        .invalid = InvalidUtf8::kEscapeReplacement};
// Texts quoted inside validation messages (value must equal "x").
inline constexpr EscapePolicy kRuleText{.short_line_breaks = true,
                                        .short_backspace_feed = true,
                                        .short_bell_vertical = true,
                                        .delete_is_control = true,
                                        .control = ControlForm::kHex,
                                        .invalid = InvalidUtf8::kHex};
// Configuration values turned into the JSON the configuration is read from.
inline constexpr EscapePolicy kConfigDocument{.short_line_breaks = true};
// Stored setting documents.
inline constexpr EscapePolicy kSettingsDocument{.short_line_breaks = true,
                                                .html = true,
                                                .line_separators = true,
                                                .invalid = InvalidUtf8::kReplacement};
// Addresses that domain replacement looks for and writes inside stored play sources.
inline constexpr EscapePolicy kPlaySourceAddress{
    .short_line_breaks = true, .short_backspace_feed = true, .html = true};

// Appends s escaped, without quotes.
void AppendEscaped(std::string* out, std::string_view s, const EscapePolicy& policy);
// Appends s escaped between double quotes.
void AppendQuoted(std::string* out, std::string_view s, const EscapePolicy& policy);

std::string Escaped(std::string_view s, const EscapePolicy& policy);
std::string Quoted(std::string_view s, const EscapePolicy& policy);

}  // namespace lr::text
