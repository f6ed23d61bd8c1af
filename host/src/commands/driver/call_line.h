#pragma once
// The command-line driver's protocol: one call per input line, one answer per output line.
//   in:  {"command": NAME, "args": OBJECT}  or  {"command": NAME, "bytes": BASE64}
//   out: {"ok": VALUE}  or  {"err": TEXT}

#include <string>       // std::string
#include <string_view>  // std::string_view

#include "commands/dispatch.h"
#include "commands/result.h"

namespace tarnivo::commands::driver {

/// One decoded input line.
struct Call {
  std::string command;
  CallArgs args;  // the "args" value's JSON text, the decoded "bytes", or "{}" when neither is given
};

/// Decodes one input line, which it takes over: the line itself becomes the arguments' text (the rest blanked
/// out), so that a call carrying a large file costs no copy. Failure: "invalid call: " and what is wrong with the line.
Result<Call> parse_call_line(std::string line);

/// Runs a call through the dispatcher exactly as the window does, and gives the output line (no line break).
std::string answer_line(const Call& call, const AppHandle& app);

/// The output line of a failure (no line break).
std::string error_line(std::string_view text);

}  // namespace tarnivo::commands::driver
