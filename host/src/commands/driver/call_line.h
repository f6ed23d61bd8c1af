#pragma once
// The command-line driver's protocol: one call per input line, one answer per output line.
//   in:  {"command": NAME, "args": OBJECT}  or  {"command": NAME, "bytes": BASE64}
//   out: {"ok": VALUE}  or  {"err": TEXT}

#include <memory>       // std::shared_ptr
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <variant>      // std::variant

#include "commands/dispatch.h"
#include "commands/json_reader.h"
#include "commands/result.h"
#include "input_lines.h"

namespace tarnivo::commands::driver {

/// An input line and its parsed form, which views it; kept together on the heap so that neither moves. The
/// line's strings that held escapes are unescaped where they stand (see parse_json_in_place).
struct ParsedLine {
  std::shared_ptr<void> storage;  // what holds the line's bytes
  std::string_view text;
  std::optional<JsonDocument> document;
};

/// One decoded input line. Its arguments are parsed once, with the line, and handed to the dispatcher as
/// they are.
struct Call {
  std::string command;
  std::variant<ParsedArgs, BytesArgs> args;  // the "args" value (none: read as "{}"), or the decoded "bytes"
  std::shared_ptr<const ParsedLine> line;    // what the parsed arguments point into

  /// The "args" value's place in the line, or "{}" when the call gave none (nothing for a bytes payload). It
  /// reads as written where the value holds no escaped string.
  std::string_view args_text() const;
};

/// Decodes one input line, which it takes over (and alters), so that a call carrying a large file costs no
/// copy. Failure: "invalid call: " and what is wrong with the line.
Result<Call> parse_call_line(InputLine line);
Result<Call> parse_call_line(std::string line);

/// Runs a call through the dispatcher exactly as the window does, and gives the output line (no line break).
std::string answer_line(const Call& call, const AppHandle& app);

/// The output line of a failure (no line break).
std::string error_line(std::string_view text);

}  // namespace tarnivo::commands::driver
