// Decoding call lines and writing answer lines.
#include "call_line.h"

#include <algorithm>  // std::fill
#include <utility>    // std::move

#include "commands/base64.h"
#include "commands/json_reader.h"
#include "commands/json_writer.h"

namespace tarnivo::commands::driver {

namespace {

Failure invalid_call(std::string_view why) { return Failure{"invalid call: " + std::string(why)}; }

}  // namespace

Result<Call> parse_call_line(std::string line) {
  // The arguments are parsed again by the dispatcher: here they are only checked and located.
  Result<JsonDocument> parsed = parse_json(line, 1);
  if (!parsed.ok()) return invalid_call(parsed.error());
  JsonValue& envelope = parsed.value().root;
  if (envelope.kind != JsonKind::object) return invalid_call("a call is a JSON object");
  JsonValue* command = find_member(envelope, "command");
  if (command == nullptr || command->kind != JsonKind::string) return invalid_call("\"command\" must be a string");

  Call call{std::string(command->text), JsonArgs{"{}"}};
  if (const JsonValue* args = find_member(envelope, "args")) {
    // The rest of the line becomes white space around the arguments, which JSON allows: the line turns into
    // the arguments' text without moving a byte of them. Nothing of the document (which views the line)
    // is used afterwards.
    const std::size_t begin = args->begin, end = args->end;
    std::fill(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(begin), ' ');
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(end), line.end(), ' ');
    call.args = JsonArgs{std::move(line)};
  } else if (JsonValue* bytes = find_member(envelope, "bytes")) {
    if (bytes->kind != JsonKind::string) return invalid_call("\"bytes\" must be a base64 string");
    Result<std::string> decoded = decode_base64(bytes->text);
    if (!decoded.ok()) return invalid_call(decoded.error());
    const std::string& raw = decoded.value();
    call.args = BytesArgs{std::vector<std::uint8_t>(raw.begin(), raw.end())};
  }
  return call;
}

std::string answer_line(const Call& call, const AppHandle& app) {
  const std::optional<Answer> answer = dispatch_command(call.command, call.args, app);
  if (!answer) return error_line(not_found_text(call.command));
  if (!answer->ok) return error_line(answer->value);
  std::string line = "{\"ok\":";
  line.append(answer->value).push_back('}');
  return line;
}

std::string error_line(std::string_view text) {
  std::string line = "{\"err\":";
  append_json_string(line, text);
  line.push_back('}');
  return line;
}

}  // namespace tarnivo::commands::driver
