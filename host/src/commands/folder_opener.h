#pragma once
// Opening a path with the desktop's default handler (the file manager for a folder).

#include <string_view>  // std::string_view

#include "result.h"

namespace tarnivo::commands {

/// The desktop's opener program, looked up in PATH.
inline constexpr const char* kOpenerProgram = "xdg-open";

/// Starts the opener with the path as its one argument (directly, no shell; "./" put before a path that
/// starts with "-", so that it is never read as an option) and answers as soon as it runs: the opener may take
/// long (a handler that asks something), and the window must not wait for it. It is started as the child of
/// a short-lived child of this process, so it is never left unreaped; how it ends is not known. It runs under
/// the creation mask the user gave this process, not the application's private one (private_files.h).
/// Failures, each after "Cannot open: ": the path itself when it holds a double quote (nothing is started), or
/// the system's text when the opener cannot be started (not found in PATH, not executable).
Status open_in_explorer(std::string_view path);

}  // namespace tarnivo::commands
