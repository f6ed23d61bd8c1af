/*
 * Builds lists of named commands, some with a body to run and some with an empty one. The bodies
 * read the arguments and the application context at each call, not when the list is built, and
 * answer through json_answer or refusal. The opener's body also owns the function that hands an
 * address to the desktop.
 */
#include "facilities.h"

#include <nlohmann/json.hpp>  // nlohmann::json
#include <utility>            // std::move

#include "address_rule.h"
#include "facility_answers.h"
#include "framework_commands.h"

namespace tarnivo::app {
namespace {

FacilityCommand named_only(std::string_view name) { return {.name = std::string(name), .run = {}}; }

// The member pointer chooses which text of the package is answered, so one body serves three
// queries. With &PackageInfo::version and a version of 1.0.0, the answer is the JSON text "1.0.0",
// quotes included.
FacilityCommand package_query(std::string_view name, std::string PackageInfo::*field) {
  return {.name = std::string(name),
          .run = [field](const CallArgs&, const AppContext& context) { return json_answer(context.package.*field); }};
}

}  // namespace

Facility file_dialog_facility() {
  Facility facility{.name = "dialog", .commands = {}};
  for (const auto name : framework::kDialogCommands) facility.commands.push_back(named_only(name));
  return facility;
}

Facility file_access_facility() {
  Facility facility{.name = "fs", .commands = {}};
  for (const auto name : framework::kFileCommands) facility.commands.push_back(named_only(name));
  return facility;
}

Facility opener_facility(OpenAddress open_address) {
  auto open_url = [open_address = std::move(open_address)](const CallArgs& args, const AppContext& context) {
    auto url = text_argument(args, "url", framework::kOpenUrl);
    // A url that cannot be read arrives as a finished refusal and is passed on unchanged, before
    // any address is tested.
    if (auto* failure = std::get_if<Answer>(&url)) return std::move(*failure);
    const auto& address = std::get<std::string>(url);
    const bool allowed = is_openable_address(address) || is_assistant_app_address(address);
    // Both conditions must hold: an address that passes a rule is still refused when the context's
    // switch is off, with the same text.
    if (!context.extensions.opener_opens_addresses || !allowed) {
      return refusal("not allowed to open " + address + ": only web, mail and telephone addresses are opened");
    }
    // Here a returned text means failure; no text means the address was handed over, and the page
    // gets null.
    if (auto failure = open_address(address)) return refusal("cannot open " + address + ": " + *failure);
    return json_answer(nullptr);
  };
  return {.name = "opener",
          .commands = {{.name = std::string(framework::kOpenUrl), .run = std::move(open_url)},
                       named_only(framework::kOpenPath), named_only(framework::kRevealItem)}};
}

Facility core_facility() {
  return {.name = "core",
          .commands = {package_query(framework::kAppName, &PackageInfo::product_name),
                       package_query(framework::kAppVersion, &PackageInfo::version),
                       package_query(framework::kAppIdentifier, &PackageInfo::identifier),
                       {.name = std::string(framework::kWindowTitle),
                        .run = [](const CallArgs&, const AppContext& context) {
                          return json_answer(context.window.title);
                        }}}};
}

}  // namespace tarnivo::app
