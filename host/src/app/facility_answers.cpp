/*
 * Shapes answers for the page: successes as JSON text, failures as plain text, and a text argument
 * as either its value or a ready refusal.
 */
#include "facility_answers.h"

#include <utility>  // std::move

namespace tarnivo::app {

commands::Answer json_answer(const nlohmann::json& value) { return {.ok = true, .value = value.dump()}; }

commands::Answer refusal(std::string text) { return {.ok = false, .value = std::move(text)}; }

std::variant<std::string, commands::Answer> text_argument(const commands::CallArgs& args, std::string_view key,
                                                          std::string_view command) {
  const std::string prefix = "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
  const auto* json_args = std::get_if<commands::JsonArgs>(&args);
  if (!json_args) return refusal(prefix + "a bytes payload was sent instead of a JSON object");
  // With exceptions turned off, malformed JSON parses to a discarded value, which is no object, so
  // it is refused as a missing key.
  const auto parsed = nlohmann::json::parse(json_args->text, nullptr, false);
  if (!parsed.is_object() || !parsed.contains(key)) return refusal(prefix + "missing required key " + std::string(key));
  // For example, {"url": 5} gives "expected a string, found number".
  if (!parsed[key].is_string()) return refusal(prefix + "expected a string, found " + parsed[key].type_name());
  return parsed[key].get<std::string>();
}

}  // namespace tarnivo::app
