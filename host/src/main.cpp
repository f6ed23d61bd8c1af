// Tarnivo's start-up: assemble the facilities and the command handler, build the application context on
// its own thread, then open the window and run until it is closed. Every failure ends with status 101 and
// a message on standard error.

#include <csignal>    // std::signal, SIGXFSZ
#include <cstdlib>    // EXIT_SUCCESS, std::_Exit
#include <exception>  // std::exception
#include <iostream>   // std::cerr
#include <optional>   // std::optional
#include <string>     // std::string
#include <variant>    // std::get_if

#include "app/app_context.h"
#include "app/embedded_assets.h"
#include "app/facilities.h"
#include "app/named_thread.h"
#include "app/sealing_facility.h"
#include "commands/data_dir.h"
#include "commands/dispatch.h"
#include "commands/private_files.h"
#include "commands/temporary_files.h"
#include "keys/seal_key_source.h"
#include "platform/default_handler.h"
#include "platform/secret_service.h"
#include "platform/single_instance.h"
#include "platform/web_view_app.h"

namespace {

constexpr int kFailureStatus = 101;

int fail(const std::string& message) {
  std::cerr << message << '\n';
  return kFailureStatus;
}

// The user's seal key: from the desktop's secret store, else from keys/seal.key in the data folder.
tarnivo::commands::Result<tarnivo::keys::SealKey> user_seal_key() {
  using namespace tarnivo;
  auto data_dir = commands::app_data_path(commands::AppHandle{std::string(commands::kAppIdentifier)});
  if (!data_dir.ok()) return data_dir.failure();
  return keys::resolve_seal_key(platform::desktop_secret_store(), data_dir.value() / "keys");
}

[[noreturn]] void fail_while_running(const std::string& cause) {
  std::cerr << "error while running Tarnivo: " << cause << std::endl;
  std::_Exit(kFailureStatus);
}

// This process's claim on the data folder and the web view's beside it: the one copy that uses them, or a
// later start.
tarnivo::commands::Result<tarnivo::platform::InstanceClaim> claim_data_folder() {
  using namespace tarnivo;
  auto data_dir = commands::app_data_path(commands::AppHandle{std::string(commands::kAppIdentifier)});
  if (!data_dir.ok()) return data_dir.failure();
  return platform::claim_data_folder({data_dir.value(), data_dir.value().parent_path() / app::kProgramName});
}

// The host's data folder and the web view's, made the user's alone also when an earlier build made them
// readable by others. The files inside are then out of other accounts' reach; each is rewritten 0600 when saved.
void make_data_folders_private() {
  using namespace tarnivo;
  auto data_dir = commands::app_data_path(commands::AppHandle{std::string(commands::kAppIdentifier)});
  if (data_dir.ok()) commands::make_folder_private(data_dir.value());
  auto data_home = commands::user_data_home(commands::current_home_sources());
  if (data_home.ok()) commands::make_folder_private(data_home.value() / app::kProgramName);
}

std::string already_running_message(const tarnivo::app::RunningElsewhere& running) {
  return "Tarnivo is already running with the data folder " + running.data_folder.string() +
         (running.brought_forward ? "; its window was brought to the front." : "; its window did not answer.");
}

}  // namespace

int main() {  // command-line arguments are accepted and ignored
  using namespace tarnivo;
  // Before any thread or child process: what the host and the web view's processes create is the user's alone.
  commands::make_new_files_private();
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails as an error, not a crash
  make_data_folders_private();
  commands::remove_stale_temporary_files(commands::AppHandle{std::string(commands::kAppIdentifier)});

  // One copy per data folder: a second one would save its records over the first one's. A later start is
  // not a failure: the user asked for Tarnivo's window, and has it. Where no guard can be had, the window
  // still opens, as it would without the guard, and standard error says why.
  const auto instance = claim_data_folder();
  if (!instance.ok()) {
    std::cerr << "Tarnivo cannot keep a second copy off its data folder: " << instance.error() << '\n';
  } else if (const auto* running = std::get_if<app::RunningElsewhere>(&instance.value())) {
    std::cerr << already_running_message(*running) << '\n';
    return EXIT_SUCCESS;
  } else if (auto warning = app::hold_warning(std::get<platform::InstanceGuard>(instance.value()).hold())) {
    std::cerr << *warning << '\n';
  }

  platform::AppBuilder builder;
  for (auto facility : {app::file_dialog_facility(), app::file_access_facility(),
                        app::opener_facility(platform::open_with_default_handler),
                        app::sealing_facility(user_seal_key)}) {
    if (auto problem = builder.add_facility(std::move(facility))) return fail("valid plugin: " + *problem);
  }
  builder.set_command_handler([](std::string_view name, const commands::CallArgs& args) {
    return commands::dispatch_command(name, args, commands::AppHandle{std::string(commands::kAppIdentifier)});
  });

  std::optional<app::AppContext> context;
  std::string context_failure;
  const auto thread_failure = app::run_on_named_thread("tarnivo-context", app::kContextThreadStack, [&] {
    try {
      context = app::build_app_context(app::embedded_assets());
    } catch (const std::exception& error) {
      context_failure = error.what();
    }
  });
  if (thread_failure) return fail("unable to create thread with 8MiB stack: " + *thread_failure);
  if (!context) return fail("failed to create the generated application context: " + context_failure);

  if (auto failure = std::move(builder).run(std::move(*context), fail_while_running)) fail_while_running(*failure);
  return EXIT_SUCCESS;
}
