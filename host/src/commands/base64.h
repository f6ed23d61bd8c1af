#pragma once
// Base64 as the attachment commands speak it: a lenient decoder for what the page sends and the standard
// padded encoder for what it reads back.

#include <cstddef>      // std::size_t
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "result.h"

namespace tarnivo::commands {

/// The text without the characters that Unicode counts as white space: tab, line feed, vertical tab,
/// form feed, carriage return, space, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F,
/// U+205F and U+3000 (matched in their UTF-8 form). Gives `text` itself when it holds none (no copy of a
/// large payload); otherwise writes the stripped text to `storage` and gives a view of it.
std::string_view strip_whitespace(std::string_view text, std::string& storage);

/// Decodes base64 in groups of four characters from the start. "=" counts as 0 wherever it stands and
/// suppresses the byte that its place would end; the last group may be short (one character gives one byte).
/// Failure: "Invalid base64 char: " followed by the first byte outside the alphabet, read as Latin-1.
Result<std::string> decode_base64(std::string_view text);

/// The place of the first byte of the text outside the alphabet ("=" counts as inside; white space does not),
/// or the text's size. A text without one holds no white space and decodes without failure.
std::size_t find_invalid_base64(std::string_view text);

/// The decoder's failure for the first byte of the text outside the alphabet, or nothing.
std::optional<Failure> check_base64(std::string_view text);

/// Room enough for the decoding of a text of `length` characters.
constexpr std::size_t decoded_base64_capacity(std::size_t length) { return length / 4 * 3 + 3; }

/// Decodes the text into `out`, which has room for decoded_base64_capacity bytes; gives the number of bytes
/// written. A text cut into pieces, each but the last a multiple of four characters long, decodes piece by
/// piece to the same bytes as whole. Failure: as decode_base64, with `out` partly written (a caller that
/// must write nothing on failure runs check_base64 first).
Result<std::size_t> decode_base64_to(std::string_view text, char* out);

/// Standard base64: "A"-"Z", "a"-"z", "0"-"9", "+", "/", padded with "=", no line breaks.
std::string encode_base64(std::string_view bytes);

/// The length of the standard encoding of `size` bytes.
constexpr std::size_t encoded_base64_size(std::size_t size) { return (size + 2) / 3 * 4; }

/// Writes the standard encoding of the bytes to `out`, which has room for encoded_base64_size characters.
void encode_base64_to(std::string_view bytes, char* out);

}  // namespace tarnivo::commands
