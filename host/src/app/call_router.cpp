/*
 * Decides who answers a call from the page. route() checks the caller's origin first, then looks
 * the name up among the facilities, where the permission list must also grant it, and offers any
 * other name to the application handler. The constructor takes its facilities as given, so
 * check_facility has to be run on each one beforehand.
 */
#include "call_router.h"

#include <utility>  // std::move

#include "facility_answers.h"

namespace tarnivo::app {
namespace {

bool is_framework_name(std::string_view name) {
  const auto colon = name.find(':');
  // Exactly one colon with text on both sides: "a:b" passes, while ":b", "a:" and "a:b:c" do not.
  return colon != std::string_view::npos && colon > 0 && colon + 1 < name.size() &&
         name.find(':', colon + 1) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> check_facility(const Facility& candidate, const std::vector<Facility>& others) {
  if (candidate.name.empty()) return "a facility has no name";
  for (std::size_t i = 0; i < candidate.commands.size(); ++i) {
    const auto& name = candidate.commands[i].name;
    if (!is_framework_name(name)) {
      return "facility " + candidate.name + ": command name '" + name + "' is not of the form area:command";
    }
    // Comparing with earlier entries only tests each pair once and keeps a name from matching
    // itself.
    for (std::size_t j = 0; j < i; ++j) {
      if (candidate.commands[j].name == name) return "facility " + candidate.name + ": command " + name + " twice";
    }
    for (const auto& other : others) {
      for (const auto& taken : other.commands) {
        if (taken.name == name) return "facility " + candidate.name + ": command " + name + " taken by " + other.name;
      }
    }
  }
  return std::nullopt;
}

// The context is held by reference, so it must outlive the router.
CallRouter::CallRouter(std::vector<Facility> facilities, CommandHandler application, const AppContext& context)
    : facilities_(std::move(facilities)), application_(std::move(application)), context_(context) {}

const FacilityCommand* CallRouter::find_framework_command(std::string_view name) const {
  for (const auto& facility : facilities_) {
    for (const auto& command : facility.commands) {
      if (command.name == name) return &command;
    }
  }
  return nullptr;
}

Answer CallRouter::route(std::string_view command, const CallArgs& args, std::string_view caller_origin) const {
  const std::string name(command);
  // A page from anywhere else (after a navigation away) must not reach the host at all: the application
  // commands write files and open paths.
  if (caller_origin != context_.permissions.origin) {
    return refusal("command " + name + " not allowed from " + std::string(caller_origin));
  }
  if (const auto* framework_command = find_framework_command(command)) {
    if (!context_.permissions.grants(command)) return refusal("command " + name + " not allowed by the permission list");
    if (framework_command->run) return framework_command->run(args, context_);
    // A facility's name ends here even without a body; it never falls through to the application
    // handler.
    return refusal(commands::not_found_text(command));
  }
  // Calling an empty std::function would throw, so a router without an application handler skips
  // this step.
  if (application_) {
    if (auto answer = application_(command, args)) return std::move(*answer);
  }
  return refusal(commands::not_found_text(command));
}

}  // namespace tarnivo::app
