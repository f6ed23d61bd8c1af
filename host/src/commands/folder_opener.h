#pragma once
// Opening a path with the desktop's default handler (the file manager for a folder).

#include <string_view>  // std::string_view

#include "result.h"

namespace tarnivo::commands {

/// The desktop's opener program, looked up in PATH.
inline constexpr const char* kOpenerProgram = "xdg-open";

/// Starts the opener with the path as its one argument (directly, no shell; "./" put before a path that
/// starts with "-", so that it is never read as an option) and waits for it to end.
/// Failures, each after "Cannot open: ": the path itself when it holds a double quote (nothing is started),
/// the system's text when the opener cannot be started, or a text naming the opener and how it ended.
Status open_in_explorer(std::string_view path);

}  // namespace tarnivo::commands
