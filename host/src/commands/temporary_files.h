#pragma once
// Clean-up at start-up of the temporary files that a write cut short by a crash (kill -9, power loss) left
// beside the files it was replacing.

#include <chrono>      // std::chrono::minutes
#include <cstddef>     // std::size_t
#include <filesystem>  // std::filesystem::path

#include "dispatch.h"

namespace tarnivo::commands {

/// A temporary file untouched for this long is no live writer's (a writer keeps writing to it, then renames
/// it at once); together with the writer's lock (see ReplacementFile), this keeps a second running host
/// from removing a file that is being written.
inline constexpr std::chrono::minutes kStaleAfter{10};

/// Removes the stale temporary files in the data folder's profile folders (profiles/<id>/) and attachment
/// folders (attachments/<id>/): only regular files named as temporary_name_for names them, last modified
/// more than `stale_after` ago and not locked by a writer. Anything else, and anything that cannot be
/// examined or removed, is left alone. Gives the number of files removed.
std::size_t remove_stale_temporary_files(const std::filesystem::path& data_dir,
                                         std::chrono::minutes stale_after = kStaleAfter);

/// The same for the application's data folder; a folder that cannot be resolved holds nothing to remove.
std::size_t remove_stale_temporary_files(const AppHandle& app);

}  // namespace tarnivo::commands
