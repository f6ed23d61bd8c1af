#pragma once
// The answers and refusals of the framework commands and of the call router, and the reading of a text
// argument, with the page's wording of each failure.

#include <nlohmann/json.hpp>  // nlohmann::json
#include <string>             // std::string
#include <string_view>        // std::string_view
#include <variant>            // std::variant

#include "commands/dispatch.h"

namespace tarnivo::app {

/// A success whose answer is the value as compact JSON.
commands::Answer json_answer(const nlohmann::json& value);

/// A failure with its error text.
commands::Answer refusal(std::string text);

/// The text argument `key` of `command`, or the refusal that says why it cannot be read:
/// "invalid args `<key>` for command `<command>`: " and the reason.
std::variant<std::string, commands::Answer> text_argument(const commands::CallArgs& args, std::string_view key,
                                                          std::string_view command);

}  // namespace tarnivo::app
