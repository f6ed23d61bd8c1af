#pragma once
// Writing JSON text: the compact answers of the commands and the strings inside them.

#include <string>       // std::string
#include <string_view>  // std::string_view

namespace tarnivo::commands {

/// Appends the text as a JSON string literal: '"', '\' and control characters escaped (\b \f \n \r \t,
/// others as \u00xx), everything else as it is, in UTF-8; ill-formed UTF-8 becomes U+FFFD, so the output
/// is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

/// The text as a JSON string literal (see append_json_string).
std::string json_string(std::string_view text);

}  // namespace tarnivo::commands
