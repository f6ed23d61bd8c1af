#pragma once
// The last resort of the one-copy guard, for a start that can have neither the socket nor the lock: the
// process table. It sees a copy that runs, not one starting at the same moment, so it only stands in for
// the guards where they cannot be had.

#include <filesystem>  // std::filesystem::path

namespace tarnivo::app {

/// True when another process of this user runs this same program on `data_folder`, as the process table
/// under `proc` (normally /proc) shows it: the same executable, and an environment that gives the same data
/// folder.
bool another_copy_runs(const std::filesystem::path& data_folder, const std::filesystem::path& proc = "/proc");

}  // namespace tarnivo::app
