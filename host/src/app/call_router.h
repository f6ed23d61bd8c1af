#pragma once
// Routes the page's calls: framework names through the permission list to their facility, every other
// name to the application's command handler. Answers and error texts are the page's (see
// framework_commands.h for the names).

#include <functional>   // std::function
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "app_context.h"
#include "commands/dispatch.h"

namespace tarnivo::app {

using commands::Answer;
using commands::CallArgs;

/// One framework command. A command without a body is known by name but has no implementation in this
/// host; the permission list grants none of those.
struct FacilityCommand {
  std::string name;  // "<area>:<command>"
  std::function<Answer(const CallArgs&, const AppContext&)> run;
};

/// A named group of framework commands (file dialogs, file access, the opener, the core).
struct Facility {
  std::string name;
  std::vector<FacilityCommand> commands;
};

/// Checks that a facility can join the others: a name, and command names of the form "<area>:<command>"
/// that no facility (itself included) already uses. Returns the problem, or nothing.
std::optional<std::string> check_facility(const Facility& candidate, const std::vector<Facility>& others);

/// The application's own commands: an answer, or nothing when the name is not one of them.
using CommandHandler = std::function<std::optional<Answer>(std::string_view, const CallArgs&)>;

class CallRouter {
 public:
  CallRouter(std::vector<Facility> facilities, CommandHandler application, const AppContext& context);

  /// Answers one call made by the page loaded from `caller_origin` ("scheme://host").
  Answer route(std::string_view command, const CallArgs& args, std::string_view caller_origin) const;

 private:
  const FacilityCommand* find_framework_command(std::string_view name) const;

  std::vector<Facility> facilities_;
  CommandHandler application_;
  const AppContext& context_;
};

}  // namespace tarnivo::app
