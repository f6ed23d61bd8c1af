// Argument decoding with the exact texts the page receives.
#include "call_args.h"

#include <utility>  // std::move

namespace tarnivo::commands {

ArgDecoder::ArgDecoder(std::string_view command, const CallArgs& args) : command_(command) {
  if (std::holds_alternative<BytesArgs>(args)) {
    bytes_payload_ = true;
    return;
  }
  // Text that does not parse counts like any other arguments that are not a JSON object, unless it holds
  // text that is not Unicode (a lone surrogate escape from the page): then no key is missing, and the
  // decoding fails at its first key with the reader's text.
  Result<JsonDocument> parsed = parse_json(std::get<JsonArgs>(args).text);
  if (parsed.ok() && parsed.value().root.kind == JsonKind::object) {
    parsed_ = std::move(parsed.value());
    object_ = &parsed_->root;
    add_raw_texts(std::get<JsonArgs>(args).raw_texts);
  } else if (!parsed.ok() && is_unicode_problem(parsed.error())) {
    not_unicode_ = "text is not valid Unicode: " + parsed.error();
  }
}

bool ArgDecoder::is_unicode_problem(std::string_view reader_text) {
  for (std::string_view problem : {"lone leading surrogate", "lone trailing surrogate", "invalid UTF-8"}) {
    if (reader_text.starts_with(problem)) return true;
  }
  return false;
}

void ArgDecoder::add_raw_texts(const std::vector<RawTextArg>& raw_texts) {
  for (const RawTextArg& raw : raw_texts) {
    JsonValue value;
    value.kind = JsonKind::string;
    value.text = raw.text;
    parsed_->root.members.push_back(JsonMember{.key = raw.key, .key_begin = 0, .value = std::move(value)});
  }
}

ArgDecoder::ArgDecoder(std::string_view command, const ParsedArgs& args) : command_(command) {
  if (args.value != nullptr && args.value->kind == JsonKind::object) object_ = args.value;
}

const JsonValue* ArgDecoder::find(std::string_view key, bool may_be_absent) {
  if (failed()) return nullptr;
  if (not_unicode_) {
    fail(key, *not_unicode_);
    return nullptr;
  }
  if (bytes_payload_) {
    fail(key, "command " + command_ + " expected a value for key " + std::string(key) +
                  " but the IPC call used a bytes payload");
    return nullptr;
  }
  const JsonValue* value = object_ ? find_member(*object_, key) : nullptr;
  if (value == nullptr && !may_be_absent) fail(key, "command " + command_ + " missing required key " + std::string(key));
  return value;
}

std::string_view ArgDecoder::required(std::string_view key) {
  const JsonValue* value = find(key, false);
  if (value == nullptr) return {};
  if (value->kind != JsonKind::string) {
    fail(key, "invalid type: " + describe_json_type(*value) + ", expected a string");
    return {};
  }
  return value->text;
}

std::optional<std::string_view> ArgDecoder::optional(std::string_view key) {
  const JsonValue* value = find(key, true);
  if (value == nullptr || value->kind == JsonKind::null) return std::nullopt;
  if (value->kind != JsonKind::string) {
    fail(key, "invalid type: " + describe_json_type(*value) + ", expected a string");
    return std::nullopt;
  }
  return value->text;
}

void ArgDecoder::fail(std::string_view key, const std::string& why) {
  failure_ = Failure{"invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + why};
}

}  // namespace tarnivo::commands
