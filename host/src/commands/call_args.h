#pragma once
// Decoding a call's arguments: one key at a time in the command's order, each by its exact key; the first
// failure ends the decoding and becomes the call's error text.

#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "dispatch.h"
#include "json_reader.h"
#include "result.h"

namespace tarnivo::commands {

class ArgDecoder {
 public:
  /// The texts given out view `args`, so the arguments must outlive the decoder.
  ArgDecoder(std::string_view command, const CallArgs& args);
  ArgDecoder(std::string_view command, CallArgs&& args) = delete;
  /// Arguments parsed by the caller: the value must outlive the decoder.
  ArgDecoder(std::string_view command, const ParsedArgs& args);

  /// The text of a required argument: the arguments must be a JSON object holding the key with a string.
  /// After a failure, this one or an earlier one, gives an empty text and changes nothing.
  /// The text lives as long as the decoder and the call's arguments.
  std::string_view required(std::string_view key);

  /// The text of an optional argument: absent or null gives no value; any type but string is a failure.
  std::optional<std::string_view> optional(std::string_view key);

  bool failed() const { return failure_.has_value(); }

  /// "invalid args `<key>` for command `<command>`: " followed by why the first failing key failed.
  const Failure& failure() const { return *failure_; }

 private:
  /// The long texts sent beside the JSON text become members of the parsed object, after its own.
  void add_raw_texts(const std::vector<RawTextArg>& raw_texts);
  /// The argument's value, or nullptr after recording a failure (or when the key is absent and may be).
  const JsonValue* find(std::string_view key, bool may_be_absent);
  void fail(std::string_view key, const std::string& why);
  /// Whether the reader's text says that the arguments hold text that is not Unicode.
  static bool is_unicode_problem(std::string_view reader_text);

  std::string command_;
  bool bytes_payload_ = false;
  std::optional<std::string> not_unicode_;  // why arguments that do not parse are not Unicode text
  std::optional<JsonDocument> parsed_;  // the arguments' text parsed here, when they came as text
  const JsonValue* object_ = nullptr;   // the arguments when they are a JSON object
  std::optional<Failure> failure_;
};

}  // namespace tarnivo::commands
