#pragma once
// The host's command dispatcher: the nine storage commands that the page sends through __HOST_INTERNALS__.
// Pure C++: nothing here knows about the window or the web view.

#include <cstdint>      // std::uint8_t
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <variant>      // std::variant
#include <vector>       // std::vector

namespace tarnivo::commands {

/// One long text argument that the page sent as it stands, beside the JSON text of the others.
struct RawTextArg {
  std::string key;
  std::string text;  // UTF-8
};

/// The arguments of a call as the page sent them: a JSON text (normally an object), with the long text
/// arguments that travelled beside it as members of that object after its own ...
struct JsonArgs {
  std::string text;
  std::vector<RawTextArg> raw_texts = {};
};
/// ... or a raw byte payload, which no command accepts.
struct BytesArgs {
  std::vector<std::uint8_t> bytes;
};
using CallArgs = std::variant<JsonArgs, BytesArgs>;

struct JsonValue;  // json_reader.h

/// Arguments that the caller has already parsed as part of a larger document (the command-line driver reads
/// them out of its call line), so that a large argument is not parsed a second time: the arguments' value, or
/// nullptr when the call gave none, which reads like an empty object. The value must outlive the call.
struct ParsedArgs {
  const JsonValue* value = nullptr;
};

/// The answer to a handled call: on success `value` is the answer as compact JSON; on failure it is the
/// error text (plain text, not JSON).
struct Answer {
  bool ok = false;
  std::string value;
};

/// What the framework hands the commands: the application identifier, which names the data folder under
/// the user's data home.
struct AppHandle {
  std::string identifier;
};

/// The application identifier; it names the per-user data folder, so it never changes.
inline constexpr std::string_view kAppIdentifier = "com.tarnivo.app";

/// Runs one call, synchronously and to its end, on the calling thread. Returns no answer when the name is not
/// one of the nine commands (compared byte for byte): the caller then rejects the call with
/// not_found_text(name). Never throws: every failure, even an unexpected one, is an Answer with ok false.
std::optional<Answer> dispatch_command(std::string_view name, const CallArgs& args, const AppHandle& app);

/// The same for arguments already parsed: the same answers and error texts as the JSON text of that value.
std::optional<Answer> dispatch_command(std::string_view name, const ParsedArgs& args, const AppHandle& app);

/// The rejection text of a call whose name no command answers (the dispatcher declined it). Every caller of
/// dispatch_command uses this one text: the window's host-call layer and the command-line driver alike.
std::string not_found_text(std::string_view name);

}  // namespace tarnivo::commands
