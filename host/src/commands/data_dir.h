#pragma once
// The per-user data folder: the user's data home (as GLib's g_get_user_data_dir finds it) joined with the
// application identifier. Resolved afresh at every call; nothing is remembered.

#include <filesystem>  // std::filesystem::path
#include <optional>    // std::optional
#include <string>      // std::string

#include "dispatch.h"
#include "result.h"

namespace tarnivo::commands {

/// What the data home is derived from, read from the environment and the user database.
struct HomeSources {
  std::optional<std::string> xdg_data_home;  // $XDG_DATA_HOME
  std::optional<std::string> home;           // $HOME
  std::optional<std::string> passwd_home;    // the home folder of the user database entry
};

/// Reads the sources of the running process (the user database only when the environment names no home).
HomeSources current_home_sources();

/// The user's data home: $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share when $HOME is
/// set and not empty, else the user database's home followed by .local/share.
/// Failure: the path resolver's text saying why no folder could be found.
Result<std::filesystem::path> user_data_home(const HomeSources& sources);

/// The application's data folder, not created. Failure: "Cannot resolve app data dir: " and the reason.
Result<std::filesystem::path> app_data_path(const AppHandle& app);

/// The application's data folder, created with every missing parent.
/// Failure: as app_data_path, or "Cannot create data dir: " and the system's text.
Result<std::filesystem::path> get_data_dir(const AppHandle& app);

}  // namespace tarnivo::commands
