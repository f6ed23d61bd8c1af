#pragma once
// Our web-view framework on GTK 3 and WebKitGTK 4.1: one window with one web view that shows the embedded
// page, defines __HOST_INTERNALS__ in it and answers its calls. This layer is the only code that includes
// GTK or WebKit.

#include <optional>  // std::optional
#include <string>    // std::string
#include <vector>    // std::vector

#include "app/app_context.h"
#include "app/call_router.h"

namespace tarnivo::platform {

/// Assembles the application: facilities in the order they are added, then the command handler; `run`
/// builds the window from the context and runs the event loop.
class AppBuilder {
 public:
  /// Starts with the framework's own core facility and the page's host-call object.
  AppBuilder();

  /// Adds a facility. Returns the problem when it cannot join the facilities already added.
  [[nodiscard]] std::optional<std::string> add_facility(app::Facility facility);

  /// The application's own commands: every name that no facility knows goes to it.
  void set_command_handler(app::CommandHandler handler);

  /// Called with the cause when the toolkit or the web view stops on an error of its own; must not return.
  using FatalError = void (*)(const std::string& cause);

  /// Opens the window and runs the event loop on the calling thread until the window is closed. Returns
  /// nothing after a close, or the cause when the display, the web view or the run fails; an error that
  /// the toolkit itself treats as fatal goes to `on_fatal` instead.
  std::optional<std::string> run(app::AppContext context, FatalError on_fatal) &&;

 private:
  std::vector<app::Facility> facilities_;
  app::CommandHandler command_handler_;
};

}  // namespace tarnivo::platform
