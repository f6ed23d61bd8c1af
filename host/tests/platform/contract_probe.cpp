// tarnivo-contract-probe: Tarnivo's window and web-view layer around a probe page. The page's calls reach
// test commands instead of the storage commands:
//   echo {…}            answers the arguments' JSON text as sent
//   echo_split {…}      answers {json: the JSON text's value (the text when it does not parse), raw: the long texts sent beside it}
//   echo_bytes <bytes>  answers the bytes of a raw payload as a JSON array
//   fail                refuses with a fixed text
//   answer {json}       answers the given JSON text
//   seq {n}             answers n, and records the arrival order
//   report {…}          prints "REPORT " and the arguments on standard output
// Any other name is declined, as the dispatcher declines it.

#include <cstdlib>             // std::_Exit
#include <iostream>            // std::cout
#include <nlohmann/json.hpp>   // nlohmann::json
#include <string>              // std::string

#include "app/app_context.h"
#include "app/embedded_assets.h"
#include "app/facilities.h"
#include "platform/default_handler.h"
#include "platform/web_view_app.h"

namespace {

using tarnivo::commands::Answer;
using tarnivo::commands::BytesArgs;
using tarnivo::commands::CallArgs;
using tarnivo::commands::JsonArgs;

std::optional<Answer> probe_command(std::string_view name, const CallArgs& args, std::vector<int>& arrivals) {
  const auto* json_args = std::get_if<JsonArgs>(&args);
  const auto parsed = json_args ? nlohmann::json::parse(json_args->text, nullptr, false) : nlohmann::json();
  if (name == "echo" && json_args) return Answer{true, json_args->text};
  if (name == "echo_split" && json_args) {
    // How the arguments travelled: the JSON text's own object, and the long texts sent beside it.
    nlohmann::json raw = nlohmann::json::object();
    for (const auto& text : json_args->raw_texts) raw[text.key] = text.text;
    const nlohmann::json json = parsed.is_discarded() ? nlohmann::json(json_args->text) : parsed;
    return Answer{true, nlohmann::json{{"json", json}, {"raw", raw}}.dump()};
  }
  if (name == "echo_bytes") {
    const auto* bytes = std::get_if<BytesArgs>(&args);
    return bytes ? Answer{true, nlohmann::json(bytes->bytes).dump()} : Answer{false, "not a bytes payload"};
  }
  if (name == "fail") return Answer{false, "failed: \"quoted\" reason"};
  if (name == "answer") return Answer{true, parsed.value("json", "null")};
  if (name == "seq") {
    arrivals.push_back(parsed.value("n", -1));
    return Answer{true, nlohmann::json(arrivals.back()).dump()};
  }
  if (name == "report") {
    auto report = parsed;
    report["arrivals"] = arrivals;
    std::cout << "REPORT " << report.dump() << std::endl;
    return Answer{true, "true"};
  }
  return std::nullopt;
}

}  // namespace

int main() {
  using namespace tarnivo;
  platform::AppBuilder builder;
  for (auto facility : {app::file_dialog_facility(), app::file_access_facility(),
                        app::opener_facility(platform::open_with_default_handler)}) {
    if (auto problem = builder.add_facility(std::move(facility))) {
      std::cerr << *problem << '\n';
      return 101;
    }
  }
  std::vector<int> arrivals;
  builder.set_command_handler(
      [&arrivals](std::string_view name, const CallArgs& args) { return probe_command(name, args, arrivals); });
  const auto fatal = [](const std::string& cause) {
    std::cerr << "error while running the probe: " << cause << std::endl;
    std::_Exit(101);
  };
  if (auto failure = std::move(builder).run(app::build_app_context(app::embedded_assets()), fatal)) fatal(*failure);
  return 0;
}
