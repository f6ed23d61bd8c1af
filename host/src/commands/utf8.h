#pragma once
// UTF-8 checks and conversions used wherever bytes become JSON text.

#include <cstddef>      // std::size_t
#include <string>       // std::string
#include <string_view>  // std::string_view

namespace tarnivo::commands {

/// Length of the well-formed UTF-8 sequence starting at `text[at]`, or 0 when none starts there
/// (overlong forms, surrogates and code points above U+10FFFF are not well formed).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

/// Whether the whole text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

/// The text with every ill-formed part replaced by U+FFFD, one per maximal ill-formed subpart.
std::string to_utf8_lossy(std::string_view text);

/// Appends the code point as UTF-8 (the caller passes a scalar value: no surrogates).
void append_utf8(std::string& out, char32_t code_point);

/// The byte read as a Latin-1 character (U+0000 to U+00FF), written in UTF-8.
std::string latin1_char_as_utf8(unsigned char byte);

}  // namespace tarnivo::commands
