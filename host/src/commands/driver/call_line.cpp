// Decoding call lines and writing answer lines.
#include "call_line.h"

#include <memory>   // std::make_shared
#include <span>     // std::span
#include <utility>  // std::move

#include "commands/base64.h"
#include "commands/json_writer.h"

namespace tarnivo::commands::driver {

namespace {

// Puts the common prefix before every reason for which a line is refused ahead of dispatch.
Failure invalid_call(std::string_view why) { return Failure{"invalid call: " + std::string(why)}; }

}  // namespace

// The text is moved to the heap before the span is taken, since moving a short string can move its
// characters. Passing on the shared pointer afterwards leaves them in place.
Result<Call> parse_call_line(std::string text) {
  auto owned = std::make_shared<std::string>(std::move(text));
  const std::span<char> bytes(*owned);
  return parse_call_line(InputLine{std::move(owned), bytes});
}

Result<Call> parse_call_line(InputLine input) {
  auto line = std::make_shared<ParsedLine>();
  line->storage = std::move(input.storage);
  // Views the same bytes that the parser is about to alter, so offsets into the line stay usable
  // but escaped strings no longer read as they were sent.
  line->text = std::string_view(input.bytes.data(), input.bytes.size());
  // The line is the driver's own: its escaped strings (a database text) are unescaped where they stand.
  Result<JsonDocument> parsed = parse_json_in_place(input.bytes);
  if (!parsed.ok()) return invalid_call(parsed.error());
  line->document = std::move(parsed.value());
  const JsonValue& envelope = line->document->root;
  if (envelope.kind != JsonKind::object) return invalid_call("a call is a JSON object");
  const JsonValue* command = find_member(envelope, "command");
  if (command == nullptr || command->kind != JsonKind::string) return invalid_call("\"command\" must be a string");

  // The name is copied, while parsed arguments point into the line, which the call therefore
  // shares. The default ParsedArgs stands when neither "args" nor "bytes" is present; if both are,
  // "args" wins and "bytes" is not looked at.
  Call call{std::string(command->text), ParsedArgs{}, line};
  if (const JsonValue* args = find_member(envelope, "args")) {
    call.args = ParsedArgs{args};
  } else if (const JsonValue* bytes = find_member(envelope, "bytes")) {
    if (bytes->kind != JsonKind::string) return invalid_call("\"bytes\" must be a base64 string");
    Result<std::string> decoded = decode_base64(bytes->text);
    if (!decoded.ok()) return invalid_call(decoded.error());
    const std::string& raw = decoded.value();
    call.args = BytesArgs{std::vector<std::uint8_t>(raw.begin(), raw.end())};
  }
  return call;
}

// Cuts the value out by its half-open range: in {"command":"x","args":{}} it begins at 22 and ends
// at 24, giving {}.
std::string_view Call::args_text() const {
  const auto* parsed = std::get_if<ParsedArgs>(&args);
  if (parsed == nullptr) return {};
  if (parsed->value == nullptr) return "{}";
  return line->text.substr(parsed->value->begin, parsed->value->end - parsed->value->begin);
}

// The visit picks the overload by argument form: ParsedArgs matches its own, and BytesArgs
// converts to CallArgs. A successful value is already JSON and is spliced in unquoted, so true
// becomes {"ok":true}.
std::string answer_line(const Call& call, const AppHandle& app) {
  const std::optional<Answer> answer =
      std::visit([&](const auto& args) { return dispatch_command(call.command, args, app); }, call.args);
  if (!answer) return error_line(not_found_text(call.command));
  if (!answer->ok) return error_line(answer->value);
  std::string line = "{\"ok\":";
  line.append(answer->value).push_back('}');
  return line;
}

// The text is plain, so it must be escaped here; a quote or line break in it would otherwise break
// the one-line answer.
std::string error_line(std::string_view text) {
  std::string line = "{\"err\":";
  append_json_string(line, text);
  line.push_back('}');
  return line;
}

}  // namespace tarnivo::commands::driver
